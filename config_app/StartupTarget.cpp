// The switcher's path and the start-up shortcut update.
#include "config_app/StartupTarget.h"

#include <cwchar>

#include "device/kernel.h"
#include "settings/StartupShortcut.h"

ChCtring switcherPathFrom(const ChCtring& sOwnPath) {
    const wchar_t* szPath = sOwnPath.c_str();
    const wchar_t* szAt = std::wcsstr(szPath, L"Config.exe");
    if (szAt == nullptr) return ChCtring(L".exe");
    return ChCtring(szPath, static_cast<size_t>(szAt - szPath)) + L".exe";
}

bool updateStartupShortcut(bool bAutoStartUp) {
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    switch (syncStartupShortcut(switcherPathFrom(szPath), bAutoStartUp, [](const ChCtring&) {})) {
    case ShortcutSync::InStep: return true;
    // Without a Startup folder there is no shortcut to remove, but none can be made either.
    case ShortcutSync::NoStartupFolder: return !bAutoStartUp;
    case ShortcutSync::Failed: return false;
    }
    return false;
}
