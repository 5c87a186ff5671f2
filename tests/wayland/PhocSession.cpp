/*
 * Runs phoc in a forked child and reads the display name from what it prints. The constructor
 * writes the settings, forks, then polls phoc.log for up to ten seconds; the destructor stops the
 * child and removes the folder. A positive m_pid stands for a child not yet reaped, and an empty
 * m_display for a failed start.
 */
#include "PhocSession.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The display phoc announced ("Running compositor on wayland display 'wayland-N'"), once its
// output is there too; "" before.
std::string announcedDisplay(const std::string& log) {
    const std::string marker = "Running compositor on wayland display '";
    size_t start = log.find(marker);
    // Either line alone gives "", so the caller keeps polling.
    if (start == std::string::npos || log.find("Output 'HEADLESS-1' added") == std::string::npos) return "";
    start += marker.size();
    size_t end = log.find('\'', start);
    // A line caught half written has no closing quote yet: "'wayla" gives "", "'wayland-0'" gives
    // "wayland-0".
    return end == std::string::npos ? "" : log.substr(start, end - start);
}

}  // namespace

PhocSession::PhocSession(int width, int height) {
    char pattern[] = "/tmp/taskreel-phoc-XXXXXX";
    if (!::mkdtemp(pattern)) return;  // mkdtemp makes it 0700, as a runtime folder must be
    m_runtimeDir = pattern;
    std::ofstream(m_runtimeDir + "/phoc.ini") << "[output:HEADLESS-1]\nmode = " << width << "x" << height << "\n";
    std::string ini = m_runtimeDir + "/phoc.ini";
    std::string logFile = m_runtimeDir + "/phoc.log";
    pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl, no death signal would ever come; the changed parent id
        // shows it.
        if (::getppid() != parent) ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0) ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
        ::setenv("WLR_BACKENDS", "headless", 1);
        ::setenv("WLR_RENDERER", "pixman", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("DISPLAY");
        ::execlp("phoc", "phoc", "-C", ini.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) return;
    bool ended = false;
    std::string display;
    waitUntil(
        [&] {
            ended = ::waitpid(m_pid, nullptr, WNOHANG) == m_pid;
            return ended || !(display = announcedDisplay(log())).empty();
        },
        std::chrono::seconds(10));
    // The WNOHANG waitpid has already reaped the child, so its number may be reused and must not
    // be signalled.
    if (ended) m_pid = -1;
    // After a timeout m_pid stays set, so the destructor still kills the child.
    m_display = ended ? "" : display;
}

PhocSession::~PhocSession() {
    kill();
    if (!m_runtimeDir.empty()) std::system(("rm -rf '" + m_runtimeDir + "'").c_str());
}

std::string PhocSession::log() const { return readText(m_runtimeDir + "/phoc.log"); }

void PhocSession::useInThisProcess() const {
    ::setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
    ::setenv("WAYLAND_DISPLAY", m_display.c_str(), 1);
}

void PhocSession::kill() {
    // With -1, ::kill would signal every process this user may signal.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace taskreel::test
