// Settings tests work on the real settings file beside the test program, as the programs do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "settings/Config.h"

class SettingsFileFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file's host path and whole content.
    std::string hostSettingsPath() const;
    void writeSettings(const std::string& bytes) const;
    std::string readSettings() const;
    bool settingsExist() const;

    // A record of the given program loaded from `bytes` (no file at all when null).
    Settings loaded(const char* bytes, SettingsOwner eOwner = SettingsOwner::Taskreel) const;
};
