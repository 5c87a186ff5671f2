// Taskreel's entry: one instance per device, and passes of the restart loop, each with freshly
// read settings. Exit codes: 1 handed over to a running instance, 0 quit, -1 a creation failed.
#include <cstdio>

#include "app/MainFrame.h"
#include "app/TexUpdateThread.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "settings/Config.h"
#include "tasks/WindowManager.h"

namespace {

constexpr int kExitHandedOver = 1;
constexpr int kExitQuit = 0;
constexpr int kExitFailed = -1;

bool logOn() { return s_pSettings->m_bLog; }

// Hands the invocation to a running instance; false when there is none to hand it to.
bool handOverToRunningInstance() {
    CreateMutexW(nullptr, FALSE, L"TaskreelMutex");  // held open for the life of the process
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    HWND hRunning = FindWindowW(L"TaskreelClass", L"Taskreel");
    if (hRunning == nullptr) return false;  // it is still starting or already ending
    PostMessageW(hRunning, UM_ACTIVATE, reinterpret_cast<WPARAM>(s_hPrevForegroundWnd), 0);
    return true;
}

// A pass that could not start says why on standard error, in one line, whether or not the report
// log is on (the log has every step when it is).
void reportStartFailure(const wchar_t* szReason) {
    char szText[512] = "";
    WideCharToMultiByte(CP_UTF8, 0, szReason, -1, szText, sizeof szText, nullptr, nullptr);
    std::fprintf(stderr, "Taskreel: %s\n", szText);
}

// The pass's task list, first screenshot, update thread and notification, then its message loop.
void runTasks() {
    (new ChWindowManager(*s_pFrame))->refresh();
    s_pFrame->captureScreen(s_pManager->findTask(s_hPrevForegroundWnd));
    if (logOn()) trace(L"WinMain: Screen captured\n");

    if (s_pSettings->m_bMultithread && s_pSettings->m_nUpdateTime != 0) {
        (new ChTexUpdateThread())->start();
        if (logOn()) trace(L"WinMain: Thread created\n");
    }
    s_pFrame->registerNotify();
    s_pFrame->run();
}

// One pass; false when a creation step failed and the program must end with -1.
bool runPass(HINSTANCE hInstance) {
    s_bRestart = false;
    s_pSettings = new Settings(SettingsOwner::Taskreel);
    s_pSettings->load();
    Settings& settings = *s_pSettings;
    startLog(settings.m_bLog, [&settings](const LogSink& log) { settings.dumpToLog(log); });
    startProfiler(settings.m_bProfile);

    s_pFrame = new ChMainFrame();
    bool bCreated = s_pFrame->create(hInstance);
    // A restart or a quit that came during the start-up wait ends the pass before its back end
    // (a close has already destroyed the window), its task list or anything on the screen.
    if (bCreated) s_pFrame->waitApps();
    const bool bEndedInWait = s_bRestart || s_bQuit;
    if (bCreated && !bEndedInWait) bCreated = s_pFrame->createRenderer();
    if (!bCreated) {
        reportStartFailure(s_pFrame->startFailure());
        return false;
    }
    if (!bEndedInWait) runTasks();
    s_pFrame->destroy();
    delete s_pManager;
    s_pManager = nullptr;
    delete s_pFrame;
    s_pFrame = nullptr;

    endProfiler();
    endLog();
    s_pSettings->unload();
    delete s_pSettings;
    s_pSettings = nullptr;
    s_hPrevForegroundWnd = GetForegroundWindow();
    s_bFirstPass = false;
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    s_hPrevForegroundWnd = GetForegroundWindow();
    if (handOverToRunningInstance()) return kExitHandedOver;
    while (!s_bQuit) {
        if (!runPass(hInstance)) return kExitFailed;
    }
    return kExitQuit;
}
