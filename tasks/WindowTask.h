// One task of the switcher: a top-level window of another application and the picture the wheel
// shows for it, in the form of the pass's back end.
#pragma once

#include <map>
#include <utility>

#include "device/gdi.h"
#include "device/gles.h"
#include "settings/Config.h"

struct CloneEntry {
    int count = 0;
    bool shown = false;
};
typedef std::map<ChCtring, CloneEntry> CloneRegistry;
typedef std::map<std::pair<ChCtring, ChCtring>, CloneEntry> ClonePairRegistry;

class ChWindowTask {
public:
    ChWindowTask();
    ~ChWindowTask();
    ChWindowTask(const ChWindowTask&) = delete;
    ChWindowTask& operator=(const ChWindowTask&) = delete;

    // Fills the names and the back end's picture; a task whose create fails is destroyed.
    bool create(HWND hWnd);

    void moveWindow(int nY, float fScale);
    bool visible() const;
    // The spring-back step, then the back end's drawing when the task is visible.
    void draw();
    // Screenshots: a screen-sized DC into the GDI picture, and a fresh screenshot of the whole
    // screen for the 3D back ends (the GDI back ends take theirs only when the switcher is invoked).
    void updateFromDC(HDC hDC);
    void updateTexture(HWND hWnd);
    bool isPastRemoveLine() const;
    bool isOffScreen() const;
    float alpha() const;
    // OpenGL ES pictures (tasks/WindowTaskGL.cpp) from a bottom-up 16-bit image of the screenshot size.
    bool updateGLFromMemory(const WORD* pPixels);
    bool recreateGLFromMemory(const WORD* pPixels);

    GLuint m_nTexture;
    GLfloat m_afVertices[16];
    GLfloat m_afTexCoords[8];

    HDC m_hDC;
    HBITMAP m_hBitmap;
    HBITMAP m_hOldBitmap;
    int m_nBitmapWidth;
    int m_nBitmapHeight;
    HWND m_hWnd;
    int m_nX;
    int m_nY;
    float m_fScale;
    bool m_bReturning;
    wchar_t* m_szExePath;
    OnRemoveType m_eOnRemove;
    ChCtring m_sExeName;
    ChCtring m_sWindowName;
    ChCtring m_sMemoryKB;
    HICON m_hIcon;
    int m_nIconWidth;
    int m_nIconHeight;
    CloneRegistry::iterator m_itWindowName;
    CloneRegistry::iterator m_itProcessName;
    ClonePairRegistry::iterator m_itWindowProcessName;
    bool m_bRegistered;

private:
    bool createGDI(HWND hWnd);
    bool createRealtime(HWND hWnd);
    void drawInfo(HWND hWnd, HDC hDC, int nWidth, int nHeight);
    void renderGDI();
    void renderRealtime();
    bool createOpenGL(HWND hWnd);
    void updateGLTexture(HWND hWnd);
    void moveWindowGL();
    void renderOpenGL();
    void destroyOpenGL();
};

// The memory in use by a window's process, in kilobytes.
DWORD windowProcessMemoryKB(HWND hWnd);

// The label of a window's picture, "name\nexecutable\nN KB", across the top of a screenshot of
// `nWidth`: a dark grey band reaching `nMarginBelow` pixels below the text, the text in white.
void drawInfoBand(HDC hDC, HWND hWnd, const ChCtring& sWindowName, const ChCtring& sExeName, int nWidth, int nMarginBelow);
