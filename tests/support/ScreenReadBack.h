// The device's screen as the user sees it, read back once through the screen DC into 32-bit
// pixels, for tests that check what is shown where.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "device/gdi.h"
#include "device/user.h"
#include "support/DeviceSession.h"

namespace taskreel::test {

struct Pixel {
    int r, g, b;
    bool isBlack() const { return r == 0 && g == 0 && b == 0; }
    // At least half white: the background behind the wheel, a capture under the default tint.
    bool isLight() const { return r >= 110 && g >= 110 && b >= 110; }
    bool isNear(int red, int green, int blue, int tolerance = 4) const {
        return std::abs(r - red) <= tolerance && std::abs(g - green) <= tolerance && std::abs(b - blue) <= tolerance;
    }
};

class ScreenReadBack {
public:
    ScreenReadBack() : m_width(GetSystemMetrics(SM_CXSCREEN)), m_height(GetSystemMetrics(SM_CYSCREEN)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        HDC screen = GetDC(nullptr);
        m_read = screen && BitBlt(m_dc, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY) != FALSE;
        if (screen) ReleaseDC(nullptr, screen);
    }
    ~ScreenReadBack() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    ScreenReadBack(const ScreenReadBack&) = delete;
    ScreenReadBack& operator=(const ScreenReadBack&) = delete;

    bool read() const { return m_read && m_bits != nullptr; }
    Pixel at(int x, int y) const {
        const uint8_t* p = m_bits + (static_cast<size_t>(y) * m_width + x) * 4;
        return Pixel{p[2], p[1], p[0]};
    }

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    uint8_t* m_bits = nullptr;
    bool m_read = false;
};

// The whole screen, top row first; empty when it could not be read.
inline std::vector<Pixel> screenPixels() {
    std::vector<Pixel> pixels;
    ScreenReadBack screen;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (int y = 0; screen.read() && y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(screen.at(x, y));
    return pixels;
}

inline bool samePixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

// Waits until the screen has settled (several reads in a row show the same picture: an
// animation is over, and a still switcher draws no new frames) while `condition` holds; returns
// that picture, or nothing when it did not settle in time.
template <typename Condition>
std::vector<Pixel> settledScreen(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::vector<Pixel> last;
    int same = 0;
    waitUntil(
        [&] {
            if (!condition()) return false;
            std::vector<Pixel> now = screenPixels();
            same = samePixels(now, last) ? same + 1 : 0;
            last = std::move(now);
            return same >= 3;
        },
        timeout, std::chrono::milliseconds(150));
    return same >= 3 ? last : std::vector<Pixel>{};
}

}  // namespace taskreel::test
