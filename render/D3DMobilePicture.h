// A task's picture under the Direct3D Mobile back end: an R5G6B5 texture that every screenshot
// overwrites in place (one CopyRects from an image surface), and a quad of four pre-transformed
// vertices in a vertex buffer, drawn through a 32-bit index buffer with the task's alpha in the
// vertex colour.
#pragma once

#include "device/d3dm.h"
#include "render/TaskPicture.h"

class ChD3DMobileBackEnd;

class ChD3DMobilePicture : public ChTaskPicture {
public:
    explicit ChD3DMobilePicture(ChD3DMobileBackEnd& backEnd) : m_backEnd(backEnd) {}
    ~ChD3DMobilePicture() override { destroyD3D(); }
    ChD3DMobilePicture(const ChD3DMobilePicture&) = delete;
    ChD3DMobilePicture& operator=(const ChD3DMobilePicture&) = delete;

    bool create(const TaskIdentity& task) override { return createD3D(task); }
    bool placesOnMove() const override { return true; }
    void place(int nX, int nY, float fScale, float fAlpha) override { moveWindowSingle(nX, nY, fScale, fAlpha); }
    void draw(int, int, float, float) override { renderSingle(); }
    void updateFromCapture() override;
    void updateTexture(HWND hWnd) override;

    // The image of a surface (the screenshot size, from its upper-left corner) into the texture.
    bool updateFromSurface(IDirect3DMobileSurface* pSurface);

private:
    bool createD3D(const TaskIdentity& task);
    bool createBuffers();
    bool createTexture();
    bool drawPlaceholder(const TaskIdentity& task);
    void copyScreen(HDC hSurfaceDC);
    void moveWindowSingle(int nX, int nY, float fScale, float fAlpha);
    void renderSingle();
    void destroyD3D();

    ChD3DMobileBackEnd& m_backEnd;
    ChCtring m_sWindowName;
    ChCtring m_sExeName;
    IDirect3DMobileTexture* m_pTexture = nullptr;
    IDirect3DMobileVertexBuffer* m_pVertexBuffer = nullptr;
    IDirect3DMobileIndexBuffer* m_pIndexBuffer = nullptr;
};
