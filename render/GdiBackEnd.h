// The GDI back end: the window manager draws with GDI into the off-screen bitmap; a second
// bitmap of GDI/BPP depth receives the screen captures, which the task pictures copy at wheel
// scale. The captured background is dimmed with Render/BackColor inside the capture.
#pragma once

#include "render/CaptureChanges.h"
#include "render/MemoryDC.h"
#include "render/OffscreenBackEnd.h"

class ChGdiBackEnd : public ChOffscreenBackEnd {
public:
    bool create(HWND hWnd) override { return createGDI(hWnd); }
    void render(ChFrameContent& content) override { renderGDI(content); }
    void destroy() override { destroyGDI(); }
    HDC captureDC() const override { return m_mem.dc(); }
    std::unique_ptr<ChTaskPicture> createPicture() override;
    // What a picture made from capture content nPictureVersion must redraw of the capture target
    // now, and the version it is then made from (ChCaptureChanges). A target whose pixels cannot
    // be read (a GDI/BPP other than 16) always asks for all of it, under version 0.
    ChCaptureChanges::Change captureChange(unsigned nPictureVersion);

private:
    bool createGDI(HWND hWnd);
    void renderGDI(ChFrameContent& content);
    void destroyGDI();

    ChMemoryDC m_mem;  // the capture target
    ChCaptureChanges m_changes;
};
