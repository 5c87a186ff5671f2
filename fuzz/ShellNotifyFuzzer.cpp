// The switcher's "Active Application" callback on arbitrary notification data: title and class
// separated by ESC, of any length, with or without a terminator. It must never read past the
// data it is given (the copy below is exactly as long as the data).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/MainFrame.h"
#include "settings/Config.h"

// The callback posts to the switcher's frame when there is one; here there is none (s_pFrame
// stays empty).

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::unsetenv("DISPLAY");
    static Settings settings(SettingsOwner::Taskreel);
    settings.loadDefaults();
    s_pSettings = &settings;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the given size (so reading past it is caught), aligned for wide
    // characters as the shell's data is (new aligns to 16 bytes).
    std::unique_ptr<BYTE[]> exact(new BYTE[size]);
    if (size > 0) std::memcpy(exact.get(), data, size);
    ChMainFrame::onActiveApplicationChanged(nullptr, 0, exact.get(), static_cast<UINT>(size));
    return 0;
}
