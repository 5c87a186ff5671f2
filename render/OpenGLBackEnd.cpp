// The OpenGL ES back end: EGL on the main window through the run-time binding, the initial GL
// state, the window texture size, the 16-bit DIB section that receives screen captures, one
// frame, the current context, the back colour, the blending state and the teardown.
#include "render/OpenGLBackEnd.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/GlesMath.h"
#include "render/OpenGLBinding.h"
#include "render/OpenGLPicture.h"
#include "settings/Config.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

// Logs the GL error left by the call before, with that call's text.
void checkGL(const wchar_t* szText) {
    GLenum nError = s_gles.glGetError();
    if (nError != GL_NO_ERROR && logOn()) trace(szText, static_cast<int>(nError));
}

int eglError() { return static_cast<int>(s_gles.eglGetError()); }

// An alpha that eight bits would store as 255: a picture drawn with it hides what lies under it,
// and blending it would change no pixel.
constexpr float kOpaqueAlpha = 254.5f / 255.0f;

const char* glText(GLenum nName) {
    const GLubyte* pText = s_gles.glGetString(nName);
    return pText ? reinterpret_cast<const char*>(pText) : "";
}

}  // namespace

// The window texture size (chosen when the implementation's limit is known, before the capture
// target is made at the pictures' size) must be within what the implementation can hold.
bool ChOpenGLBackEnd::create(HWND hWnd) {
    m_hWnd = hWnd;
    if (!createOpenGL()) return false;
    if (logOn()) trace(L"Window texture dimensions: %dx%d\n", s_nTextureWidth, s_nTextureHeight);
    if (m_nMaxTextureSize >= s_nTextureWidth && m_nMaxTextureSize >= s_nTextureHeight) return true;
    if (logOn()) trace(L"That is smaller than maximum texture size: %d. Error.\n", m_nMaxTextureSize);
    return false;
}

SIZE ChOpenGLBackEnd::textureSize() const { return SIZE{s_nTextureWidth, s_nTextureHeight}; }

// Until the device's limit is known, Render/TextureHalf answers; from then on the size chosen with
// that limit, which may halve the pictures where the setting does not.
bool ChOpenGLBackEnd::capturesAtHalfSize() const { return m_nMaxTextureSize > 0 ? s_bTextureHalf : s_pSettings->m_bTextureHalf; }

std::unique_ptr<ChTaskPicture> ChOpenGLBackEnd::createPicture() { return std::make_unique<ChOpenGLPicture>(*this); }

const wchar_t* ChOpenGLBackEnd::failureReason() const {
    return m_bLibraryMissing ? L"the OpenGL ES library libGLES_CM.dll was not found beside the program, in its lib folder or on the system"
                             : L"OpenGL ES could not be set up on this display";
}

bool ChOpenGLBackEnd::createOpenGL() {
    m_bLibraryMissing = !loadOpenGL();
    if (m_bLibraryMissing) return false;
    m_hEglDC = GetDC(m_hWnd);
    m_eglDisplay = s_gles.eglGetDisplay(m_hEglDC);
    if (m_eglDisplay == EGL_NO_DISPLAY) {
        log(L"eglGetDisplay failed\n");
        return false;
    }
    log(L"eglGetDisplay, OK\n");

    EGLint nMajor = 0, nMinor = 0;
    if (!s_gles.eglInitialize(m_eglDisplay, &nMajor, &nMinor)) {
        if (logOn()) trace(L"eglInitialize failed, eglGetError: %d\n", eglError());
        return false;
    }
    if (logOn()) trace(L"eglInitialize, OK, major: %d, minor: %d\n", static_cast<int>(nMajor), static_cast<int>(nMinor));

    // Every config the display offers matches an empty attribute list; the first one is taken.
    const EGLint anAttributes[] = {EGL_NONE};
    EGLConfig aConfigs[100] = {};
    EGLint nConfigs = 0;
    if (!s_gles.eglChooseConfig(m_eglDisplay, anAttributes, aConfigs, 100, &nConfigs)) {
        if (logOn()) trace(L"eglChooseConfig failed, eglGetError: %d\n", eglError());
        return false;
    }
    log(L"eglChooseConfig, OK\n");
    if (nConfigs == 0) {
        log(L"eglChooseConfig: no matching configs.\n");
        return false;
    }
    if (logOn()) trace(L"matching configs: %d\n", static_cast<int>(nConfigs));

    m_eglConfig = aConfigs[0];
    m_eglSurface = s_gles.eglCreateWindowSurface(m_eglDisplay, m_eglConfig, m_hWnd, nullptr);
    if (m_eglSurface == EGL_NO_SURFACE) {
        if (logOn()) trace(L"eglCreateWindowSurface failed, eglGetError: %d\n", eglError());
        return false;
    }
    log(L"eglCreateWindowSurface, OK\n");

    m_eglContext = s_gles.eglCreateContext(m_eglDisplay, m_eglConfig, EGL_NO_CONTEXT, nullptr);
    if (m_eglContext == EGL_NO_CONTEXT) {
        if (logOn()) trace(L"eglCreateContext failed, eglGetError: %d\n", eglError());
        return false;
    }
    log(L"eglCreateContext, OK\n");

    if (!makeCurrentGL()) return false;
    setInitialGLState();
    bool bCreated = createCaptureDib();
    clearCurrentGL();
    return bCreated;
}

