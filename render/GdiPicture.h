// A task's picture under the GDI back end: a bitmap at wheel scale (the screen's size for the
// back window), holding the placeholder until a capture replaces it, stretched onto the
// off-screen target opaque.
#pragma once

#include "render/MemoryDC.h"
#include "render/RenderBackEnd.h"

class ChGdiPicture : public ChTaskPicture {
public:
    explicit ChGdiPicture(const ChRenderBackEnd& backEnd) : m_backEnd(backEnd) {}
    ~ChGdiPicture() override;

    bool create(const TaskIdentity& task) override { return createGDI(task); }
    void draw(int nX, int nY, float fScale, float fAlpha) override;
    void updateFromCapture() override { updateFromDC(m_backEnd.captureDC()); }

    // Copies a screen-sized DC into the picture, bilinearly.
    void updateFromDC(HDC hDC);

private:
    bool createGDI(const TaskIdentity& task);

    const ChRenderBackEnd& m_backEnd;
    ChMemoryDC m_picture;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
};
