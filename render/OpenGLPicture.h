// A task's picture under the OpenGL ES back end: a texture name that every screenshot replaces,
// uploaded from a bottom-up 16-bit DIB as R5G6B5 texels, and drawn as a quad in normalised device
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

    // The picture from a bottom-up 16-bit image of the screenshot size: into the current texture
    // (the caller holds the context), or into a fresh texture name (bracketed here).
    bool updateGLFromMemory(const WORD* pPixels);
    bool recreateGLFromMemory(const WORD* pPixels);

private:
    bool createOpenGL(const TaskIdentity& task);
    void updateGLTexture(HWND hWnd);
    void moveWindowGL(int nX, int nY, float fScale);
    void renderOpenGL(float fAlpha);
    void destroyOpenGL();

    ChOpenGLBackEnd& m_backEnd;
    const void* m_pTask = nullptr;  // named in the log lines
    ChCtring m_sWindowName;
    ChCtring m_sExeName;
    GLuint m_nTexture = 0;
    GLfloat m_afVertices[16] = {};
    GLfloat m_afTexCoords[8] = {};
};