// GL state errors are logged and do not fail the creation.
void ChOpenGLBackEnd::setInitialGLState() {
    GLint nMaxTextureSize = 0;
    s_gles.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxTextureSize);
    if (logOn()) trace(L"Maximum texture size: %d\n", static_cast<int>(nMaxTextureSize));
    m_nMaxTextureSize = nMaxTextureSize;
    setWindowTextureSize(s_pSettings->m_bTextureHalf, m_nMaxTextureSize);

    s_gles.glEnable(GL_TEXTURE_2D);
    checkGL(L"glEnable(GL_TEXTURE_2D), error: %d\n");
    if (s_pSettings->m_bAlpha) {
        s_gles.glEnable(GL_BLEND);
        checkGL(L"glEnable(GL_BLEND), error: %d\n");
        s_gles.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        checkGL(L"glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), error: %d\n");
    }
    m_nBlending = s_pSettings->m_bAlpha ? 1 : 0;
    // The mix of the back window with the back colour: texel x (1 - alpha) + colour x alpha, the
    // colour and alpha being the fragment's. It takes effect only while the mode is GL_COMBINE
    // (beginBackWindow); every other picture is drawn in the default mode, GL_MODULATE.
    if (s_gles.glTexEnvx) {
        s_gles.glTexEnvx(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
        checkGL(L"glTexEnvx(GL_COMBINE_RGB, GL_INTERPOLATE), error: %d\n");
        s_gles.glTexEnvx(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_PRIMARY_COLOR);
        checkGL(L"glTexEnvx(GL_SRC2_RGB, GL_PRIMARY_COLOR), error: %d\n");
        s_gles.glTexEnvx(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA);
        checkGL(L"glTexEnvx(GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA), error: %d\n");
    }
    s_gles.glDisable(GL_DEPTH_TEST);
    checkGL(L"glDisable(GL_DEPTH_TEST), error: %d\n");
    s_gles.glDisable(GL_CULL_FACE);
    checkGL(L"glDisable(GL_CULL_FACE), error: %d\n");

    if (logOn()) {
        trace(L"Vendor: %S\n", glText(GL_VENDOR));
        trace(L"Renderer: %S\n", glText(GL_RENDERER));
        trace(L"Version: %S\n", glText(GL_VERSION));
    }
}

