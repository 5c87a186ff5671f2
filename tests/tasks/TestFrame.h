// The frame services of the task list's tests: the render back end the settings select, as the
// switcher picks it (not created: the tests draw no frames), and a record of what the task list
// asked of the frame, and a clock the test sets. With it the task list and the wheel run without
// the program's main frame, and every time the wheel reads is the test's.
#pragma once

#include <memory>
#include <vector>

#include "render/RenderBackEndFactory.h"
#include "tasks/FrameServices.h"

namespace taskreel::test {

class TestFrame : public ChFrameServices {
public:
    explicit TestFrame(RenderType eRender = RenderType::GDI) : m_pRenderer(createRenderBackEnd(eRender)) {}

    bool makeCurrent() override { return m_pRenderer->makeCurrent(); }
    void clearCurrent() override { m_pRenderer->clearCurrent(); }
    void onIdle(bool bActivate) override { m_bShown = bActivate; }
    void restoreOrientation() override { ++m_nOrientationRestores; }
    BOOL setVibrationLed(int, bool bOn) override {
        m_abVibration.push_back(bOn);
        return TRUE;
    }
    void startVibrationTimer() override { ++m_nTimerStarts; }
    HWND window() const override { return nullptr; }
    ChRenderBackEnd& renderer() override { return *m_pRenderer; }
    double seconds() const override { return m_dNow; }

    bool isActive() const { return m_bShown; }

    std::unique_ptr<ChRenderBackEnd> m_pRenderer;
    bool m_bShown = true;
    int m_nOrientationRestores = 0;
    int m_nTimerStarts = 0;
    std::vector<bool> m_abVibration;  // every switch of the motor, in order
    double m_dNow = 1000.0;           // the wheel's clock, set by the test
};

}  // namespace taskreel::test
