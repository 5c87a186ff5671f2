// A memory DC with one bitmap selected into it: the DC, the bitmap and the bitmap it replaced,
// released together in the only safe order (the old bitmap back in, the bitmap deleted, the DC
// deleted). The frame's drawing targets, the captures, the skins and the task pictures use it
// instead of keeping the three handles by hand.
//
// It is built in steps so that each step's failure can be reported with its own text:
// createDC, then createBitmap or createDib, then select. A step that fails leaves what was made so
// far to the destructor.
#pragma once

#include "device/gdi.h"

class ChMemoryDC {
public:
    ChMemoryDC() = default;
    ~ChMemoryDC() { reset(); }
    ChMemoryDC(ChMemoryDC&& other) noexcept;
    ChMemoryDC& operator=(ChMemoryDC&& other) noexcept;
    ChMemoryDC(const ChMemoryDC&) = delete;
    ChMemoryDC& operator=(const ChMemoryDC&) = delete;

    // A DC compatible with the screen. False (with the last error) on failure.
    bool createDC();
    // A device-dependent bitmap of that size and depth; not selected yet.
    bool createBitmap(int nWidth, int nHeight, int nBitsPerPixel);
    // A 16-bit bottom-up X1R5G5B5 DIB section of that size; its pixels are bits().
    bool createDib(int nWidth, int nHeight);
    // A 16-bit bottom-up DIB section in R5G6B5, the form of the OpenGL ES textures (and of a
    // 16-bit display), so a capture lands in it by plain row copies and is uploaded as it is.
    bool createTexelDib(int nWidth, int nHeight);
    // Selects the bitmap into the DC, keeping the bitmap it replaces.
    bool select();

    // All steps at once: DC, bitmap of that depth, selected. False when any step failed.
    bool create(int nWidth, int nHeight, int nBitsPerPixel) { return createDC() && createBitmap(nWidth, nHeight, nBitsPerPixel) && select(); }
    bool createDibSelected(int nWidth, int nHeight) { return createDC() && createDib(nWidth, nHeight) && select(); }
    bool createTexelDibSelected(int nWidth, int nHeight) { return createDC() && createTexelDib(nWidth, nHeight) && select(); }

    // Releases everything in order. Each failed step is written to the log with its text, when
    // one is given: the texts take the last error as their one number.
    struct ReleaseTexts {
        const wchar_t* szSelectFailed;
        const wchar_t* szDeleteBitmapFailed;
        const wchar_t* szDeleteDcFailed;
    };
    void reset(const ReleaseTexts* pTexts = nullptr);

    HDC dc() const { return m_hDC; }
    HBITMAP bitmap() const { return m_hBitmap; }
    // The DIB section's pixels; null for a device-dependent bitmap.
    void* bits() const { return m_pBits; }
    bool selected() const { return m_hOldBitmap != nullptr; }

private:
    bool createDib16(int nWidth, int nHeight, bool bR5G6B5);
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    void* m_pBits = nullptr;
};
