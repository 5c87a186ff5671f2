// The GDI back end: creation of its three DCs, one frame, and the teardown.
#include "render/GdiBackEnd.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/GdiPicture.h"
#include "render/GlesMath.h"
#include "settings/Config.h"

namespace {

const wchar_t* const kGdiOffscreenTexts[6] = {
    L"ChMainFrame::createGDI.Can't create offscreen DC, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen DC created\n",
    L"ChMainFrame::createGDI.Can't create offscreen bitmap, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen bitmap created\n",
    L"ChMainFrame::createGDI.Offscreen Select object failed, GetLastError: %d\n",
    L"ChMainFrame::createGDI.Offscreen SelectObject\n",
};

}  // namespace

bool ChGdiBackEnd::createGDI(HWND hWnd) {
    trace(L"Creating GDI\n");
    if (!createWindowDC(hWnd, L"ChMainFrame::createGDI.GetDC failed, GetLastError: %d\n", L"ChMainFrame::createGDI.Main DC got\n"))
        return false;
    m_mem.createDC();
    // At 16 bits the target is a DIB section in the bitmap's own R5G6B5, whose pixels the change
    // tracking can read; other depths keep a device-dependent bitmap.
    bool bCreated = s_pSettings->m_nBitsPerPixel == 16 ? m_mem.createTexelDib(s_nScreenWidth, s_nScreenHeight)
                                                       : m_mem.createBitmap(s_nScreenWidth, s_nScreenHeight, s_pSettings->m_nBitsPerPixel);
    if (!bCreated) {
        trace(L"ChMainFrame::createGDI.Create mem bitmap failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    if (!m_mem.select()) {
        trace(L"ChMainFrame::createGDI.SelectObject failed, GetLastError: %d\n", GetLastError());
        return false;
    }
    return createOffscreen(kGdiOffscreenTexts);
}

void ChGdiBackEnd::renderGDI(ChFrameContent& content) {
    content.drawWheel();
    present(content);
}

void ChGdiBackEnd::destroyGDI() {
    trace(L"Destroying GDI\n");
    m_mem.reset();
    releaseOffscreen();
    trace(L"GDI destroyed\n");
}

ChCaptureChanges::Change ChGdiBackEnd::captureChange(unsigned nPictureVersion) {
    const auto* pBits = static_cast<const uint8_t*>(m_mem.bits());
    if (!pBits) return ChCaptureChanges::Change{0, 0, s_nScreenHeight};
    // The DIB is bottom-up: the picture's top row is the last in memory.
    long nStride = static_cast<long>(gles::dibRowStride(s_nScreenWidth)) * 2;
    const uint8_t* pTop = pBits + static_cast<long>(s_nScreenHeight - 1) * nStride;
    return m_changes.update(nPictureVersion, pTop, s_nScreenWidth * 2, s_nScreenHeight, -nStride);
}

std::unique_ptr<ChTaskPicture> ChGdiBackEnd::createPicture() { return std::make_unique<ChGdiPicture>(*this); }
