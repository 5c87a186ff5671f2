// A task's picture under the Realtime back end: nothing is captured; the task's name, executable,
// memory and icon are kept, and every frame draws them as a grey box onto the off-screen target.
#pragma once

#include "render/RenderBackEnd.h"
#include "render/TaskPicture.h"

class ChRealtimePicture : public ChTaskPicture {
public:
    explicit ChRealtimePicture(const ChRenderBackEnd& backEnd) : m_backEnd(backEnd) {}
    ~ChRealtimePicture() override;
    ChRealtimePicture(const ChRealtimePicture&) = delete;
    ChRealtimePicture& operator=(const ChRealtimePicture&) = delete;

    bool create(const TaskIdentity& task) override { return createRealtime(task); }
    void draw(int nX, int nY, float fScale, float fAlpha) override { renderRealtime(nX, nY, fScale, fAlpha); }
    void updateFromCapture() override {}

private:
    bool createRealtime(const TaskIdentity& task);
    void renderRealtime(int nX, int nY, float fScale, float fAlpha);

    const ChRenderBackEnd& m_backEnd;
    // Window name, executable and memory in KB, one to a line.
    ChCtring m_sLabel;
    HICON m_hIcon = nullptr;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
};
