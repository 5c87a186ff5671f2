/*
 * Runs the build's install step into a fresh temporary folder and reads back the logs written
 * there. The constructor records a failed install instead of throwing, so callers check
 * installed() first. Log lookups keep no state and scan the folder afresh.
 */
#include "InstalledCopy.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/DeviceSession.h"

namespace taskreel::test {

// A file that can't be opened reads as "", so callers can poll for one not yet written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

InstalledCopy::InstalledCopy() {
    char pattern[] = "/tmp/taskreel-installed-XXXXXX";
    // On failure m_prefix stays empty, which keeps the destructor from removing anything.
    if (!::mkdtemp(pattern)) return;
    m_prefix = pattern;
    std::string command = std::string("'") + TASKREEL_CMAKE_COMMAND + "' --install '" + TASKREEL_BUILD_DIR + "' --prefix '" +
                          m_prefix + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) m_output += buffer;
    // pclose gives a wait status, not an exit code: exit 1 arrives as 256 on Linux.
    int status = ::pclose(pipe);
    m_bInstalled = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::access(switcher().c_str(), X_OK) == 0;
}

InstalledCopy::~InstalledCopy() {
    std::error_code ignored;
    if (!m_prefix.empty()) std::filesystem::remove_all(m_prefix, ignored);
}

// The temporary stream closes as the statement ends, so a program started next reads the whole
// text.
void InstalledCopy::writeSettings(const std::string& text) const { std::ofstream(bin() + "/Taskreel.ini.txt") << text; }

std::string InstalledCopy::newestLog() const {
    std::string newest;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(bin(), ignored)) {
        std::string name = entry.path().filename().string();
        // The names carry the date and time, so the greatest is the newest.
        if (name.rfind("Taskreel.Report.", 0) == 0 && entry.path().string() > newest) newest = entry.path().string();
    }
    return newest.empty() ? std::string() : readFile(newest);
}

bool InstalledCopy::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    // Each poll picks the newest log again, so one created during the wait counts.
    return waitUntil([&] { return newestLog().find(text) != std::string::npos; }, timeout);
}

}  // namespace taskreel::test
