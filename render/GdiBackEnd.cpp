// The GDI back end: creation of its three DCs, one frame, and the teardown.
#include "render/GdiBackEnd.h"

#include "device/kernel.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/GdiPicture.h"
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
    if (!m_mem.createBitmap(s_nScreenWidth, s_nScreenHeight, s_pSettings->m_nBitsPerPixel)) {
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

std::unique_ptr<ChTaskPicture> ChGdiBackEnd::createPicture() { return std::make_unique<ChGdiPicture>(*this); }
