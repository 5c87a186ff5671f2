// The OpenGL ES back end's run-time binding: "libGLES_CM.dll" is loaded when the back end is
// created and every EGL and GL function the switcher uses is looked up by name into one table,
// s_gles. The program never links against OpenGL ES, so it starts and runs with the other back
// ends on a device that has none.
#pragma once

#include "device/gdi.h"
#include "device/gles.h"

// One pointer per entry point, named as the function, in the order they are bound; plus the
// library's module handle. All null while the library is not loaded.
struct GlesEntryPoints {
#define TASKREEL_GLES_POINTER(name) decltype(&::name) name;
    DEVICE_GLES_ENTRY_POINTS(TASKREEL_GLES_POINTER)
#undef TASKREEL_GLES_POINTER
    // Optional: null when the library has no sub-image upload, and screenshots are then uploaded
    // as whole textures.
    decltype(&::glTexSubImage2D) glTexSubImage2D;
    // Optional: null when the library has no texture environment, and the back colour is then
    // blended over the back window as a quad of its own.
    decltype(&::glTexEnvx) glTexEnvx;
    HMODULE hModule;
};

extern GlesEntryPoints s_gles;

// Loads the library and binds the table; false (logged) when the library or any of the 34 names
// is missing. Called only by ChOpenGLBackEnd::createOpenGL.
bool loadOpenGL();
// Frees the library. Called by ChOpenGLBackEnd::destroyOpenGL.
void unloadOpenGL();
