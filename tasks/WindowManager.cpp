// ChWindowManager's task list: the per-window filter, refresh, the clone rules and teardown.
#include "tasks/WindowManager.h"

#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"

// Keeps the switcher's task list in step with the system's full-screen windows. refresh()
// enumerates them: enumWindows(), reached through s_pManager, marks known windows as seen and
// collects new ones. Then dead tasks are deleted, new ones created, and fillArray() rebuilds the
// display array under the clone rule. m_mWindows owns the tasks, while m_pTasks only points at
// those shown. stop() turns later refreshes into no-ops, and destroy() frees what the destructor
// leaves.
ChWindowManager* s_pManager = nullptr;

namespace {

bool logOn() { return s_pSettings->m_bLog; }
bool enumLogOn() { return s_pSettings->m_bLog && s_pSettings->m_bEnum; }

// The enumeration parameter is unused, so s_pManager must be set before EnumWindows runs.
// Returning TRUE keeps the enumeration going after a rejected window.
BOOL enumWindowsCallback(HWND hWnd, LPARAM) {
    s_pManager->enumWindows(hWnd);
    return TRUE;
}

// The window spans the screen's width, its top within the first 100 rows and its bottom within
// 100 rows of the screen's bottom: a full-screen application window.
bool coversScreen(const RECT& rect) {
    // On a screen 640 rows high the top may lie in 0 to 99 and the bottom in 540 to 740, while
    // left and right must match exactly.
    return rect.left == 0 && rect.top >= 0 && rect.top <= 99 && rect.right == s_nScreenWidth && rect.bottom >= s_nScreenHeight - 100 &&
           rect.bottom <= s_nScreenHeight + 100;
}

// The task keeps the returned iterator, which spares later clone checks a lookup but becomes
// invalid when the registry is cleared. Three tasks with one key leave a count of 3.
template <typename Registry, typename Key>
typename Registry::iterator countIn(Registry& registry, const Key& key) {
    auto [it, bInserted] = registry.try_emplace(key);
    it->second.count = bInserted ? 1 : it->second.count + 1;
    return it;
}

// Marks the entry shown; true when it was not shown yet.
bool markShown(CloneEntry& entry) {
    bool bFirst = !entry.shown;
    entry.shown = true;
    return bFirst;
}

}  // namespace

// Half the screen height as the first offset puts slot 0 on the centre line, since slot i is drawn
// at the offset plus i pitches.
ChWindowManager::ChWindowManager(ChFrameServices& frame)
    : m_pTasks(nullptr), m_nTasks(0), m_nOffset(s_nScreenHeight / 2), m_nLastX(0), m_nLastY(0), m_nDownX(0), m_nDownY(0),
      m_bPressed(false), m_bCoasting(false), m_bTapStops(false), m_bTracking(false), m_nDirection(1), m_bZoomOut(false),
      m_bSwitching(false), m_bRemoving(false), m_bWrapBefore(false), m_bWrapAfter(false), m_bDragLeft(false), m_nZoomIndex(0),
      m_dZoomElapsed(0.0), m_nSwitchFrom(0), m_nSwitchTo(0), m_nTouched(-1), m_dDownTime(0.0), m_pBackTask(nullptr),
      m_bStopped(false), m_bFrozen(false), m_bVibrating(false), m_dVibrateStart(0.0), m_dFreezeStart(0.0), m_dFlingFactor(1.0),
      m_dSpeed(0.0), m_nLastMoveTick(0), m_nSnapTarget(0), m_nSnapIndex(0), m_bSnapVibrate(true), m_bSnapTargetSet(false),
      m_dLastFrame(0.0), m_bClockStarted(false), m_nStrokeDY(0), m_dStrokeStart(0.0), m_nPrevPhase(0),
      m_bPrevPhaseSet(false), m_frame(frame) {
    s_pManager = this;
    if (hasBackTask()) {
        m_pBackTask = new ChWindowTask(m_frame.renderer());
        // Without a window, create() skips the title and path and only makes the picture.
        m_pBackTask->create(nullptr, ChCtring());
        if (logOn()) trace(L"ChWindowManager().back window created\n");
        m_pBackTask->m_nX = s_nScreenWidth / 2;
        m_pBackTask->moveWindow(s_nScreenHeight / 2, 1.0f);
    }
    createBack();
    m_nLastMoveTick = ticksAt(m_frame.seconds());
}

