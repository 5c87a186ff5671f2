// A task list of the test's own on a device of its own: the manager runs in the test process
// with settings the test sets, as it runs inside the switcher.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestFrame.h"
#include "device/kernel.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "support/ChildProcess.h"
#include "support/DeviceSession.h"
#include "tasks/WindowManager.h"

namespace taskreel::test {

class TaskListFixture : public ::testing::Test {
protected:
    explicit TaskListFixture(DeviceOptions options = DeviceOptions{480, 800, true, false, ""}) : m_device(options) {}

    void SetUp() override {
        ASSERT_TRUE(m_device.started()) << m_device.output();
        m_settings.loadDefaults();
        m_settings.m_eRender = RenderType::GDI;
        m_settings.m_bBackTexture = false;
        m_settings.m_nBitsPerPixel = 16;
        s_pSettings = &m_settings;
        s_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        s_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    }

    void TearDown() override {
        if (s_pManager) {
            s_pManager->destroy();
            delete s_pManager;
        }
        s_pSettings = nullptr;
    }

    ChWindowManager& refreshed() {
        if (!s_pManager) new ChWindowManager(m_frame);
        s_pManager->refresh();
        return *s_pManager;
    }

    // Starts the test application and waits for its window titled `title`, and unless it is
    // to stay hidden, until it is shown: a managed window is shown once the window manager has
    // placed it.
    HWND startApp(const std::string& title, std::vector<std::string> arguments = {}) {
        bool hidden = std::find(arguments.begin(), arguments.end(), "--hidden") != arguments.end();
        arguments.insert(arguments.begin(), {"--title", title});
        m_apps.push_back(std::make_unique<ChildProcess>(TASKREEL_TESTAPP, arguments));
        std::wstring wide(title.begin(), title.end());
        HWND window = nullptr;
        waitUntil([&] { return (window = FindWindowW(nullptr, wide.c_str())) != nullptr && (hidden || IsWindowVisible(window)); },
                  std::chrono::seconds(10));
        return window;
    }

    // Refreshes until the list holds `count` tasks: a window becomes a task once it is shown,
    // covers the screen and answers, which on a loaded machine may take a few refreshes.
    bool refreshedTo(int count) {
        return waitUntil([&] { return refreshed().taskCount() == count; }, std::chrono::seconds(10));
    }

    std::vector<std::wstring> displayedNames() {
        std::vector<std::wstring> names;
        for (int i = 0; i < s_pManager->taskCount(); ++i) names.push_back(s_pManager->task(i)->m_sWindowName.c_str());
        return names;
    }

    DeviceSession m_device;
    Settings m_settings{SettingsOwner::Taskreel};
    TestFrame m_frame;
    std::vector<std::unique_ptr<ChildProcess>> m_apps;
};

}  // namespace taskreel::test
