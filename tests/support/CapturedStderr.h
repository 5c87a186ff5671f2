// The process's standard error, sent to a temporary file while the object lives, for tests of
// what the device layer says there. text() ends the capture and gives what was written.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace taskreel::test {

class CapturedStderr {
public:
    CapturedStderr() : m_file(std::tmpfile()) {
        std::fflush(stderr);
        m_saved = m_file != nullptr ? ::dup(STDERR_FILENO) : -1;
        if (m_saved >= 0) ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStderr() {
        restore();
        if (m_file != nullptr) std::fclose(m_file);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() {
        restore();
        std::string all;
        if (m_file == nullptr) return all;
        std::rewind(m_file);
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) all.append(buffer, n);
        return all;
    }

private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved = -1;
};

}  // namespace taskreel::test
