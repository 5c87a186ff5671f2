// The task list against real windows: what qualifies, in which order, clones, and windows that
// hide, hang or vanish.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "apps/TestAppMessages.h"
#include "TaskListFixture.h"

namespace taskreel::test {
namespace {

using TaskListTest = TaskListFixture;

bool contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(TaskListTest, RealApplicationsBecomeTasksInHandleOrder) {
    ChildProcess clock("xclock", {});
    ChildProcess logo("xlogo", {});
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"xclock") && FindWindowW(nullptr, L"xlogo"); }));
    ASSERT_TRUE(refreshedTo(2)) << "the panel is no full-screen application";
    ChWindowManager& manager = *s_pManager;
    EXPECT_LT(HandleToULong(manager.task(0)->m_hWnd), HandleToULong(manager.task(1)->m_hWnd));
    std::vector<std::wstring> names = displayedNames();
    EXPECT_TRUE(contains(names, L"xclock"));
    EXPECT_TRUE(contains(names, L"xlogo"));
    ChWindowTask* clockTask = manager.findTask(FindWindowW(nullptr, L"xclock"));
    ASSERT_NE(clockTask, nullptr);
    EXPECT_EQ(std::wstring(clockTask->m_sExeName.c_str()), L"xclock.exe");
    EXPECT_EQ(clockTask->m_eOnRemove, OnRemoveType::Close);
}

TEST_F(TaskListTest, OnlyFullScreenWindowsQualify) {
    startApp("placed exact", {"--placement", "exact"});
    startApp("placed normal");
    for (const char* placement : {"offbyone", "top100", "bottomtoohigh", "negativetop"})
        ASSERT_NE(startApp(std::string("placed ") + placement, {"--placement", placement}), nullptr) << placement;
    startApp("never shown", {"--hidden"});
    // Until both full-screen windows are tasks; an odd one that qualified would stay in the list.
    std::vector<std::wstring> names;
    const std::vector<std::wstring> expected{L"placed exact", L"placed normal"};
    EXPECT_TRUE(waitUntil([&] {
        names = (refreshed(), displayedNames());
        std::sort(names.begin(), names.end());
        return names == expected;
    }, std::chrono::seconds(10)));
    EXPECT_EQ(names, expected);
}

