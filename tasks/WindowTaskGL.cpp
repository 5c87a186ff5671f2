// ChWindowTask under the OpenGL ES back end: the picture is a texture name that every screenshot
// replaces, uploaded from a bottom-up 16-bit DIB as R5G6B5 texels, and drawn as a quad in
// normalised device coordinates with the task's alpha.
//
// Every group of GL calls here is bracketed by the frame's makeCurrent and clearCurrent, except
// moveWindowGL (no GL call) and renderOpenGL (inside the window manager's frame, which holds the
// context). Each GL call is followed by glGetError; an error is logged and the work goes on.
#include <memory>

#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "render/GlesMath.h"
#include "render/OpenGLBinding.h"
#include "tasks/WindowTask.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

// The size of a screenshot: the screen's, halved with Render/TextureHalf.
int imageWidth() { return s_pSettings->m_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth; }
int imageHeight() { return s_pSettings->m_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight; }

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

bool ChWindowTask::createOpenGL(HWND hWnd) {
    if (!s_pFrame->makeCurrent()) return false;
    s_gles.glEnable(GL_TEXTURE_2D);
    checkGL(L"ChWindowTask::createOpenGL:glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n");
    s_gles.glGenTextures(1, &m_nTexture);
    if (logOn()) trace(L"0x%08X: genTextures, %d\n", HandleToULong(this), static_cast<int>(m_nTexture));
    checkGL(L"ChWindowTask::createOpenGL:glGenTextures failed, glGetError: %d\n");
    bool bResult = true;
    if (hWnd) {
        // The placeholder picture, drawn with GDI into a screenshot-shaped DIB and uploaded.
        HDC hDC = CreateCompatibleDC(nullptr);
        void* pBits = nullptr;
        HBITMAP hBitmap = createScreenshotDib(hDC, imageWidth(), imageHeight(), &pBits);
        if (!hBitmap) {
            if (logOn()) trace(L"ChWindowTask::createOpenGL.CreateDIBSection failed, GetLastError: %d\n", GetLastError());
            bResult = false;
        } else {
            if (logOn()) trace(L"0x%08X: createDIBSection, 0x%08X\n", HandleToULong(this), HandleToULong(hBitmap));
            GetProcessMemoryUsage(0);
            HGDIOBJ hOld = SelectObject(hDC, hBitmap);
            drawInfo(hWnd, hDC, imageWidth(), imageHeight());
            bResult = updateGLFromMemory(static_cast<const WORD*>(pBits));
            SelectObject(hDC, hOld);
            DeleteObject(hBitmap);
            if (logOn()) trace(L"0x%08X: deleteDIBSection, 0x%08X\n", HandleToULong(this), HandleToULong(hBitmap));
            GetProcessMemoryUsage(0);
        }
        DeleteDC(hDC);
    }
    s_pFrame->clearCurrent();
    return bResult;
}

// The caller holds the context. The whole texture is uploaded, the screenshot in its lower-left
// part (bottom row first), so the texture's size never changes and needs no sub-image support.
bool ChWindowTask::updateGLFromMemory(const WORD* pPixels) {
    size_t nTexels = static_cast<size_t>(s_nTextureWidth) * static_cast<size_t>(s_nTextureHeight);
    std::unique_ptr<WORD[]> pTexels(new WORD[nTexels]());
    // The buffer's address, for the log lines of its allocation and release.
    ULONG nBuffer = HandleToULong(pTexels.get());
    if (logOn()) trace(L"ChWindowTask::recreateGLFromMemory.new[], 0x%08X\n", nBuffer);
    GetProcessMemoryUsage(0);
    gles::convertToTexels(pPixels, imageWidth(), imageHeight(), pTexels.get(), s_nTextureWidth);

    s_gles.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    checkGL(L"ChWindowTask::updateGLFromMemory failed, glGetError: %d\n");
    s_gles.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, s_nTextureWidth, s_nTextureHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pTexels.get());
    if (logOn()) trace(L"ChWindowTask::updateGLFromMemory: 0x%08X: texImage2D, %d\n", HandleToULong(this), static_cast<int>(m_nTexture));
    GetProcessMemoryUsage(0);
    checkGL(L"ChWindowTask::updateGLFromMemory:glTexImage2D failed, glGetError: %d\n");

    GLfixed nFilter = s_pSettings->m_bBilinearFiltering ? GL_LINEAR : GL_NEAREST;
    s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nFilter);
    checkGL(L"ChWindowTask::updateGLFromMemory:GL_TEXTURE_MIN_FILTER failed, glGetError: %d\n");
    s_gles.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nFilter);
    checkGL(L"ChWindowTask::updateGLFromMemory:GL_TEXTURE_MAG_FILTER failed, glGetError: %d\n");

    pTexels.reset();
    if (logOn()) trace(L"ChWindowTask::updateGLFromMemory:delete[], 0x%08X\n", nBuffer);
    GetProcessMemoryUsage(0);
    return true;
}