// Frees no tasks; destroy() has to do that. The global is cleared only if no later manager has
// replaced it.
ChWindowManager::~ChWindowManager() {
    if (s_pManager == this) s_pManager = nullptr;
}

bool ChWindowManager::hasBackTask() const { return s_pSettings->m_bBackTexture && m_frame.renderer().takesCaptures(); }

// A window first found in this refresh gets its m_mSeen entry only when a later one sees it again.
// Until then dropDeadTasks() does not look at it, and fillArray() is what notices that it has
// closed.
void ChWindowManager::enumWindows(HWND hWnd) {
    if (enumLogOn()) trace(L"Window: 0x%08X\n", HandleToULong(hWnd));
    if (m_bStopped || !passesFilter(hWnd)) return;
    profileBegin(L"ChWindowManager::enumWindows.find");
    if (m_mWindows.count(hWnd)) {
        m_mSeen[hWnd] = true;
    } else if (IsWindow(hWnd)) {
        m_setNewWindows.insert(hWnd);
    }
    profileEnd(L"ChWindowManager::enumWindows.find");
}

// Style and rectangle are tested before the title, which the window's own thread must supply, and
// the executable comes last. A window rejected earlier never reaches executableOf(), so its cached
// facts stay unlisted and are dropped after the enumeration.
bool ChWindowManager::passesFilter(HWND hWnd) {
    ULONG nHandle = HandleToULong(hWnd);
    if (hWnd == m_frame.window() || !IsWindow(hWnd)) return false;
    if (enumLogOn()) trace(L"Window: 0x%08X is a window\n", nHandle);
    LONG nStyle = GetWindowLongW(hWnd, GWL_STYLE);
    if (enumLogOn()) trace(L"Window: 0x%08X style %0x08X\n", nHandle, nStyle);
    if ((static_cast<DWORD>(nStyle) & WS_VISIBLE) == 0) return false;
    if (enumLogOn()) trace(L"Window: 0x%08X is visible\n", nHandle);

    profileBegin(L"ChWindowManager::enumWindows.getWindowRect");
    RECT rect = {};
    GetWindowRect(hWnd, &rect);
    profileEnd(L"ChWindowManager::enumWindows.getWindowRect");
    if (!coversScreen(rect)) return false;
    if (enumLogOn()) trace(L"Window: 0x%08X rect: (%d, %d, %d, %d)\n", nHandle, rect.left, rect.top, rect.right, rect.bottom);

    profileBegin(L"ChWindowManager::enumWindows.getWindowText");
    wchar_t szName[100] = L"";
    DWORD_PTR nResult = 0;
    // A hung application holds up the refresh here for about 1000 ms rather than forever. The size
    // of 100 includes the terminator, so a longer title is compared by its first 99 characters.
    bool bAnswered = SendMessageTimeoutW(hWnd, WM_GETTEXT, 100, reinterpret_cast<LPARAM>(szName), SMTO_NORMAL, 1000, &nResult) != 0;
    profileEnd(L"ChWindowManager::enumWindows.getWindowText");
    if (!bAnswered) {
        if (logOn()) trace(L"Window 0x%08X WM_GETTEXT send timeout, exiting\n", nHandle);
        return false;
    }
    if (enumLogOn()) trace(L"Window: %s\n", szName);
    ChCtring sName = ChCtring(szName).toLower();

    profileBegin(L"ChWindowManager::enumWindows.compare");
    bool bNameAllowed = s_pSettings->isWindowNameAllowed(sName);
    profileEnd(L"ChWindowManager::enumWindows.compare");
    if (!bNameAllowed) {
        if (enumLogOn()) trace(L"ChWindowManager::enumWindows, excluding windowName - %s\n", sName.c_str());
        return false;
    }
    if (enumLogOn()) trace(L"ChWindowManager::enumWindows, windowName - %s\n", sName.c_str());

    profileBegin(L"ChWindowManager::enumWindows.getExeName");
    ChCtring sExe = executableOf(hWnd).fileName().toLower();
    profileEnd(L"ChWindowManager::enumWindows.getExeName");

    profileBegin(L"ChWindowManager::enumWindows.compare.exe");
    bool bExeAllowed = s_pSettings->isExecutableAllowed(sExe);
    profileEnd(L"ChWindowManager::enumWindows.compare.exe");
    if (!bExeAllowed) {
        if (enumLogOn()) trace(L"ChWindowManager::enumWindows, excluding exe - %s\n", sExe.c_str());
        return false;
    }
    if (enumLogOn()) trace(L"ChWindowManager::enumWindows, exe - %s\n", sExe.c_str());
    return true;
}

