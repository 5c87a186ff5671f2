// The notification-LED driver over the Linux LED class.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/kernel.h"
#include "device/nled.h"

namespace {

std::string ledRoot() {
    const char* root = std::getenv("TASKREEL_LED_ROOT");
    return root && *root ? root : "/sys/class/leds";
}

// The LED folders in name order; false when there is no LED class at all.
bool listLeds(std::vector<std::string>* leds) {
    std::string root = ledRoot();
    DIR* directory = ::opendir(root.c_str());
    if (directory == nullptr) return false;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") leds->push_back(root + "/" + name);
    }
    ::closedir(directory);
    std::sort(leds->begin(), leds->end());
    return true;
}

long maxBrightness(const std::string& led) {
    std::ifstream file(led + "/max_brightness");
    long value = 0;
    return file >> value && value > 0 ? value : 1;
}

bool writeBrightness(const std::string& led, long value) {
    std::ofstream file(led + "/brightness");
    file << value << '\n';
    file.flush();
    return static_cast<bool>(file);
}

}  // namespace

BOOL NLedGetDeviceInfo(UINT infoId, void* output) {
    if (infoId != NLED_COUNT_INFO_ID || output == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> leds;
    if (!listLeds(&leds)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    static_cast<NLED_COUNT_INFO*>(output)->cLeds = static_cast<UINT>(leds.size());
    return TRUE;
}

BOOL NLedSetDevice(UINT deviceId, void* input) {
    if (deviceId != NLED_SETTINGS_INFO_ID || input == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* settings = static_cast<const NLED_SETTINGS_INFO*>(input);
    std::vector<std::string> leds;
    if (!listLeds(&leds) || settings->LedNum >= leds.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& led = leds[settings->LedNum];
    long value = settings->OffOnBlink == 0 ? 0 : maxBrightness(led);
    if (!writeBrightness(led, value)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
