// Modules: the program itself, the kernel's own "coredll.dll", and shared libraries loaded with
// dlopen. A module handle points to a registered Module, so a stale handle is refused.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CoreLibrary.h"
#include "Processes.h"
#include "device/host.h"
#include "device/kernel.h"

namespace {

// Turns module names into handles and handles into symbols and paths. LoadLibraryW opens a library
// and returns a pointer to its Module, GetProcAddressW looks symbols up through it, and
// FreeLibrary gives it back. The program and the core library are two static Modules that are
// never counted or freed; the loaded ones live in a set guarded by modulesLock. GetModuleFileNameW
// accepts process handles as well as module handles.
struct Module {
    enum class Kind { Program, CoreLibrary, Shared } kind;
    void* library = nullptr;
    int references = 1;
};

Module g_program{Module::Kind::Program};
Module g_coreLibrary{Module::Kind::CoreLibrary};

std::mutex& modulesLock() {
    static std::mutex lock;
    return lock;
}

// The set is never destroyed, so a module call made while static objects are being torn down still
// finds it.
std::set<Module*>& sharedModules() {
    static auto* modules = new std::set<Module*>();
    return *modules;
}

std::wstring lowerCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(ch)); });
    return text;
}

bool isCoreLibraryName(const std::wstring& name) {
    std::wstring lower = lowerCase(name);
    return lower == L"coredll.dll" || lower == L"coredll";
}

const std::string& programPath() { return device::ownExecutable(); }

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where "NAME.dll" may live, in the order they are tried.
std::vector<std::string> candidatesFor(const std::wstring& fileName) {
    std::wstring_view name = fileName;
    if (name.size() > 4 && lowerCase(std::wstring(name.substr(name.size() - 4))) == L".dll") name.remove_suffix(4);
    // A name with a folder is tried as that one file, extension included; the search below is for
    // bare names.
    if (name.find(L'\\') != std::wstring_view::npos) return {device::hostPath(fileName)};
    std::string base = device::toUtf8(name);
    std::string folder = folderOf(programPath());
    std::vector<std::string> candidates;
    // For "Foo.dll" with the program in /opt/app/bin, this gives Foo.so and libFoo.so in
    // /opt/app/bin, /opt/app/bin/lib and /opt/app/lib: six paths before the two bare names.
    for (const std::string& dir : {folder, folder + "/lib", folderOf(folder) + "/lib"}) {
        candidates.push_back(dir + "/" + base + ".so");
        candidates.push_back(dir + "/lib" + base + ".so");
    }
    candidates.push_back(base + ".so");  // the system's library path
    candidates.push_back("lib" + base + ".so");
    return candidates;
}

void* openFirst(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        // dlopen searches the system's path only for a name without a slash, so access cannot
        // check such a name first. A readable file that fails to load is passed over too.
        bool searchesPath = candidate.find('/') == std::string::npos;
        if (!searchesPath && ::access(candidate.c_str(), R_OK) != 0) continue;
        if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    }
    return nullptr;
}

// The caller holds modulesLock, since another thread may change the set. The handle is only
// compared as an address, so an unknown one is not read through.
Module* knownModule(HMODULE handle) {
    auto* module = reinterpret_cast<Module*>(handle);
    if (module == &g_program || module == &g_coreLibrary) return module;
    return sharedModules().count(module) ? module : nullptr;
}

HMODULE handleOf(Module* module) { return reinterpret_cast<HMODULE>(module); }

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return handleOf(&g_program);
    if (isCoreLibraryName(moduleName)) return handleOf(&g_coreLibrary);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (isCoreLibraryName(fileName)) return handleOf(&g_coreLibrary);
    void* library = openFirst(candidatesFor(fileName));
    if (library == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(modulesLock());
    // dlopen returns the same pointer for a library that is already open, so repeated loads find
    // the same Module and share one handle.
    for (Module* module : sharedModules()) {
        if (module->library == library) {  // dlopen counted it too; FreeLibrary balances both
            ++module->references;
            return handleOf(module);
        }
    }
    auto* module = new Module{Module::Kind::Shared, library};
    sharedModules().insert(module);
    return handleOf(module);
}

FARPROC GetProcAddressW(HMODULE handle, LPCWSTR procName) {
    std::lock_guard<std::mutex> lock(modulesLock());
    Module* module = knownModule(handle);
    if (module == nullptr || procName == nullptr) {
        SetLastError(module ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    FARPROC address = nullptr;
    if (module->kind == Module::Kind::CoreLibrary) {
        address = device::kernel::coreLibraryExport(procName);
    } else {
        void* library = module->kind == Module::Kind::Program ? RTLD_DEFAULT : module->library;
        address = reinterpret_cast<FARPROC>(::dlsym(library, device::toUtf8(procName).c_str()));
    }
    if (address == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
    return address;
}

BOOL FreeLibrary(HMODULE handle) {
    std::lock_guard<std::mutex> lock(modulesLock());
    Module* module = knownModule(handle);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (module->kind != Module::Kind::Shared) return TRUE;
    ::dlclose(module->library);
    // After two loads, the first free lowers the count from 2 to 1 and the handle stays valid; the
    // second erases and deletes the Module.
    if (--module->references == 0) {
        sharedModules().erase(module);
        delete module;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE handle, LPWSTR fileName, DWORD size) {
    std::string path;
    // Null is not a registered object, so it falls through to the program below. An empty path
    // means the executable could not be read, and the last error is already set.
    if (device::kernel::processExecutable(reinterpret_cast<HANDLE>(handle), &path)) {
        if (path.empty()) return 0;
    } else {
        std::lock_guard<std::mutex> lock(modulesLock());
        Module* module = handle == nullptr ? &g_program : knownModule(handle);
        if (module == nullptr || module->kind == Module::Kind::CoreLibrary) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        if (module->kind == Module::Kind::Program) {
            path = programPath();
        } else {
            link_map* map = nullptr;
            if (::dlinfo(module->library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
        }
    }
    std::wstring text = device::devicePath(path);
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // One place is kept for the terminating zero: with size 5 and a 10-character path, 4
    // characters are copied, fileName[4] is 0 and 5 is returned.
    size_t n = std::min<size_t>(text.size(), size - 1);
    text.copy(fileName, n);
    fileName[n] = 0;
    if (n < text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}
