// OpenGL ES 1.x (Common profile) and EGL 1.x as the handheld offers them in "libGLES_CM.dll".
//
// The programs never link against these functions: they load the library at run time and look
// the names up (render/OpenGLBinding.h). The prototypes below say what each exported name is, so
// that the table of pointers and the library that exports them cannot disagree.
//
// Every declaration here is our own; the numbers are those of the published OpenGL ES 1.1 and
// EGL 1.4 standards. Only what Taskreel uses is declared.
//
// The handheld's native handles: the native display is a window DC (or EGL_DEFAULT_DISPLAY), the
// native window a window handle. The device layer's library (device/gles) translates them to the
// X display and the X window of the device.
#pragma once

#include <cstdint>

#include "device/types.h"

// ---- OpenGL ES types ------------------------------------------------------------------------------
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef int GLfixed;

// ---- OpenGL ES constants --------------------------------------------------------------------------
#define GL_FALSE 0
#define GL_TRUE 1
#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_OUT_OF_MEMORY 0x0505

#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_STENCIL_BUFFER_BIT 0x00000400
#define GL_COLOR_BUFFER_BIT 0x00004000

#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006

#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_ZERO 0
#define GL_ONE 1

#define GL_CULL_FACE 0x0B44
#define GL_DEPTH_TEST 0x0B71
#define GL_DITHER 0x0BD0
#define GL_BLEND 0x0BE2
#define GL_TEXTURE_2D 0x0DE1
#define GL_MAX_TEXTURE_SIZE 0x0D33

#define GL_BYTE 0x1400
#define GL_UNSIGNED_BYTE 0x1401
#define GL_SHORT 0x1402
#define GL_UNSIGNED_SHORT 0x1403
#define GL_FLOAT 0x1406
#define GL_FIXED 0x140C

#define GL_ALPHA 0x1906
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_UNSIGNED_SHORT_4_4_4_4 0x8033
#define GL_UNSIGNED_SHORT_5_5_5_1 0x8034
#define GL_UNSIGNED_SHORT_5_6_5 0x8363

#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_EXTENSIONS 0x1F03

#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_CLAMP_TO_EDGE 0x812F

// Texture environment (OpenGL ES 1.1): how a texel and the fragment's colour are combined.
#define GL_TEXTURE_ENV 0x2300
#define GL_TEXTURE_ENV_MODE 0x2200
#define GL_MODULATE 0x2100
#define GL_COMBINE 0x8570
#define GL_COMBINE_RGB 0x8571
#define GL_INTERPOLATE 0x8575
#define GL_PRIMARY_COLOR 0x8577
#define GL_SRC2_RGB 0x8582
#define GL_OPERAND2_RGB 0x8592

#define GL_VERTEX_ARRAY 0x8074
#define GL_COLOR_ARRAY 0x8076
#define GL_TEXTURE_COORD_ARRAY 0x8078

// ---- EGL types ------------------------------------------------------------------------------------
typedef unsigned int EGLBoolean;
typedef int32_t EGLint;
typedef void* EGLDisplay;
typedef void* EGLConfig;
typedef void* EGLSurface;
typedef void* EGLContext;
typedef HDC EGLNativeDisplayType;
typedef HWND EGLNativeWindowType;
typedef HBITMAP EGLNativePixmapType;

// ---- EGL constants --------------------------------------------------------------------------------
#define EGL_FALSE 0
#define EGL_TRUE 1
#define EGL_DEFAULT_DISPLAY (static_cast<EGLNativeDisplayType>(nullptr))
#define EGL_NO_DISPLAY (static_cast<EGLDisplay>(nullptr))
#define EGL_NO_CONTEXT (static_cast<EGLContext>(nullptr))
#define EGL_NO_SURFACE (static_cast<EGLSurface>(nullptr))

#define EGL_SUCCESS 0x3000
#define EGL_NOT_INITIALIZED 0x3001
#define EGL_BAD_ACCESS 0x3002
#define EGL_BAD_ALLOC 0x3003
#define EGL_BAD_ATTRIBUTE 0x3004
#define EGL_BAD_CONFIG 0x3005
#define EGL_BAD_CONTEXT 0x3006
#define EGL_BAD_CURRENT_SURFACE 0x3007
#define EGL_BAD_DISPLAY 0x3008
#define EGL_BAD_MATCH 0x3009
#define EGL_BAD_NATIVE_PIXMAP 0x300A
#define EGL_BAD_NATIVE_WINDOW 0x300B
#define EGL_BAD_PARAMETER 0x300C
#define EGL_BAD_SURFACE 0x300D

