// ChOpenGLPicture: creation with the placeholder, texture uploads, the quad and its drawing.
//
// Every group of GL calls here is bracketed by the back end's makeCurrent and clearCurrent,
// except moveWindowGL (no GL call) and renderOpenGL (inside the window manager's frame, which
// holds the context). Each GL call is followed by glGetError; an error is logged and the work
// goes on.
#include "render/OpenGLPicture.h"

#include <memory>

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/GlesMath.h"
#include "render/MemoryDC.h"
#include "render/OpenGLBackEnd.h"
#include "render/OpenGLBinding.h"
#include "render/TaskLabel.h"
#include "settings/Config.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

// The size of a screenshot: the screen's, halved with Render/TextureHalf.
int imageWidth() { return s_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth; }
int imageHeight() { return s_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight; }

// Logs the GL error left by the call before, with that call's text.
void checkGL(const wchar_t* szText) {
    GLenum nError = s_gles.glGetError();
    if (nError != GL_NO_ERROR && logOn()) trace(szText, static_cast<int>(nError));
}

// One drawing call inside its profiler section, then its error check.
template <typename Call>
void profiledGL(const wchar_t* szSection, const wchar_t* szError, Call call) {
    profileBegin(szSection);
    call();
    profileEnd(szSection);
    checkGL(szError);
}

}  // namespace

bool ChOpenGLPicture::createOpenGL(const TaskIdentity& task) {
    m_pTask = task.pTask;
    m_bBackWindow = task.hWnd == nullptr;
    m_sWindowName = task.sWindowName;
    m_sExeName = task.sExeName;
    // The texture's size and the share the screenshot fills are fixed for the back end's life, so
    // the texture coordinates are set once here; a move changes only the vertices.
    gles::quadTexCoords(s_nScreenWidth, s_nScreenHeight, s_nTextureWidth, s_nTextureHeight, s_bTextureHalf, m_afTexCoords);
    if (!m_backEnd.makeCurrent()) return false;
    s_gles.glEnable(GL_TEXTURE_2D);
    checkGL(L"ChWindowTask::createOpenGL:glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n");
    s_gles.glGenTextures(1, &m_nTexture);
    if (logOn()) trace(L"0x%08X: genTextures, %d\n", HandleToULong(m_pTask), static_cast<int>(m_nTexture));
    checkGL(L"ChWindowTask::createOpenGL:glGenTextures failed, glGetError: %d\n");
    bool bResult = true;
    if (task.hWnd) {
        // The placeholder picture, drawn with GDI into a screenshot-shaped DIB in the texels' own
        // form, as screenshots are taken: a colour comes out the same from either.
        ChMemoryDC placeholder;
        placeholder.createDC();
        if (!placeholder.createTexelDib(imageWidth(), imageHeight())) {
            if (logOn()) trace(L"ChWindowTask::createOpenGL.CreateDIBSection failed, GetLastError: %d\n", GetLastError());
            bResult = false;
        } else {
            ULONG nBitmap = HandleToULong(placeholder.bitmap());
            if (logOn()) trace(L"0x%08X: createDIBSection, 0x%08X\n", HandleToULong(m_pTask), nBitmap);
            GetProcessMemoryUsage(0);
            placeholder.select();
            drawInfo(task, placeholder.dc(), imageWidth(), imageHeight());
            bResult = updateGLFromMemory(static_cast<const WORD*>(placeholder.bits()));
            placeholder.reset();
            if (logOn()) trace(L"0x%08X: deleteDIBSection, 0x%08X\n", HandleToULong(m_pTask), nBitmap);
            GetProcessMemoryUsage(0);
        }
    }
    m_backEnd.clearCurrent();
    return bResult;
}

// The caller holds the context. The placeholder, already in texels.
bool ChOpenGLPicture::updateGLFromMemory(const WORD* pPixels) { return specifyWholeTexture(pPixels, gles::placeTexels); }

// The caller holds the context. The whole texture is uploaded, the picture placed in its
// lower-left part by `placeInTexels` (bottom row first); the rest stays zero, and later
// screenshots only replace the picture.
bool ChOpenGLPicture::specifyWholeTexture(const WORD* pImage, PlaceTexels placeInTexels) {
    size_t nTexels = static_cast<size_t>(s_nTextureWidth) * static_cast<size_t>(s_nTextureHeight);
    std::unique_ptr<WORD[]> pTexels(new WORD[nTexels]());
    // The buffer's address, for the log lines of its allocation and release.
    ULONG nBuffer = HandleToULong(pTexels.get());
    if (logOn()) trace(L"ChWindowTask::recreateGLFromMemory.new[], 0x%08X\n", nBuffer);
    GetProcessMemoryUsage(0);
    placeInTexels(pImage, imageWidth(), imageHeight(), pTexels.get(), s_nTextureWidth);
    bool bResult = specifyTexture(pTexels.get());
    pTexels.reset();
    if (logOn()) trace(L"ChWindowTask::updateGLFromMemory:delete[], 0x%08X\n", nBuffer);
    GetProcessMemoryUsage(0);
    return bResult;
}

