/*
 * Hands the program's own path and the setting to the shortcut sync, then lets the command line
 * decide whether this run goes on.
 */
#include "app/StartupShortcut.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "settings/Config.h"
#include "settings/StartupShortcut.h"

bool updateStartupShortcut() {
    bool bFromStartup = ChCtring(GetCommandLineW()).toLower().contains(L"-startup");
    wchar_t szProgram[1000] = L"";
    GetModuleFileNameW(nullptr, szProgram, 1000);
    // Without a Startup folder the run goes on, even with -startup and the setting off.
    if (syncStartupShortcut(szProgram, s_pSettings->m_bAutoStartUp, reportLogSink()) == ShortcutSync::NoStartupFolder)
        return true;
    if (!s_pSettings->m_bAutoStartUp && bFromStartup) {
        if (s_pSettings->m_bLog) trace(L"Program is started from startup and startup is disabled. Exiting.\n");
        return false;
    }
    return true;
}
