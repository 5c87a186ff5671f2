// The OpenGL ES back end: EGL on the main window through the run-time binding (s_gles), the
// 16-bit DIB section that receives screen captures for the textures, the window texture size,
// the back colour, the blending state, and the frame's clear, wheel and swap.
//
// The context is current only between makeCurrent and the following clearCurrent: the window
// manager and the task pictures bracket their own GL work. Bindings nest, and a frame holds the
// context from its clear to its swap, so that the window manager's and the pictures' brackets
// inside it cost nothing.
//
// On a software rasterizer every pixel blended costs as much as several drawn plainly, so a frame
// blends only what shows through: Render/BackColor is mixed into the back window as it is drawn
// (or into the clear when there is no back window) instead of being blended over the whole screen
// a second time, and a picture drawn fully opaque is drawn without blending.
#pragma once

#include "device/gles.h"
#include "render/MemoryDC.h"
#include "render/RenderBackEnd.h"

class ChOpenGLBackEnd : public ChRenderBackEnd {
public:
    bool create(HWND hWnd) override;
    const wchar_t* failureReason() const override;
    void render(ChFrameContent& content) override { renderGL(content); }
    bool makeCurrent() override { return makeCurrentGL(); }
    void clearCurrent() override { clearCurrentGL(); }
    void destroy() override { destroyOpenGL(); }

    HDC captureDC() const override { return m_mem.dc(); }
    SIZE textureSize() const override;
    bool capturesAtHalfSize() const override;
    std::unique_ptr<ChTaskPicture> createPicture() override;

    void createBack() override;
    void destroyBack() override;
    bool hasBackQuad() const override;
    void renderBack() override;
    void setBlending(bool bOn) override;

    // For a picture about to be drawn with that alpha: blending on only where the window manager
    // wants it and the picture lets something show through (the caller holds the context).
    void blendFor(float fAlpha);
    // The back window is about to be drawn over the whole screen: when Render/BackColor can be
    // mixed into its texels as they are drawn, the texture environment is set for that and the
    // colour to draw the window with is returned (red, green, blue, alpha); otherwise null, and
    // the back-colour quad is drawn over it as usual. endBackWindow undoes the setting.
    const GLfloat* beginBackWindow(bool bHasPicture);
    void endBackWindow();

    // The capture DIB's pixels: a bottom-up R5G6B5 image of the screenshot size.
    const WORD* captureBits() const { return static_cast<const WORD*>(m_mem.bits()); }

private:
    bool createOpenGL();
    void setInitialGLState();
    bool createCaptureDib();
    void renderGL(ChFrameContent& content);
    void present();
    void clearFrame();
    void applyBlending(bool bOn);
    bool makeCurrentGL();
    void clearCurrentGL();
    void destroyOpenGL();

    HWND m_hWnd = nullptr;
    bool m_bLibraryMissing = false;  // the last create failed for want of the library
    HDC m_hEglDC = nullptr;
    EGLDisplay m_eglDisplay = EGL_NO_DISPLAY;
    EGLSurface m_eglSurface = EGL_NO_SURFACE;
    EGLConfig m_eglConfig = nullptr;
    EGLContext m_eglContext = EGL_NO_CONTEXT;
    int m_nMaxTextureSize = 0;
    int m_nCurrentDepth = 0;  // open makeCurrent brackets; the context is bound while above 0
    ChMemoryDC m_mem;  // the capture DIB section
    // The back-colour quad; it exists only when Render/BackColor has alpha.
    GLfloat m_afBackVertices[16] = {};
    GLfloat m_afBackTexCoords[8] = {};
    GLfloat m_afBackColor[4] = {};
    bool m_bBackBuilt = false;  // createBack made the quad and destroyBack has not let it go
    // This frame already shows the back colour everywhere: in its clear, or mixed into the back
    // window; renderBack then has nothing to draw.
    bool m_bBackColourShown = false;
    bool m_bBackWindowMixed = false;  // the texture environment mixes the back colour in
    bool m_bBlendWanted = true;       // the window manager's setBlending
    int m_nBlending = -1;             // GL_BLEND as last set: 0 off, 1 on, -1 not known
};
