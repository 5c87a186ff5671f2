// ChMemoryDC: the steps of building a memory DC with its bitmap, and their release.
#include "render/MemoryDC.h"

#include <utility>

#include "device/kernel.h"

#include "diagnostics/Log.h"

// The source is left with null handles, so its destructor releases nothing and each handle keeps a
// single owner.
ChMemoryDC::ChMemoryDC(ChMemoryDC&& other) noexcept
    : m_hDC(std::exchange(other.m_hDC, nullptr)), m_hBitmap(std::exchange(other.m_hBitmap, nullptr)),
      m_hOldBitmap(std::exchange(other.m_hOldBitmap, nullptr)), m_pBits(std::exchange(other.m_pBits, nullptr)) {}

ChMemoryDC& ChMemoryDC::operator=(ChMemoryDC&& other) noexcept {
    // Without this test, a self-assignment would release the very handles it is about to take.
    if (this != &other) {
        reset();
        m_hDC = std::exchange(other.m_hDC, nullptr);
        m_hBitmap = std::exchange(other.m_hBitmap, nullptr);
        m_hOldBitmap = std::exchange(other.m_hOldBitmap, nullptr);
        m_pBits = std::exchange(other.m_pBits, nullptr);
    }
    return *this;
}

bool ChMemoryDC::createDC() {
    m_hDC = CreateCompatibleDC(nullptr);
    return m_hDC != nullptr;
}

bool ChMemoryDC::createBitmap(int nWidth, int nHeight, int nBitsPerPixel) {
    m_hBitmap = CreateBitmap(nWidth, nHeight, 1, static_cast<UINT>(nBitsPerPixel), nullptr);
    return m_hBitmap != nullptr;
}

bool ChMemoryDC::createDib(int nWidth, int nHeight) { return createDib16(nWidth, nHeight, false); }

bool ChMemoryDC::createTexelDib(int nWidth, int nHeight) { return createDib16(nWidth, nHeight, true); }

// A 16-bit DIB section with positive height (stored bottom-up): X1R5G5B5 (BI_RGB), or R5G6B5
// through BI_BITFIELDS with its three colour masks right after the header.
bool ChMemoryDC::createDib16(int nWidth, int nHeight, bool bR5G6B5) {
    // BITMAPINFO has room for one colour entry only, so this layout adds space for the three masks
    // BI_BITFIELDS reads.
    struct {
        BITMAPINFOHEADER header;
        DWORD adwMasks[3];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = nWidth;
    info.header.biHeight = nHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = bR5G6B5 ? BI_BITFIELDS : BI_RGB;
    if (bR5G6B5) {
        info.adwMasks[0] = 0xF800;
        info.adwMasks[1] = 0x07E0;
        info.adwMasks[2] = 0x001F;
    }
    // The pixel memory belongs to the bitmap: m_pBits is valid only until reset() deletes it.
    m_hBitmap = CreateDIBSection(m_hDC, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &m_pBits, nullptr, 0);
    if (!m_hBitmap) m_pBits = nullptr;
    return m_hBitmap != nullptr;
}

bool ChMemoryDC::select() {
    // The replaced bitmap doubles as the mark that selection succeeded, which selected() and
    // reset() rely on. Select once per bitmap: a second call would get our own bitmap back and
    // lose the original.
    m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
    return m_hOldBitmap != nullptr;
}

// Each handle is tested first, so this works after a build that stopped at any step, and a second
// call does nothing. Without texts the steps still run, but failures go unlogged.
void ChMemoryDC::reset(const ReleaseTexts* pTexts) {
    // The old bitmap goes back first because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (m_hOldBitmap && !SelectObject(m_hDC, m_hOldBitmap) && pTexts) trace(pTexts->szSelectFailed, GetLastError());
    if (m_hBitmap && !DeleteObject(m_hBitmap) && pTexts) trace(pTexts->szDeleteBitmapFailed, GetLastError());
    if (m_hDC && !DeleteDC(m_hDC) && pTexts) trace(pTexts->szDeleteDcFailed, GetLastError());
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
}
