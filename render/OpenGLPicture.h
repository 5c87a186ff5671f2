// A task's picture under the OpenGL ES back end: one texture for the picture's life, made from the
// placeholder (drawn into a bottom-up R5G6B5 DIB, the texels' own form), into which every
// screenshot, taken straight in R5G6B5 too, is uploaded as a sub-image; drawn as a quad in normalised device
// coordinates with the task's alpha.
#pragma once

#include "device/gles.h"
#include "render/TaskPicture.h"

class ChOpenGLBackEnd;

class ChOpenGLPicture : public ChTaskPicture {
public:
    explicit ChOpenGLPicture(ChOpenGLBackEnd& backEnd) : m_backEnd(backEnd) {}
    ~ChOpenGLPicture() override { destroyOpenGL(); }
    ChOpenGLPicture(const ChOpenGLPicture&) = delete;
    ChOpenGLPicture& operator=(const ChOpenGLPicture&) = delete;

    bool create(const TaskIdentity& task) override { return createOpenGL(task); }
    bool placesOnMove() const override { return true; }
    void place(int nX, int nY, float fScale, float) override { moveWindowGL(nX, nY, fScale); }
    void draw(int, int, float, float fAlpha) override { renderOpenGL(fAlpha); }
    void updateFromCapture() override;
    void updateTexture(HWND hWnd) override { updateGLTexture(hWnd); }

    // The picture from a bottom-up R5G6B5 image of the screenshot size, as a whole texture (the
    // caller holds the context).
    bool updateGLFromMemory(const WORD* pPixels);
    // A screenshot: a bottom-up R5G6B5 image of the screenshot size (ChMemoryDC::createTexelDib)
    // into the texture as it is (bracketed here).
    bool updateGLFromTexels(const WORD* pTexels);

private:
    bool createOpenGL(const TaskIdentity& task);
    void updateGLTexture(HWND hWnd);
    void moveWindowGL(int nX, int nY, float fScale);
    void renderOpenGL(float fAlpha);
    bool fallsTexelForPixel() const;
    void destroyOpenGL();
    bool specifyTexture(const WORD* pTexels);
    using PlaceTexels = void (*)(const uint16_t* pImage, int nImageWidth, int nImageHeight, uint16_t* pTexels, int nTextureWidth);
    bool specifyWholeTexture(const WORD* pImage, PlaceTexels placeInTexels);

    ChOpenGLBackEnd& m_backEnd;
    const void* m_pTask = nullptr;  // named in the log lines
    bool m_bBackWindow = false;     // the screen behind the wheel: the picture of a task without a window
    ChCtring m_sWindowName;
    ChCtring m_sExeName;
    GLuint m_nTexture = 0;
    bool m_bStorage = false;  // the texture has its TW x TH storage, so a sub-image can go into it
    GLfloat m_afVertices[16] = {};
    GLfloat m_afTexCoords[8] = {};
};