// The capture target: screenshots are taken at the size of the window textures' pictures, in
// their texels' form (R5G6B5, bottom-up), so a capture is uploaded as it is.
bool ChOpenGLBackEnd::createCaptureDib() {
    int nWidth = s_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth;
    int nHeight = s_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight;
    m_mem.createDC();
    if (!m_mem.createTexelDib(nWidth, nHeight)) {
        if (logOn()) trace(L"ChMainFrame::createOpenGL.CreateDIBSection failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    if (!m_mem.select()) {
        if (logOn()) trace(L"ChMainFrame::createOpenGL.SelectObject failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    return true;
}

// The frame binds the context once for the clear, the wheel and the swap: the window manager's
// and the pictures' own bindings inside it only nest. Each binding and release costs llvmpipe a
// flush and a validation of the window, which were most of a frame's time.
void ChOpenGLBackEnd::renderGL(ChFrameContent& content) {
    profileBegin(L"ChMainFrame::renderGL.makeCurrent");
    makeCurrent();
    profileEnd(L"ChMainFrame::renderGL.makeCurrent");
    clearFrame();

    profileBegin(L"ChMainFrame::renderGL.s_pManager->render");
    content.drawWheel();
    profileEnd(L"ChMainFrame::renderGL.s_pManager->render");
    // The window manager hid the switcher during its frame: that frame is not shown.
    if (content.isShown()) present();
    clearCurrent();
}

// Opaque black, or, with a back-colour quad, what that quad makes of black: the back colour over
// black, blended as the quad is. A frame without a back window then already shows the back colour
// everywhere, and one with a back window covers the clear completely. The caller holds the context.
void ChOpenGLBackEnd::clearFrame() {
    GLfloat afClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_bBackBuilt) {
        GLfloat fShare = s_pSettings->m_bAlpha ? m_afBackColor[3] : 1.0f;
        for (int i = 0; i < 3; ++i) afClear[i] = m_afBackColor[i] * fShare;
    }
    profileBegin(L"ChMainFrame::renderGL.glClearColor");
    s_gles.glClearColor(afClear[0], afClear[1], afClear[2], afClear[3]);
    profileEnd(L"ChMainFrame::renderGL.glClearColor");
    checkGL(L"ChMainFrame::renderGL.glClearColor, glGetError: %d\n");
    profileBegin(L"ChMainFrame::renderGL.glClear");
    s_gles.glClear(GL_COLOR_BUFFER_BIT);
    profileEnd(L"ChMainFrame::renderGL.glClear");
    checkGL(L"ChMainFrame::renderGL.glClear, glGetError: %d\n");
    m_bBackColourShown = m_bBackBuilt;
}

// The caller holds the context.
void ChOpenGLBackEnd::present() {
    profileBegin(L"ChMainFrame::renderGL.glFinish");
    s_gles.glFinish();
    profileEnd(L"ChMainFrame::renderGL.glFinish");
    checkGL(L"ChMainFrame::renderGL.glFinish, glGetError: %d\n");
    profileBegin(L"ChMainFrame::renderGL.eglWaitGL");
    s_gles.eglWaitGL();
    profileEnd(L"ChMainFrame::renderGL.eglWaitGL");
    profileBegin(L"ChMainFrame::renderGL.eglSwapBuffers");
    s_gles.eglSwapBuffers(m_eglDisplay, m_eglSurface);
    profileEnd(L"ChMainFrame::renderGL.eglSwapBuffers");
}

// A table whose library is gone must not be called: the back end then has no context to bind.
// Bindings nest: only the outermost binds and only its release lets go of the context.
bool ChOpenGLBackEnd::makeCurrentGL() {
    if (m_nCurrentDepth > 0) {
        ++m_nCurrentDepth;
        return true;
    }
    if (!s_gles.hModule) return false;
    if (!s_gles.eglMakeCurrent(m_eglDisplay, m_eglSurface, m_eglSurface, m_eglContext)) {
        if (logOn()) trace(L"eglMakeCurrent failed, eglGetError: %d\n", eglError());
        return false;
    }
    m_nCurrentDepth = 1;
    return true;
}

// A release without a binding (one that failed) lets go of nothing the caller did not hold.
void ChOpenGLBackEnd::clearCurrentGL() {
    if (m_nCurrentDepth == 0 || --m_nCurrentDepth > 0) return;
    if (s_gles.hModule) s_gles.eglMakeCurrent(m_eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void ChOpenGLBackEnd::destroyOpenGL() {
    m_mem.reset();
    if (s_gles.hModule) {
        makeCurrent();
        s_gles.eglDestroyContext(m_eglDisplay, m_eglContext);
        s_gles.eglDestroySurface(m_eglDisplay, m_eglSurface);
        // Released before the display goes, so that EGL frees the context and surface now.
        clearCurrent();
        s_gles.eglTerminate(m_eglDisplay);
    }
    unloadOpenGL();
    if (m_hEglDC) ReleaseDC(m_hWnd, m_hEglDC);
    m_hEglDC = nullptr;
    m_eglDisplay = EGL_NO_DISPLAY;
    m_eglSurface = EGL_NO_SURFACE;
    m_eglContext = EGL_NO_CONTEXT;
    m_eglConfig = nullptr;
    m_nCurrentDepth = 0;
    m_nBlending = -1;
    m_bBackWindowMixed = false;
}

// The quad is built once; a back colour without alpha means there is no quad at all.
void ChOpenGLBackEnd::createBack() {
    if (!gles::hasBackQuad(s_pSettings->m_dwBackColor)) return;
    gles::backQuad(m_afBackVertices, m_afBackTexCoords);
    gles::backColour(s_pSettings->m_dwBackColor, m_afBackColor);
    m_bBackBuilt = true;
}

void ChOpenGLBackEnd::destroyBack() { m_bBackBuilt = false; }

bool ChOpenGLBackEnd::hasBackQuad() const { return gles::hasBackQuad(s_pSettings->m_dwBackColor); }

// Drawn untextured in the back colour, unless the frame shows that colour already (the clear of a
// frame without a back window, or the back window mixed with it); texturing is switched on again
// for the tasks.
void ChOpenGLBackEnd::renderBack() {
    if (!gles::hasBackQuad(s_pSettings->m_dwBackColor) || m_bBackColourShown) return;
    blendFor(m_afBackColor[3]);
    s_gles.glDisable(GL_TEXTURE_2D);
    checkGL(L"ChWindowManager::renderBack.glDisable(GL_TEXTURE_2D) failed, glGetError: %d\n");
    s_gles.glColor4f(m_afBackColor[0], m_afBackColor[1], m_afBackColor[2], m_afBackColor[3]);
    checkGL(L"ChWindowManager::renderBack.glColor4f failed, glGetError: %d\n");
    s_gles.glEnableClientState(GL_VERTEX_ARRAY);
    checkGL(L"ChWindowManager::renderBack.glEnableClientState(GL_VERTEX_ARRAY) failed, glGetError: %d\n");
    s_gles.glVertexPointer(4, GL_FLOAT, 0, m_afBackVertices);
    checkGL(L"ChWindowManager::renderBack.glVertexPointer failed, glGetError: %d\n");
    s_gles.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, gles::kQuadIndices);
    checkGL(L"ChWindowManager::renderBack.glDrawElements failed, glGetError: %d\n");
    s_gles.glEnable(GL_TEXTURE_2D);
    checkGL(L"ChWindowManager::renderBack.glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n");
}

// The window manager's wish takes effect with the next drawing (blendFor), which knows whether
// that drawing lets anything show through.
void ChOpenGLBackEnd::setBlending(bool bOn) { m_bBlendWanted = bOn; }

// Without Render/Alpha the blend function stays GL's default (source only), which is the same as
// not blending at all.
void ChOpenGLBackEnd::blendFor(float fAlpha) { applyBlending(m_bBlendWanted && s_pSettings->m_bAlpha && fAlpha < kOpaqueAlpha); }

// GL_BLEND changes only when it must: each change makes llvmpipe look up another fragment program.
void ChOpenGLBackEnd::applyBlending(bool bOn) {
    if (m_nBlending == (bOn ? 1 : 0)) return;
    if (bOn) {
        s_gles.glEnable(GL_BLEND);
        checkGL(L"glEnable(GL_BLEND), error: %d\n");
    } else {
        s_gles.glDisable(GL_BLEND);
        checkGL(L"glDisable(GL_BLEND), error: %d\n");
    }
    m_nBlending = bOn ? 1 : 0;
}

// The back window covers the whole screen (the window manager places it so once) and is drawn
// without blending, so drawing it in the mix of its picture and the back colour gives every pixel
// what the back-colour quad blended over it would give, in one pass instead of two. The mix needs
// the texture environment, the blend function the quad would have been drawn with (Render/Alpha),
// and a picture: a window without one is drawn as it always was, and the quad over it.
const GLfloat* ChOpenGLBackEnd::beginBackWindow(bool bHasPicture) {
    if (!m_bBackBuilt) return nullptr;
    if (!bHasPicture || !s_gles.glTexEnvx || !s_pSettings->m_bAlpha) {
        m_bBackColourShown = false;  // the window covers the clear that held the colour
        return nullptr;
    }
    s_gles.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    checkGL(L"glTexEnvx(GL_TEXTURE_ENV_MODE, GL_COMBINE), error: %d\n");
    m_bBackWindowMixed = true;
    m_bBackColourShown = true;
    return m_afBackColor;
}

void ChOpenGLBackEnd::endBackWindow() {
    if (!m_bBackWindowMixed) return;
    s_gles.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    checkGL(L"glTexEnvx(GL_TEXTURE_ENV_MODE, GL_MODULATE), error: %d\n");
    m_bBackWindowMixed = false;
}