// The caller holds the context. The texture gets its storage of TW x TH texels, its filters with it.
bool ChOpenGLPicture::specifyTexture(const WORD* pTexels) {
    s_gles.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    checkGL(L"ChWindowTask::updateGLFromMemory failed, glGetError: %d\n");
    s_gles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, s_nTextureWidth, s_nTextureHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pTexels);
    if (logOn()) trace(L"ChWindowTask::updateGLFromMemory: 0x%08X: texImage2D, %d\n", HandleToULong(m_pTask), static_cast<int>(m_nTexture));
    GetProcessMemoryUsage(0);
    checkGL(L"ChWindowTask::updateGLFromMemory:glTexImage2D failed, glGetError: %d\n");
    m_bStorage = true;

    GLfixed nFilter = s_pSettings->m_bBilinearFiltering && !fallsTexelForPixel() ? GL_LINEAR : GL_NEAREST;
    s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nFilter);
    checkGL(L"ChWindowTask::updateGLFromMemory:GL_TEXTURE_MIN_FILTER failed, glGetError: %d\n");
    s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nFilter);
    checkGL(L"ChWindowTask::updateGLFromMemory:GL_TEXTURE_MAG_FILTER failed, glGetError: %d\n");
    return true;
}

// The screenshot's rows lie at the DIB stride, a multiple of 4 bytes: GL's default unpack
// alignment, so GL reads them as they are. Only the picture's share of the texture is sent, into
// the texture the picture keeps: nothing is converted and no texel buffer is made.
bool ChOpenGLPicture::updateGLFromTexels(const WORD* pTexels) {
    if (!m_backEnd.makeCurrent()) return false;
    bool bResult = true;
    if (!m_bStorage || !s_gles.glTexSubImage2D) {
        // A texture without storage yet (the back task's has no placeholder) or a library without
        // sub-image uploads: the picture's rows go into a whole zeroed texture, as they are.
        bResult = specifyWholeTexture(pTexels, gles::placeTexels);
    } else {
        s_gles.glBindTexture(GL_TEXTURE_2D, m_nTexture);
        checkGL(L"ChWindowTask::updateGLFromTexels failed, glGetError: %d\n");
        s_gles.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, imageWidth(), imageHeight(), GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pTexels);
        checkGL(L"ChWindowTask::updateGLFromTexels:glTexSubImage2D failed, glGetError: %d\n");
        if (logOn()) trace(L"ChWindowTask::updateGLFromTexels: 0x%08X: texSubImage2D, %d\n", HandleToULong(m_pTask), static_cast<int>(m_nTexture));
    }
    // The memory line of the log, which costs a look at the process's pages: only when it is written.
    if (logOn()) GetProcessMemoryUsage(0);
    m_backEnd.clearCurrent();
    return bResult;
}