// Every screenshot gets a fresh texture name.
bool ChWindowTask::recreateGLFromMemory(const WORD* pPixels) {
    if (!s_pFrame->makeCurrent()) return false;
    s_gles.glDeleteTextures(1, &m_nTexture);
    checkGL(L"ChWindowTask::recreateGLFromMemory:glDeleteTextures failed, glGetError: %d\n");
    GetProcessMemoryUsage(0);
    s_gles.glGenTextures(1, &m_nTexture);
    checkGL(L"ChWindowTask::recreateGLFromMemory:glGenTextures failed, glGetError: %d\n");
    bool bResult = updateGLFromMemory(pPixels);
    s_pFrame->clearCurrent();
    return bResult;
}

// A screenshot of the whole screen while the task's window is in front.
void ChWindowTask::updateGLTexture(HWND hWnd) {
    if (logOn()) trace(L"ChWindowTask::updateGLTexture: begin\n");
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(nullptr);
    void* pBits = nullptr;
    HBITMAP hBitmap = createScreenshotDib(hDC, imageWidth(), imageHeight(), &pBits);
    if (!hBitmap) {
        if (logOn()) trace(L"ChWindowTask::updateGLTexture.CreateDIBSection failed, GetLastError: %d\n", GetLastError());
        DeleteDC(hDC);
        ReleaseDC(nullptr, hScreen);
        return;
    }
    if (logOn()) trace(L"0x%08X: createDIBSection, 0x%08X\n", HandleToULong(this), HandleToULong(hBitmap));
    GetProcessMemoryUsage(0);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    if (s_pSettings->m_bTextureHalf) {
        SetStretchBltMode(hDC, BILINEAR);
        StretchBlt(hDC, 0, 0, s_nScreenWidth / 2, s_nScreenHeight / 2, hScreen, 0, 0, s_nScreenWidth, s_nScreenHeight, SRCCOPY);
    } else {
        BitBlt(hDC, 0, 0, s_nScreenWidth, s_nScreenHeight, hScreen, 0, 0, SRCCOPY);
    }
    ReleaseDC(nullptr, hScreen);
    if (s_pSettings->m_bShowProcInfo) drawInfoBand(hDC, hWnd, m_sWindowName, m_sExeName, imageWidth(), 20);
    recreateGLFromMemory(static_cast<const WORD*>(pBits));
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    if (logOn()) trace(L"0x%08X: deleteDIBSection, 0x%08X\n", HandleToULong(this), HandleToULong(hBitmap));
    GetProcessMemoryUsage(0);
    DeleteDC(hDC);
    if (logOn()) trace(L"ChWindowTask::updateGLTexture: end\n");
}

void ChWindowTask::moveWindowGL() {
    gles::quadVertices(m_nX, m_nY, m_fScale, s_nScreenWidth, s_nScreenHeight, m_afVertices);
    gles::quadTexCoords(s_nScreenWidth, s_nScreenHeight, s_nTextureWidth, s_nTextureHeight, s_pSettings->m_bTextureHalf, m_afTexCoords);
}

void ChWindowTask::renderOpenGL() {
    profiledGL(L"ChWindowTask::renderOpenGL.glEnable", L"ChWindowTask::renderOpenGL.glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n",
               [] { s_gles.glEnable(GL_TEXTURE_2D); });
    profiledGL(L"ChWindowTask::renderOpenGL.glBindTexture", L"ChWindowTask::renderOpenGL.glBindTexture failed, glGetError: %d\n",
               [this] { s_gles.glBindTexture(GL_TEXTURE_2D, m_nTexture); });
    float fAlpha = alpha();
    profiledGL(L"ChWindowTask::renderOpenGL.glColor4f", L"ChWindowTask::renderOpenGL.glColor4f failed, glGetError: %d\n",
               [fAlpha] { s_gles.glColor4f(1.0f, 1.0f, 1.0f, fAlpha); });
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
}

// The destructor's OpenGL ES part.
void ChWindowTask::destroyOpenGL() {
    if (!s_pFrame->makeCurrent()) return;
    if (logOn()) trace(L"0x%08X: deleteTextures, %d\n", HandleToULong(this), static_cast<int>(m_nTexture));
    s_gles.glDeleteTextures(1, &m_nTexture);
    GetProcessMemoryUsage(0);
    checkGL(L"~ChWindowTask:glDeleteTextures failed, glGetError: %d\n");
    s_pFrame->clearCurrent();
}
