// The Realtime back end: every frame starts from a fill with Render/BackColor, every task is a
// labelled box drawn afresh; nothing is captured.
#pragma once

#include "render/OffscreenBackEnd.h"

class ChRealtimeBackEnd : public ChOffscreenBackEnd {
public:
    bool create(HWND hWnd) override { return createRealtime(hWnd); }
    void render(ChFrameContent& content) override { renderRealtime(content); }
    void destroy() override { destroyRealtime(); }
    bool takesCaptures() const override { return false; }
    std::unique_ptr<ChTaskPicture> createPicture() override;

private:
    bool createRealtime(HWND hWnd);
    void renderRealtime(ChFrameContent& content);
    void destroyRealtime();
};