// A screenshot of the whole screen while the task's window is in front.
void ChOpenGLPicture::updateGLTexture(HWND hWnd) {
    if (logOn()) trace(L"ChWindowTask::updateGLTexture: begin\n");
    HDC hScreen = GetDC(nullptr);
    ChMemoryDC shot;
    shot.createDC();
    if (!shot.createTexelDib(imageWidth(), imageHeight())) {
        if (logOn()) trace(L"ChWindowTask::updateGLTexture.CreateDIBSection failed, GetLastError: %d\n", GetLastError());
        shot.reset();
        ReleaseDC(nullptr, hScreen);
        return;
    }
    ULONG nBitmap = HandleToULong(shot.bitmap());
    if (logOn()) trace(L"0x%08X: createDIBSection, 0x%08X\n", HandleToULong(m_pTask), nBitmap);
    GetProcessMemoryUsage(0);
    shot.select();
    HDC hDC = shot.dc();
    if (s_bTextureHalf) {
        SetStretchBltMode(hDC, BILINEAR);
        StretchBlt(hDC, 0, 0, s_nScreenWidth / 2, s_nScreenHeight / 2, hScreen, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
    } else {
        BitBlt(hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, hScreen, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, hScreen);
    if (s_pSettings->m_bShowProcInfo) drawInfoBand(hDC, hWnd, m_sWindowName, m_sExeName, imageWidth(), 20);
    updateGLFromTexels(static_cast<const WORD*>(shot.bits()));
    shot.reset();
    if (logOn()) trace(L"0x%08X: deleteDIBSection, 0x%08X\n", HandleToULong(m_pTask), nBitmap);
    GetProcessMemoryUsage(0);
    if (logOn()) trace(L"ChWindowTask::updateGLTexture: end\n");
}

void ChOpenGLPicture::moveWindowGL(int nX, int nY, float fScale) {
    gles::quadVertices(nX, nY, fScale, s_nScreenWidth, s_nScreenHeight, m_afVertices);
}

// The back window may be drawn mixed with the back colour (ChOpenGLBackEnd::beginBackWindow),
// in that colour instead of white; any picture is blended only when something shows through it.
void ChOpenGLPicture::renderOpenGL(float fAlpha) {
    const GLfloat* pBackColour = m_bBackWindow ? m_backEnd.beginBackWindow(m_bStorage) : nullptr;
    const GLfloat afColour[4] = {pBackColour ? pBackColour[0] : 1.0f, pBackColour ? pBackColour[1] : 1.0f,
                                 pBackColour ? pBackColour[2] : 1.0f, pBackColour ? pBackColour[3] : fAlpha};
    m_backEnd.blendFor(fAlpha);
    profiledGL(L"ChWindowTask::renderOpenGL.glEnable", L"ChWindowTask::renderOpenGL.glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n",
               [] { s_gles.glEnable(GL_TEXTURE_2D); });
    profiledGL(L"ChWindowTask::renderOpenGL.glBindTexture", L"ChWindowTask::renderOpenGL.glBindTexture failed, glGetError: %d\n",
               [this] { s_gles.glBindTexture(GL_TEXTURE_2D, m_nTexture); });
    profiledGL(L"ChWindowTask::renderOpenGL.glColor4f", L"ChWindowTask::renderOpenGL.glColor4f failed, glGetError: %d\n",
               [&afColour] { s_gles.glColor4f(afColour[0], afColour[1], afColour[2], afColour[3]); });
    profiledGL(L"ChWindowTask::renderOpenGL.glEnableClientState(GL_VERTEX_ARRAY)",
               L"ChWindowTask::renderOpenGL.glEnableClientState(GL_VERTEX_ARRAY) failed, glGetError: %d\n",
               [] { s_gles.glEnableClientState(GL_VERTEX_ARRAY); });
    profiledGL(L"ChWindowTask::renderOpenGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
               L"ChWindowTask::renderOpenGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY) failed, glGetError: %d\n",
               [] { s_gles.glEnableClientState(GL_TEXTURE_COORD_ARRAY); });
    profiledGL(L"ChWindowTask::renderOpenGL.glVertexPointer", L"ChWindowTask::renderOpenGL.glVertexPointer failed, glGetError: %d\n",
               [this] { s_gles.glVertexPointer(4, GL_FLOAT, 0, m_afVertices); });
    profiledGL(L"ChWindowTask::renderOpenGL.glTexCoordPointer", L"ChWindowTask::renderOpenGL.glTexCoordPointer failed, glGetError: %d\n",
               [this] { s_gles.glTexCoordPointer(2, GL_FLOAT, 0, m_afTexCoords); });
    profiledGL(L"ChWindowTask::renderOpenGL.glDrawElements", L"ChWindowTask::renderOpenGL.glDrawElements failed, glGetError: %d\n",
               [] { s_gles.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, gles::kQuadIndices); });
    if (m_bBackWindow) m_backEnd.endBackWindow();
}

// The back window's picture at full size falls texel for texel on the screen's pixels, where a
// bilinear filter takes each texel whole: the nearest texel is the same picture at a good part of
// the cost on a software rasterizer.
bool ChOpenGLPicture::fallsTexelForPixel() const { return m_bBackWindow && !s_bTextureHalf; }

// The destructor's OpenGL ES part.
void ChOpenGLPicture::destroyOpenGL() {
    if (!m_backEnd.makeCurrent()) return;
    if (logOn()) trace(L"0x%08X: deleteTextures, %d\n", HandleToULong(m_pTask), static_cast<int>(m_nTexture));
    s_gles.glDeleteTextures(1, &m_nTexture);
    GetProcessMemoryUsage(0);
    checkGL(L"~ChWindowTask:glDeleteTextures failed, glGetError: %d\n");
    m_backEnd.clearCurrent();
}

// The frame composed its capture into the back end's DIB section, in the texture's form.
void ChOpenGLPicture::updateFromCapture() { updateGLFromTexels(m_backEnd.captureBits()); }
