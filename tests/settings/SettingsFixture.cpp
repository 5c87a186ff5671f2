/*
 * Gives each settings test a clean start and raw byte access to the settings file. The file is
 * removed before and after each test, and loaded() removes it once more before writing, so a null
 * pointer loads with no file while an empty string loads an empty one. Binary streams keep line
 * ends as given.
 */
#include "SettingsFixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "device/host.h"

void SettingsFileFixture::SetUp() { ::unlink(hostSettingsPath().c_str()); }

void SettingsFileFixture::TearDown() { ::unlink(hostSettingsPath().c_str()); }

std::string SettingsFileFixture::hostSettingsPath() const {
    return device::hostPath(ChCtring::format(L"%s\\Taskreel.ini.txt", programFolder().c_str()).c_str());
}

void SettingsFileFixture::writeSettings(const std::string& bytes) const {
    std::ofstream(hostSettingsPath(), std::ios::binary) << bytes;
}

std::string SettingsFileFixture::readSettings() const {
    std::ifstream in(hostSettingsPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool SettingsFileFixture::settingsExist() const { return ::access(hostSettingsPath().c_str(), F_OK) == 0; }

Settings SettingsFileFixture::loaded(const char* bytes, SettingsOwner eOwner) const {
    ::unlink(hostSettingsPath().c_str());
    // The pointer converts to a string that ends at its first NUL, so a test with NUL bytes inside
    // the text calls writeSettings() itself.
    if (bytes) writeSettings(bytes);
    Settings settings(eOwner);
    settings.load();
    return settings;
}
