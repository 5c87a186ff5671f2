// The programs installed as a user installs them: `cmake --install` of this build into a folder of
// the test's own, removed again when the object goes. The folder has the install's layout: bin/
// (the programs and their folder, where settings and logs are written), lib/ and share/.
#pragma once

#include <chrono>
#include <string>

namespace taskreel::test {

class InstalledCopy {
public:
    InstalledCopy();
    ~InstalledCopy();
    InstalledCopy(const InstalledCopy&) = delete;
    InstalledCopy& operator=(const InstalledCopy&) = delete;

    // True when the install ran and left the switcher in bin/.
    bool installed() const { return m_bInstalled; }
    // What `cmake --install` printed, for a failure message.
    const std::string& output() const { return m_output; }

    const std::string& prefix() const { return m_prefix; }
    std::string bin() const { return m_prefix + "/bin"; }
    std::string switcher() const { return bin() + "/Taskreel"; }
    std::string settingsProgram() const { return bin() + "/TaskreelConfig"; }

    void writeSettings(const std::string& text) const;
    // The newest report log's text, "" when there is none.
    std::string newestLog() const;
    // Waits until the newest report log holds `text`.
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    std::string m_prefix;
    std::string m_output;
    bool m_bInstalled = false;
};

std::string readFile(const std::string& path);

}  // namespace taskreel::test