// Answers from the cache while the remembered process can still be opened, otherwise forgets the
// entry and looks the process up again. If that fails, the path is empty and nothing is cached, so
// the next call tries afresh.
ChCtring ChWindowManager::executableOf(HWND hWnd) {
    auto known = m_mProcesses.find(hWnd);
    if (known != m_mProcesses.end()) {
        // A process that still runs still has its window's connection, so the id is still ours.
        if (HANDLE hProcess = OpenProcess(0, FALSE, known->second.dwProcessId)) {
            CloseHandle(hProcess);
            known->second.bListed = true;
            return known->second.sExePath;
        }
        m_mProcesses.erase(known);
    }
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    HANDLE hProcess = OpenProcess(0, FALSE, dwProcessId);
    if (!hProcess) return ChCtring();
    wchar_t szExePath[1000] = L"";
    GetModuleFileNameW(reinterpret_cast<HMODULE>(hProcess), szExePath, 1000);
    CloseHandle(hProcess);
    ProcessFacts& facts = m_mProcesses[hWnd];
    facts.dwProcessId = dwProcessId;
    facts.sExePath = ChCtring(szExePath);
    facts.bListed = true;
    return facts.sExePath;
}

// Has to run after the enumeration: refresh() sets every flag to false and executableOf() raises
// it again for the windows it is asked about.
void ChWindowManager::dropUnlistedProcesses() {
    for (auto it = m_mProcesses.begin(); it != m_mProcesses.end();) {
        it = it->second.bListed ? std::next(it) : m_mProcesses.erase(it);
    }
}

bool ChWindowManager::refresh() {
    if (m_bStopped) return true;
    profileBegin(L"ChWindowManager::refresh");
    if (logOn()) trace(L"WindowManager::refresh start\n");
    profileBegin(L"ChWindowManager::refresh.stuff");
    // The entries are reset, not erased, because dropDeadTasks() walks this map to find the
    // windows that were not seen this time.
    for (auto& entry : m_mSeen) entry.second = false;
    m_setNewWindows.clear();
    // Clearing the registries invalidates the iterators held by the tasks, whose registered flags
    // stay set. placeByCloneRule() must therefore not run until fillArray() has registered them
    // again.
    m_mWindowNames.clear();
    m_mProcessNames.clear();
    m_mWindowProcessNames.clear();
    for (auto& entry : m_mProcesses) entry.second.bListed = false;

    if (logOn()) trace(L"ChWindowManager::refresh.EnumWindows start\n");
    profileBegin(L"ChWindowManager::refresh.EnumWindows");
    BOOL bEnumerated = EnumWindows(enumWindowsCallback, 0);
    profileEnd(L"ChWindowManager::refresh.EnumWindows");
    dropUnlistedProcesses();
    if (!bEnumerated && logOn()) trace(L"ChWindowManager::refresh.EnumWindows failure, GetLastError: %d\n", GetLastError());
    dropDeadTasks();
    profileEnd(L"ChWindowManager::refresh.stuff");

    profileBegin(L"ChWindowManager::refresh.createWindows");
    createNewTasks();
    profileEnd(L"ChWindowManager::refresh.createWindows");

    profileBegin(L"ChWindowManager::refresh.fillArray");
    fillArray();
    profileEnd(L"ChWindowManager::refresh.fillArray");
    if (logOn()) trace(L"WindowManager::refresh end\n");
    profileEnd(L"ChWindowManager::refresh");

    GetProcessMemoryUsage(0);
    if (m_mWindows.empty()) {
        m_frame.onIdle(false);
        m_frame.setVibrationLed(s_pSettings->m_nVibroNum, false);
    }
    return true;
}