TEST_F(TaskListTest, ExclusionListsMatchWholeLowerCaseNames) {
    startApp("Desktop");
    startApp("My Desktop");
    startApp("Mail");
    m_settings.m_setExcludeWindows = {L"desktop", L"mail"};
    std::vector<std::wstring> names;
    EXPECT_TRUE(waitUntil([&] { return (names = (refreshed(), displayedNames())).size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(names, std::vector<std::wstring>{L"My Desktop"});

    // A known task stays while its window lives, so the executable rule is tried on a new list.
    s_pManager->destroy();
    delete s_pManager;
    m_settings.m_setExcludeWindows.clear();
    m_settings.m_setExcludeExecutables = {L"taskreel_testapp.exe"};
    EXPECT_EQ((refreshed(), displayedNames()).size(), 0u);
}

TEST_F(TaskListTest, ClonesShowAsTheirLowestHandle) {
    startApp("Same", {"--count", "3"});
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Same 3") != nullptr; }));
    HWND windows[] = {FindWindowW(nullptr, L"Same 1"), FindWindowW(nullptr, L"Same 2"), FindWindowW(nullptr, L"Same 3")};
    HWND lowest = *std::min_element(std::begin(windows), std::end(windows), WindowOrder());

    m_settings.m_eRemoveClones = RemoveClonesType::SameProcessName;
    ASSERT_TRUE(waitUntil([&] { return refreshed().m_mWindows.size() == 3; }, std::chrono::seconds(10)));
    ChWindowManager& manager = *s_pManager;
    ASSERT_EQ(manager.taskCount(), 1);
    EXPECT_EQ(manager.task(0)->m_hWnd, lowest);
    EXPECT_EQ(manager.m_mWindows.size(), 3u);  // the others keep their tasks, hidden from the wheel
    for (HWND window : windows) {
        int count = -1;
        EXPECT_EQ(manager.displayIndexOf(window, &count), 0);
        EXPECT_EQ(count, 1);
    }

    m_settings.m_eRemoveClones = RemoveClonesType::SameWindowName;
    EXPECT_EQ(refreshed().taskCount(), 3);  // the three names differ
    m_settings.m_eRemoveClones = RemoveClonesType::None;
    EXPECT_EQ(refreshed().taskCount(), 3);
    int count = 0;
    EXPECT_EQ(manager.displayIndexOf(windows[2], &count), static_cast<int>(std::count_if(std::begin(windows), std::end(windows), [&](HWND w) {
                  return WindowOrder()(w, windows[2]);
              })));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(manager.displayIndexOf(nullptr, &count), -1);
    EXPECT_EQ(count, 0);
}

TEST_F(TaskListTest, SameNamesOfDifferentProgramsMergeBySameWindowName) {
    // The window manager renames managed windows that share a title, so the twins are unmanaged
    // full-screen windows; the second one is the same program under another name.
    std::string twin = std::string(TASKREEL_TESTAPP) + "-twin";
    std::system(("cp '" TASKREEL_TESTAPP "' '" + twin + "'").c_str());
    startApp("Twin", {"--placement", "exact"});
    m_apps.push_back(std::make_unique<ChildProcess>(twin, std::vector<std::string>{"--title", "Twin", "--placement", "exact"}));
    ASSERT_TRUE(waitUntil([&] { return (refreshed(), s_pManager->m_mWindows.size()) == 2; }, std::chrono::seconds(10)));
    m_settings.m_eRemoveClones = RemoveClonesType::SameWindowName;
    EXPECT_EQ(refreshed().taskCount(), 1);
    m_settings.m_eRemoveClones = RemoveClonesType::SameWindowAndProcessName;
    EXPECT_EQ(refreshed().taskCount(), 2);
    m_settings.m_eRemoveClones = RemoveClonesType::SameProcessName;
    EXPECT_EQ(refreshed().taskCount(), 2);
    m_apps.clear();
    ::unlink(twin.c_str());
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(TaskListTest, AHiddenApplicationStaysUntilItsWindowIsGone) {
    HWND window = startApp("Hides when told");
    ASSERT_TRUE(refreshedTo(1));
    ASSERT_TRUE(PostMessageW(window, testapp::kHide, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(window); }));
    EXPECT_EQ(refreshed().taskCount(), 1);
    m_apps.clear();  // the application ends
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(refreshed().taskCount(), 0);
    EXPECT_FALSE(m_frame.isActive());  // an empty list hides the switcher
}

TEST_F(TaskListTest, AWindowThatStopsAnsweringIsSkipped) {
    std::string log = ::testing::TempDir() + "taskreel-hangs-" + std::to_string(::getpid()) + ".log";
    ::unlink(log.c_str());
    HWND hung = startApp("Hangs", {"--log", log});
    startApp("Answers");
    // The application logs the message before it stops answering: from that line on it is deaf.
    ASSERT_TRUE(PostMessageW(hung, testapp::kHang, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return fileText(log).find(std::to_string(testapp::kHang) + " ") != std::string::npos; }));
    // The answering one is a task once it answers in time, which a loaded machine may delay.
    std::vector<std::wstring> names;
    EXPECT_TRUE(waitUntil([&] { return !(names = (refreshed(), displayedNames())).empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(names, std::vector<std::wstring>{L"Answers"});
    EXPECT_EQ(s_pManager->findTask(hung), nullptr);
    ::unlink(log.c_str());
}

TEST_F(TaskListTest, ARemovalEndingDuringTheActivationZoomKeepsTheZoomingTaskInTheList) {
    // The last of three tasks zooms out while it is pushed off the screen to the right, where
    // Hide sends it: the frame that hides it leaves two tasks, and the zoom goes on with one of
    // them instead of a slot past the list.
    for (const char* title : {"first", "second", "third"}) ASSERT_NE(startApp(title), nullptr) << title;
    m_settings.m_eRemoveRight = RemoveActionType::Hide;
    ASSERT_TRUE(refreshedTo(3));
    ChWindowManager& manager = *s_pManager;
    HWND hidden = manager.task(2)->m_hWnd;
    manager.zoomOutFrom(hidden);
    ASSERT_TRUE(manager.m_bZoomOut);
    ASSERT_EQ(manager.m_nZoomIndex, 2);
    manager.m_nTouched = 2;
    manager.m_bRemoving = true;
    manager.m_bDragLeft = false;
    manager.task(2)->m_nX = 4 * s_nScreenWidth;
    manager.resetClock();
    manager.render();
    EXPECT_FALSE(IsWindowVisible(hidden));
    ASSERT_EQ(manager.taskCount(), 2);
    EXPECT_EQ(manager.m_nZoomIndex, 1);
    manager.render();  // the zoom's next frame draws a task of the list
    EXPECT_EQ(manager.taskCount(), 2);
}

TEST_F(TaskListTest, TouchingACoastingWheelStopsItAndSwitchesOnlyWhenKinetic) {
    // A tap on the centred task of a coasting wheel: Continuous only stops; Kinetic stops and
    // switches to the task under the stylus.
    for (const char* title : {"first", "second", "third"}) ASSERT_NE(startApp(title), nullptr) << title;
    ASSERT_TRUE(refreshedTo(3));
    for (ScrollType type : {ScrollType::Continuous, ScrollType::Kinetic}) {
        m_settings.m_eScrollType = type;
        ChWindowManager& manager = refreshed();
        ASSERT_EQ(manager.taskCount(), 3);
        manager.m_bSwitching = manager.m_bZoomOut = false;
        manager.m_nOffset = s_nScreenHeight / 2;  // the first task centred
        manager.m_bCoasting = true;
        manager.m_dSpeed = 500.0;
        manager.LButtonDown(240, 400);
        manager.LButtonUp(240, 400);
        EXPECT_FALSE(manager.m_bCoasting) << static_cast<int>(type);
        EXPECT_EQ(manager.m_bSwitching, type == ScrollType::Kinetic) << static_cast<int>(type);
        if (manager.m_bSwitching) {
            EXPECT_EQ(manager.m_nZoomIndex, 0);
        }
    }
}

TEST_F(TaskListTest, TappingTheCopyBeforeTheFirstTaskOpensTheLastOneInItsPlace) {
    for (const char* title : {"first", "second", "third"}) ASSERT_NE(startApp(title), nullptr) << title;
    ASSERT_TRUE(refreshedTo(3));
    ChWindowManager& manager = *s_pManager;
    manager.m_bSwitching = manager.m_bZoomOut = false;
    manager.m_bCoasting = false;
    manager.m_nOffset = s_nScreenHeight / 2;  // the first task centred (rows 80..720 of 800)
    // Above it the copy of the last task ends at row 40.
    manager.LButtonDown(240, 30);
    manager.LButtonUp(240, 30);
    ASSERT_TRUE(manager.m_bSwitching);
    EXPECT_TRUE(manager.m_bWrapBefore);
    EXPECT_FALSE(manager.m_bWrapAfter);
    EXPECT_EQ(manager.m_nZoomIndex, 2);
    // The picture grows where it was tapped: the wheel moves to centre the slot before the first.
    EXPECT_EQ(manager.m_nSwitchTo, s_nScreenHeight / 2 + 680);
}

TEST_F(TaskListTest, TheDefaultOnRemoveEntriesKeepManilaAndHideTheShell) {
    // The default settings list manila.exe as No Action and shell32.exe as Hide, whatever the case
    // of the file name: Remove then leaves Manila in place and hides the shell's window.
    char pattern[] = "/tmp/on-remove-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    for (const char* name : {"Manila", "shell32"}) {
        std::system(("cp '" TASKREEL_TESTAPP "' '" + folder + "/" + name + "'").c_str());
        m_apps.push_back(std::make_unique<ChildProcess>(folder + "/" + name, std::vector<std::string>{"--title", name}));
    }
    ASSERT_TRUE(waitUntil([] { return FindWindowW(nullptr, L"Manila") && FindWindowW(nullptr, L"shell32"); }, std::chrono::seconds(10)));
    m_settings.m_eRemoveRight = RemoveActionType::Remove;
    // Both are tasks once the window manager has placed them over the screen.
    ASSERT_TRUE(refreshedTo(2));
    ChWindowManager& manager = *s_pManager;
    ChWindowTask* manila = manager.findTask(FindWindowW(nullptr, L"Manila"));
    ChWindowTask* shell = manager.findTask(FindWindowW(nullptr, L"shell32"));
    ASSERT_NE(manila, nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(manila->m_eOnRemove, OnRemoveType::NoAction);
    EXPECT_EQ(shell->m_eOnRemove, OnRemoveType::Hide);

    // Manila, centred, does not follow a drag to the right past the dead zone.
    manager.m_bSwitching = manager.m_bZoomOut = manager.m_bCoasting = false;
    int index = manila == manager.task(0) ? 0 : 1;
    manager.m_nOffset = s_nScreenHeight / 2 - index * 680;
    manager.LButtonDown(240, 400);
    manager.MouseMove(360, 400);
    EXPECT_EQ(manila->m_nX, s_nScreenWidth / 2);
    EXPECT_FALSE(manager.m_bRemoving);
    manager.LButtonUp(360, 400);
    // The shell's window does.
    manager.m_nOffset = s_nScreenHeight / 2 - (1 - index) * 680;
    manager.LButtonDown(240, 400);
    manager.MouseMove(360, 400);
    EXPECT_EQ(shell->m_nX, s_nScreenWidth / 2 + 120);
    manager.m_bRemoving = false;
    std::system(("rm -rf '" + folder + "'").c_str());
}

// The executable of a window's process is asked once and kept while the window is listed and
// its process runs; a window that went takes its entry with it.
TEST_F(TaskListTest, TheExecutableIsKeptWhileTheWindowLivesAndDroppedWhenItGoes) {
    HWND window = startApp("Kept");
    ASSERT_TRUE(refreshedTo(1));
    ChWindowManager& manager = *s_pManager;
    auto entry = manager.m_mProcesses.find(window);
    ASSERT_NE(entry, manager.m_mProcesses.end());
    EXPECT_EQ(std::wstring(entry->second.sExePath.fileName().c_str()), L"taskreel_testapp.exe");

    // Kept: a later refresh does not ask again while the process runs.
    entry->second.sExePath = ChCtring(L"\\kept\\marker.exe");
    refreshed();
    entry = manager.m_mProcesses.find(window);
    ASSERT_NE(entry, manager.m_mProcesses.end());
    EXPECT_EQ(std::wstring(entry->second.sExePath.c_str()), L"\\kept\\marker.exe");

    // An entry whose process is gone is not trusted (its window id may belong to a new window).
    ChildProcess ended("true", {});
    ASSERT_TRUE(ended.waitForExit(5000) == 0);
    entry->second.dwProcessId = static_cast<DWORD>(ended.pid());
    refreshed();
    entry = manager.m_mProcesses.find(window);
    ASSERT_NE(entry, manager.m_mProcesses.end());
    EXPECT_EQ(std::wstring(entry->second.sExePath.fileName().c_str()), L"taskreel_testapp.exe");

    m_apps.clear();  // the application ends
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(window); }));
    refreshed();
    EXPECT_EQ(manager.m_mProcesses.count(window), 0u);
}

}  // namespace
}  // namespace taskreel::test
