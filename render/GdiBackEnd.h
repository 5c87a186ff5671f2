// The GDI back end: the window manager draws with GDI into the off-screen bitmap; a second
// bitmap of GDI/BPP depth receives the screen captures, which the task pictures copy at wheel
// scale. The captured background is dimmed with Render/BackColor inside the capture.
#pragma once

#include "render/MemoryDC.h"
#include "render/OffscreenBackEnd.h"

class ChGdiBackEnd : public ChOffscreenBackEnd {
public:
    bool create(HWND hWnd) override { return createGDI(hWnd); }
    void render(ChFrameContent& content) override { renderGDI(content); }
    void destroy() override { destroyGDI(); }
    HDC captureDC() const override { return m_mem.dc(); }
    bool tintsCapture() const override { return true; }
    std::unique_ptr<ChTaskPicture> createPicture() override;

private:
    bool createGDI(HWND hWnd);
    void renderGDI(ChFrameContent& content);
    void destroyGDI();

    ChMemoryDC m_mem;  // the capture target
};