// A task whose window still exists stays, even when the window no longer passes the filter: an
// application that hid its window is still running and can be switched to.
void ChWindowManager::dropDeadTasks() {
    for (auto it = m_mSeen.begin(); it != m_mSeen.end();) {
        // Only a window that is both unseen and destroyed falls through to the deletion.
        if (it->second || IsWindow(it->first)) {
            ++it;
            continue;
        }
        auto task = m_mWindows.find(it->first);
        if (task != m_mWindows.end()) {
            delete task->second;
            m_mWindows.erase(task);
        }
        it = m_mSeen.erase(it);
    }
}

void ChWindowManager::createNewTasks() {
    for (HWND hWnd : m_setNewWindows) {
        if (!IsWindow(hWnd)) continue;
        auto* pTask = new ChWindowTask(m_frame.renderer());
        // Every new window passed the filter in this refresh, which looked its executable up.
        auto known = m_mProcesses.find(hWnd);
        if (pTask->create(hWnd, known != m_mProcesses.end() ? known->second.sExePath : ChCtring())) {
            m_mWindows[hWnd] = pTask;
        } else {
            if (logOn()) trace(L"ChWindowManager::refresh WindowTask create failed\n");
            // Left out of m_mWindows, the window counts as new again in the next refresh and gets
            // another attempt.
            delete pTask;
        }
    }
}

// The first pass over the placed tasks sizes the array and the second fills it, in window id
// order. All tasks must be registered before either, because placeByCloneRule() reads the
// iterators stored then.
void ChWindowManager::fillArray() {
    delete[] m_pTasks;
    m_pTasks = nullptr;
    m_mWindowNames.clear();
    m_mProcessNames.clear();
    m_mWindowProcessNames.clear();
    int nShown = 0;
    for (auto& [hWnd, pTask] : m_mWindows) registerClones(pTask);
    for (auto& [hWnd, pTask] : m_mWindows)
        if (placeByCloneRule(pTask)) ++nShown;
    m_pTasks = new ChWindowTask*[static_cast<size_t>(nShown > 0 ? nShown : 1)];
    // The counting pass left its groups marked as shown; without this reset the second pass would
    // place nothing under a clone rule.
    clearShown();

    m_nTasks = 0;
    for (auto it = m_mWindows.begin(); it != m_mWindows.end();) {
        ChWindowTask* pTask = it->second;
        // This test comes before the group is marked: if two windows share a title under
        // SameWindowName and the first has just closed, the second still takes the slot.
        if (!IsWindow(it->first)) {  // the window went during this refresh
            unregisterClones(pTask);
            delete pTask;
            m_mSeen.erase(it->first);
            it = m_mWindows.erase(it);
            continue;
        }
        // Never more than counted: a window that appeared dead above cannot come back here.
        if (placeByCloneRule(pTask) && m_nTasks < nShown) m_pTasks[m_nTasks++] = pTask;
        ++it;
    }
}

// Registers under all three keys whatever the current rule is. A task without a window stays
// unregistered.
void ChWindowManager::registerClones(ChWindowTask* pTask) {
    if (!pTask->m_hWnd) return;
    pTask->m_itWindowName = countIn(m_mWindowNames, pTask->m_sWindowName);
    pTask->m_itProcessName = countIn(m_mProcessNames, pTask->m_sExeName);
    pTask->m_itWindowProcessName = countIn(m_mWindowProcessNames, std::make_pair(pTask->m_sWindowName, pTask->m_sExeName));
    pTask->m_bRegistered = true;
}

void ChWindowManager::unregisterClones(ChWindowTask* pTask) { pTask->m_bRegistered = false; }

void ChWindowManager::clearShown() {
    for (auto& entry : m_mWindowNames) entry.second.shown = false;
    for (auto& entry : m_mProcessNames) entry.second.shown = false;
    for (auto& entry : m_mWindowProcessNames) entry.second.shown = false;
}