#define EGL_BUFFER_SIZE 0x3020
#define EGL_ALPHA_SIZE 0x3021
#define EGL_BLUE_SIZE 0x3022
#define EGL_GREEN_SIZE 0x3023
#define EGL_RED_SIZE 0x3024
#define EGL_DEPTH_SIZE 0x3025
#define EGL_STENCIL_SIZE 0x3026
#define EGL_CONFIG_CAVEAT 0x3027
#define EGL_CONFIG_ID 0x3028
#define EGL_NATIVE_RENDERABLE 0x302D
#define EGL_NATIVE_VISUAL_ID 0x302E
#define EGL_NATIVE_VISUAL_TYPE 0x302F
#define EGL_SURFACE_TYPE 0x3033
#define EGL_NONE 0x3038
#define EGL_RENDERABLE_TYPE 0x3040

#define EGL_VENDOR 0x3053
#define EGL_VERSION 0x3054
#define EGL_EXTENSIONS 0x3055
#define EGL_CLIENT_APIS 0x308D

#define EGL_WINDOW_BIT 0x0004
#define EGL_OPENGL_ES_BIT 0x0001
#define EGL_CONTEXT_CLIENT_VERSION 0x3098

// ---- The 34 entry points of "libGLES_CM.dll" --------------------------------------------------------
extern "C" {
EGLDisplay eglGetDisplay(EGLNativeDisplayType display);
EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor);
EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint configSize, EGLint* count);
EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window, const EGLint* attributes);
EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext shareContext, const EGLint* attributes);
EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context);
void glClear(GLbitfield mask);
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
EGLBoolean eglWaitGL(void);
EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface);
EGLBoolean eglDestroyContext(EGLDisplay display, EGLContext context);
EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface);
EGLBoolean eglTerminate(EGLDisplay display);
EGLBoolean eglGetConfigAttrib(EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value);
void glGetIntegerv(GLenum name, GLint* values);
void glEnable(GLenum capability);
void glGenTextures(GLsizei count, GLuint* textures);
void glBindTexture(GLenum target, GLuint texture);
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format,
                  GLenum type, const GLvoid* pixels);
void glTexParameterx(GLenum target, GLenum name, GLfixed value);
GLenum glGetError(void);
void glDeleteTextures(GLsizei count, const GLuint* textures);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
const char* eglQueryString(EGLDisplay display, EGLint name);
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
void glClearDepthf(GLclampf depth);
void glEnableClientState(GLenum array);
void glFinish(void);
const GLubyte* glGetString(GLenum name);
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void glBlendFunc(GLenum sourceFactor, GLenum destinationFactor);
void glDisable(GLenum capability);
EGLint eglGetError(void);
}

// Beyond the 34: a library may also offer sub-image uploads and the texture environment. A
// program looks them up on its own and works without them, since the handheld's libraries are not
// bound to have them.
extern "C" void glTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width, GLsizei height,
                                GLenum format, GLenum type, const GLvoid* pixels);
extern "C" void glTexEnvx(GLenum target, GLenum name, GLfixed value);

// The same 34 names in the order the program binds them: X(name) once per entry point.
#define DEVICE_GLES_ENTRY_POINTS(X)                                                                          \
    X(eglGetDisplay) X(eglInitialize) X(eglChooseConfig) X(eglCreateWindowSurface) X(eglCreateContext)          \
    X(eglMakeCurrent) X(glClear) X(glClearColor) X(eglWaitGL) X(eglSwapBuffers) X(eglDestroyContext)            \
    X(eglDestroySurface) X(eglTerminate) X(eglGetConfigAttrib) X(glGetIntegerv) X(glEnable) X(glGenTextures)   \
    X(glBindTexture) X(glTexImage2D) X(glTexParameterx) X(glGetError) X(glDeleteTextures) X(glColor4f)          \
    X(eglQueryString) X(glVertexPointer) X(glDrawElements) X(glClearDepthf) X(glEnableClientState) X(glFinish) \
    X(glGetString) X(glTexCoordPointer) X(glBlendFunc) X(glDisable) X(eglGetError)
