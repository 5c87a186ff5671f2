// A program a test starts and owns: stopped (TERM, then KILL) and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace taskreel::test {

class ChildProcess {
public:
    // Starts `program` (a path, or a name looked up in PATH) with `arguments`; output goes to
    // /dev/null unless `logFile` is given.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& logFile = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Waits for the process to end by itself; returns its exit code, or -1 on time-out.
    int waitForExit(int timeoutMs);
    void stop();

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
};

}  // namespace taskreel::test