// Asking changes the answer: the first task of a group gets true and marks it, and later ones get
// false. Titles A, B, A under SameWindowName give true, true, false. Call clearShown() before each
// new walk. An unregistered task is shown only when the rule is None.
bool ChWindowManager::placeByCloneRule(ChWindowTask* pTask) {
    if (!pTask->m_bRegistered) return s_pSettings->m_eRemoveClones == RemoveClonesType::None;
    switch (s_pSettings->m_eRemoveClones) {
    case RemoveClonesType::SameWindowName: return markShown(pTask->m_itWindowName->second);
    case RemoveClonesType::SameProcessName: return markShown(pTask->m_itProcessName->second);
    case RemoveClonesType::SameWindowAndProcessName: return markShown(pTask->m_itWindowProcessName->second);
    default: return true;
    }
}

ChWindowTask* ChWindowManager::findTask(HWND hWnd) const {
    auto it = m_mWindows.find(hWnd);
    return it == m_mWindows.end() ? nullptr : it->second;
}

// Repeats the walk of fillArray() without touching the array. For titles A, B, A under
// SameWindowName, the third window gives index 0 and count 2. A window without a task gives -1 and
// count 0.
int ChWindowManager::displayIndexOf(HWND hWnd, int* pnCount) {
    ChWindowTask* pTarget = findTask(hWnd);
    *pnCount = 0;
    if (!pTarget) return -1;
    clearShown();
    RemoveClonesType eRule = s_pSettings->m_eRemoveClones;
    int nIndex = -1;
    int n = 0;
    for (auto& [hTask, pTask] : m_mWindows) {
        bool bSameWindow = pTask->m_sWindowName == pTarget->m_sWindowName;
        bool bSameProcess = pTask->m_sExeName == pTarget->m_sExeName;
        bool bGroup = eRule == RemoveClonesType::None                    ? hTask == hWnd
                      : eRule == RemoveClonesType::SameWindowName        ? bSameWindow
                      : eRule == RemoveClonesType::SameProcessName       ? bSameProcess
                                                                         : bSameWindow && bSameProcess;
        // Taken before the group's first member raises n, so a hidden clone reports the slot of
        // the member shown in its place.
        if (bGroup && nIndex < 0) nIndex = n;
        if (placeByCloneRule(pTask)) ++n;
    }
    *pnCount = n;
    return nIndex;
}

// Refreshing first gives a window that has just come to the front the chance to become a task;
// without one, no picture is updated.
void ChWindowManager::updateForegroundWindow() {
    if (m_bStopped) return;
    refresh();
    if (logOn()) trace(L"ChWindowManager::updateForegroundWindow.refresh(false)\n");
    HWND hFgndWnd = GetForegroundWindow();
    if (logOn()) trace(L"ChWindowManager::updateForegroundWindow.GetForegroundWindow\n");
    ChWindowTask* pTask = findTask(hFgndWnd);
    if (logOn()) trace(L"ChWindowManager::updateForegroundWindow.m_mWindows.find(hFgndWnd);\n");
    if (!pTask) return;
    pTask->updateTexture(hFgndWnd);
    if (logOn()) trace(L"ChWindowManager::updateForegroundWindow.itr->second->updateTexture(hFgndWnd);\n");
}

// Tasks stay allocated after this; the flag only makes refresh(), enumWindows(),
// updateForegroundWindow() and render() return at once.
void ChWindowManager::stop() {
    m_bStopped = true;
    if (logOn()) trace(L"ChWindowManager stopped\n");
}

// Call this while the renderer still exists, since deleting a task releases its picture, which may
// need the back end's context.
void ChWindowManager::destroy() {
    m_setNewWindows.clear();
    m_mProcesses.clear();
    m_mSeen.clear();
    if (logOn()) trace(L"ChWindowManager::destroy.clear\n");
    m_mWindowNames.clear();
    m_mProcessNames.clear();
    m_mWindowProcessNames.clear();
    for (auto& [hWnd, pTask] : m_mWindows) {
        unregisterClones(pTask);
        delete pTask;
    }
    m_mWindows.clear();
    if (logOn()) trace(L"~ChWindowManager.tasks deleted\n");
    if (hasBackTask()) {
        delete m_pBackTask;
        m_pBackTask = nullptr;
    }
    if (logOn()) trace(L"ChWindowManager::destroy.back window destroyed\n");
    delete[] m_pTasks;
    m_pTasks = nullptr;
    m_nTasks = 0;
    destroyBack();
}
