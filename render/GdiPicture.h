// A task's picture under the GDI back end: a bitmap at wheel scale (the screen's size for the
// back window), holding the placeholder until a capture replaces it, stretched onto the
// off-screen target opaque. The back window's picture is dimmed with Render/BackColor as it is
// made, GDI having no back-colour quad to draw over it.
#pragma once

#include "render/GdiBackEnd.h"
#include "render/MemoryDC.h"

// The rows [first, second) of a picture nPictureHeight high, stretched bilinearly from a source
// nSourceHeight high, that read any of the source rows [nTop, nBottom), with a row to spare on
// either side; within [0, nPictureHeight).
struct PictureRows {
    int nFirst;
    int nLast;
};
PictureRows picturedRows(int nTop, int nBottom, int nPictureHeight, int nSourceHeight);

class ChGdiPicture : public ChTaskPicture {
public:
    explicit ChGdiPicture(ChGdiBackEnd& backEnd) : m_backEnd(backEnd) {}
    ~ChGdiPicture() override;

    bool create(const TaskIdentity& task) override { return createGDI(task); }
    void draw(int nX, int nY, float fScale, float fAlpha) override;
    // The capture target into the picture, redrawing only the rows whose source changed since the
    // capture the picture was last made from (none when nothing did).
    void updateFromCapture() override;

private:
    bool createGDI(const TaskIdentity& task);
    // Copies a screen-sized DC into the picture, bilinearly.
    void updateFromDC(HDC hDC);
    // The picture's rows [nFirst, nLast) anew from the capture target, dimmed for the back window.
    void redrawRows(int nFirst, int nLast);
    void dimRows(int nFirst, int nLast);

    ChGdiBackEnd& m_backEnd;
    ChMemoryDC m_picture;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    bool m_bDimmed = false;  // the back window's picture, under Render/BackColor
    unsigned m_nCaptureVersion = 0;  // the capture content the picture was made from; 0: none
};
