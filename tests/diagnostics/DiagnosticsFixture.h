// Diagnostics tests: a Settings record of the test's own as the pass's settings, and the report
// and profile files that appear beside the test program.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/host.h"
#include "settings/Config.h"

// Each test starts and ends without report or profile files, which are found by name prefix, and
// in between the global s_pSettings points at the fixture's own record, so a test changes settings
// through m_settings.
class DiagnosticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        removeFiles("Taskreel.Report.");
        removeFiles("Taskreel.Profile.");
        m_settings.loadDefaults();
        s_pSettings = &m_settings;
    }
    void TearDown() override {
        // The record dies with the fixture, so the global pointer must be cleared first.
        s_pSettings = nullptr;
        removeFiles("Taskreel.Report.");
        removeFiles("Taskreel.Profile.");
    }

    static std::string folder() { return device::hostPath(programFolder().c_str()); }

    // Gives full paths, not bare names; a folder that can't be opened gives an empty list.
    static std::vector<std::string> files(const std::string& prefix) {
        std::vector<std::string> names;
        DIR* directory = ::opendir(folder().c_str());
        while (dirent* entry = directory ? ::readdir(directory) : nullptr) {
            std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0) names.push_back(folder() + "/" + name);
        }
        if (directory) ::closedir(directory);
        return names;
    }

    static void removeFiles(const std::string& prefix) {
        // A match may be a directory, since one log test puts a folder in its report's place,
        // hence the recursive delete.
        for (const std::string& path : files(prefix)) std::system(("rm -rf '" + path + "'").c_str());
    }

    // A file that can't be opened reads as an empty string, just like an empty one.
    static std::string content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    Settings m_settings{SettingsOwner::Taskreel};
};
