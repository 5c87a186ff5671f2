// Host libraries the device layer opens the first time a call needs them instead of linking them:
// the image codecs and the font libraries (and Mesa, for the GLES binding). A program that never
// decodes an image or draws text, such as a second start of the switcher that only hands over to
// the running one, then never pays for mapping them.
//
// Where to start reading: a library's functions are listed once in an X-macro; a struct holds a
// member of each function's own type (decltype of the library header's declaration, so a call is
// checked as if it were linked) and binds them all from a SystemLibrary. bindOnce opens and binds
// such a struct once per process and gives it out only when every function was found.
//
// A library that cannot be opened or lacks a function is said once per library on standard error,
// with the loader's reason; the callers then behave as they do for input they cannot use.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace device {

class SystemLibrary {
public:
    // Opens the library by its file name (its soname). It is never closed: the functions bound
    // from it are kept for the life of the process.
    explicit SystemLibrary(const char* fileName);
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Binds one function. A function the library lacks is left null, recorded and reported; on a
    // library that could not be opened every function is left null (the opening was reported).
    template <typename Function>
    void bind(const char* name, Function& function) {
        function = reinterpret_cast<Function>(symbol(name));
    }
    // Binds a function the callers can do without (they check it for null): one the library lacks
    // is left null without a word.
    template <typename Function>
    void bindOptional(const char* name, Function& function) {
        function = reinterpret_cast<Function>(optionalSymbol(name));
    }

    bool opened() const { return m_handle != nullptr; }
    // Opened, and every function asked for so far was found.
    bool complete() const { return opened() && m_missing.empty(); }
    const std::vector<std::string>& missing() const { return m_missing; }

private:
    void* symbol(const char* name);
    void* optionalSymbol(const char* name);

    std::string m_fileName;
    void* m_handle = nullptr;
    std::vector<std::string> m_missing;
};

// The functions of one library, opened and bound the first time any thread asks, or null when the
// library cannot be opened or lacks one of them. Functions is a struct of function pointers with a
// member `void bind(SystemLibrary&)`; each struct type names one library.
template <typename Functions>
const Functions* bindOnce(const char* fileName) {
    static const std::unique_ptr<const Functions> bound = [fileName]() -> std::unique_ptr<const Functions> {
        SystemLibrary library(fileName);
        auto functions = std::make_unique<Functions>();
        functions->bind(library);
        if (!library.complete()) return nullptr;
        return functions;
    }();
    return bound.get();
}

}  // namespace device

// For a struct of a library's functions listed in an X-macro LIST(X): one member per function of
// the type its header declares, and the lines that bind them. DEVICE_LIBRARY(LibPng, LIST) writes
// the whole struct; a library that needs more at its binding writes its own with the two pieces:
//     struct LibTiff {
//         LIST(DEVICE_LIBRARY_FUNCTION)
//         void bind(device::SystemLibrary& library) { LIST(DEVICE_LIBRARY_BIND) ... }
//     };
#define DEVICE_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define DEVICE_LIBRARY_BIND(name) library.bind(#name, name);
#define DEVICE_LIBRARY(Name, LIST)                                                   \
    struct Name {                                                                   \
        LIST(DEVICE_LIBRARY_FUNCTION)                                               \
        void bind(device::SystemLibrary& library) { LIST(DEVICE_LIBRARY_BIND) }    \
    };
