// Loading "libGLES_CM.dll" and binding its entry points by name.
#include "render/OpenGLBinding.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "settings/Config.h"

GlesEntryPoints s_gles = {};

namespace {

#define TASKREEL_WIDE2(text) L##text
#define TASKREEL_WIDE(text) TASKREEL_WIDE2(text)

void log(const wchar_t* szText) {
    if (s_pSettings->m_bLog) trace(szText);
}

// Looks one name up; false, with the library freed, when it is missing.
template <typename Proc>
bool bindEntry(Proc& proc, const wchar_t* szName) {
    proc = reinterpret_cast<Proc>(GetProcAddressW(s_gles.hModule, szName));
    if (proc) return true;
    if (s_pSettings->m_bLog) trace(L"Cant load function %s from OpenGL dll library\n", szName);
    FreeLibrary(s_gles.hModule);
    s_gles.hModule = nullptr;
    return false;
}

}  // namespace

bool loadOpenGL() {
    log(L"OpenGL initialization...\n");
    s_gles.glTexSubImage2D = nullptr;
    s_gles.glTexEnvx = nullptr;
    s_gles.hModule = LoadLibraryW(L"libGLES_CM.dll");
    if (!s_gles.hModule) {
        log(L"Can't find libGLES_CM.dll\n");
        return false;
    }
    // Bound in the table's order; the entries bound before a missing name stay in the table.
#define TASKREEL_GLES_BIND(name) \
    if (!bindEntry(s_gles.name, TASKREEL_WIDE(#name))) return false;
    DEVICE_GLES_ENTRY_POINTS(TASKREEL_GLES_BIND)
#undef TASKREEL_GLES_BIND
    s_gles.glTexSubImage2D = reinterpret_cast<decltype(s_gles.glTexSubImage2D)>(GetProcAddressW(s_gles.hModule, L"glTexSubImage2D"));
    s_gles.glTexEnvx = reinterpret_cast<decltype(s_gles.glTexEnvx)>(GetProcAddressW(s_gles.hModule, L"glTexEnvx"));
    return true;
}

void unloadOpenGL() {
    if (!s_gles.hModule) return;
    FreeLibrary(s_gles.hModule);
    s_gles.hModule = nullptr;
    s_gles.glTexSubImage2D = nullptr;
    s_gles.glTexEnvx = nullptr;
    log(L"OpenGL library unloaded\n");
}
