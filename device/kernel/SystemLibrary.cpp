// Opening host libraries on first use and binding their functions (device/library.h). The GLES
// binding library compiles this file into itself, as it carries no other part of the kernel area.
#include "device/library.h"

#include <dlfcn.h>
#include <errno.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace device {

namespace {

// dlerror's text for the last failed call on this thread, or a stand-in when it has none.
std::string loaderError() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "no reason given";
}

// Says on standard error that a library could not be used, once per library file name for the
// whole process, however many callers find it so.
void reportUnusableLibrary(const std::string& fileName, const std::string& reason) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(fileName).second) return;
    std::string line = std::string(program_invocation_short_name) + ": cannot load " + fileName + ": " + reason + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

SystemLibrary::SystemLibrary(const char* fileName) : m_fileName(fileName != nullptr ? fileName : "") {
    ::dlerror();
    m_handle = m_fileName.empty() ? nullptr : ::dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) reportUnusableLibrary(m_fileName, m_fileName.empty() ? "no file name" : loaderError());
}

void* SystemLibrary::optionalSymbol(const char* name) { return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr; }

void* SystemLibrary::symbol(const char* name) {
    if (m_handle == nullptr) return nullptr;
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr) {
        m_missing.emplace_back(name);
        reportUnusableLibrary(m_fileName, loaderError());
    }
    return address;
}

}  // namespace device
