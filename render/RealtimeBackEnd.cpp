// The Realtime back end: creation, one frame over the back colour, and the teardown.
#include "render/RealtimeBackEnd.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/RealtimePicture.h"

namespace {

// Failure and success text in turn for three steps: the off-screen DC, its bitmap, and selecting
// the one into the other. The array goes to createOffscreen without labels, so the order is its
// only key, and each failure text takes one %d for GetLastError.
const wchar_t* const kRealtimeOffscreenTexts[6] = {
    L"ChMainFrame::createRealtime.Can't create offscreen DC, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen DC created\n",
    L"ChMainFrame::createRealtime.Can't create offscreen bitmap, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen bitmap created\n",
    L"ChMainFrame::createRealtime.Offscreen Select object failed, GetLastError: %d\n",
    L"ChMainFrame::createRealtime.Offscreen SelectObject\n",
};

}  // namespace

bool ChRealtimeBackEnd::createRealtime(HWND hWnd) {
    trace(L"Creating Realtime\n");
    // The && stops at a failed window DC, so the off-screen step is not tried without one.
    return createWindowDC(hWnd, L"ChMainFrame::createRealtime.GetDC failed, GetLastError: %d\n", L"ChMainFrame::createRealtime.Main DC got\n") &&
           createOffscreen(kRealtimeOffscreenTexts);
}

// The back colour's alpha byte is ignored: the fill is opaque.
void ChRealtimeBackEnd::renderRealtime(ChFrameContent& content) {
    // The fill comes first because the wheel draws over it; done later it would wipe the wheel
    // out.
    fillWithBackColour(targetDC(), RECT{0, 0, s_nScreenWidth, s_nScreenHeight});
    content.drawWheel();
    present(content);
}

void ChRealtimeBackEnd::destroyRealtime() {
    trace(L"Destroying Realtime\n");
    releaseOffscreen();
    trace(L"Realtime destroyed\n");
}

std::unique_ptr<ChTaskPicture> ChRealtimeBackEnd::createPicture() { return std::make_unique<ChRealtimePicture>(*this); }
