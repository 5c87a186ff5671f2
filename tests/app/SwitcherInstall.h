// Taskreel installed in a folder of the test's own, with a settings file of the test's choice,
// started on the test's device. The folder holds what the program writes: its settings file and
// its report logs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace taskreel::test {

class SwitcherInstall {
public:
    explicit SwitcherInstall(const std::string& settings);
    ~SwitcherInstall();
    SwitcherInstall(const SwitcherInstall&) = delete;
    SwitcherInstall& operator=(const SwitcherInstall&) = delete;

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments) const;
    // Runs the program to its end; its exit code, or -1 when it did not end in time.
    int runToEnd(const std::vector<std::string>& arguments, int timeoutMs = 10000) const;

    const std::string& folder() const { return m_folder; }
    std::string program() const { return m_folder + "/Taskreel"; }
    std::string settingsText() const;
    void writeSettings(const std::string& text) const;
    // The newest report log's text ("" when there is none) and how many report logs exist.
    std::string newestLog() const;
    int logCount() const;
    // Waits until the newest log holds `text`.
    bool waitForLog(const std::string& text, int timeoutMs = 10000) const;

private:
    std::vector<std::string> reportLogs() const;
    std::string m_folder;
};

std::string readText(const std::string& path);

}  // namespace taskreel::test
