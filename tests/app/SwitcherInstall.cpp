/*
 * Sets up a throwaway folder holding a copy of the program and its settings file, runs the copy
 * there, and reads back what it writes. Construction must come first, since starting needs the
 * copied binary. The log queries share one sorted directory listing, read afresh on each call, so
 * they follow a running program.
 */
#include "SwitcherInstall.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/DeviceSession.h"

namespace taskreel::test {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

SwitcherInstall::SwitcherInstall(const std::string& settings) {
    char pattern[] = "/tmp/taskreel-install-XXXXXX";
    m_folder = ::mkdtemp(pattern) ? pattern : "";
    std::system(("cp '" TASKREEL_BINARY "' '" + program() + "'").c_str());
    writeSettings(settings);
}

SwitcherInstall::~SwitcherInstall() {
    // The folder name is empty when mkdtemp failed, and then there is nothing to remove.
    if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
}

std::unique_ptr<ChildProcess> SwitcherInstall::start(const std::vector<std::string>& arguments) const {
    return std::make_unique<ChildProcess>(program(), arguments, m_folder + "/output.txt");
}

int SwitcherInstall::runToEnd(const std::vector<std::string>& arguments, int timeoutMs) const {
    return start(arguments)->waitForExit(timeoutMs);
}

std::string SwitcherInstall::settingsText() const { return readText(m_folder + "/Taskreel.ini.txt"); }

// The temporary stream replaces the whole file and closes at the end of the statement, so a
// program started next reads the full text.
void SwitcherInstall::writeSettings(const std::string& text) const { std::ofstream(m_folder + "/Taskreel.ini.txt") << text; }

std::vector<std::string> SwitcherInstall::reportLogs() const {
    std::vector<std::string> names;
    if (DIR* directory = ::opendir(m_folder.c_str())) {
        while (dirent* entry = ::readdir(directory)) {
            std::string name = entry->d_name;
            if (name.rfind("Taskreel.Report.", 0) == 0) names.push_back(m_folder + "/" + name);
        }
        ::closedir(directory);
    }
    std::sort(names.begin(), names.end());  // the names carry the time, so they sort by it
    return names;
}

std::string SwitcherInstall::newestLog() const {
    std::vector<std::string> names = reportLogs();
    return names.empty() ? std::string() : readText(names.back());
}

int SwitcherInstall::logCount() const { return static_cast<int>(reportLogs().size()); }

bool SwitcherInstall::waitForLog(const std::string& text, int timeoutMs) const {
    // Each poll picks the newest log again: once a restart opens a second log, text found only in
    // the first no longer counts.
    return waitUntil([&] { return newestLog().find(text) != std::string::npos; }, std::chrono::milliseconds(timeoutMs));
}

}  // namespace taskreel::test
