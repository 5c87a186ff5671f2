// Small bitmaps for the raster tests: a memory DC with a DIB section of a chosen format whose
// pixels the test reads and writes as stored values, so an expected buffer can be written down
// by hand. R5G6B5 is a BI_BITFIELDS DIB section, which stores exactly what a 16-bit
// device-dependent bitmap stores.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/gdi.h"

namespace raster_test {

enum class Format { R5G6B5, X1R5G5B5, B8G8R8, X8R8G8B8 };

inline const char* nameOf(Format f) {
    switch (f) {
    case Format::R5G6B5: return "R5G6B5";
    case Format::X1R5G5B5: return "X1R5G5B5";
    case Format::B8G8R8: return "B8G8R8";
    default: return "X8R8G8B8";
    }
}
inline int bitsOf(Format f) {
    return f == Format::B8G8R8 ? 24 : f == Format::X8R8G8B8 ? 32 : 16;
}
// The bits that carry colour: the unused bit and byte are not compared.
inline uint32_t colourMaskOf(Format f) {
    return f == Format::R5G6B5 ? 0xFFFF : f == Format::X1R5G5B5 ? 0x7FFF : 0xFFFFFF;
}

class TestBitmap {
public:
    TestBitmap(Format format, int width, int height, bool bottomUp = true)
        : m_format(format), m_width(width), m_height(height), m_bottomUp(bottomUp) {
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = bottomUp ? height : -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bitsOf(format));
        info.header.biCompression = BI_RGB;
        if (format == Format::R5G6B5) {
            info.header.biCompression = BI_BITFIELDS;
            info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
        }
        m_dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint8_t*>(bits);
        m_stride = ((width * bitsOf(format) + 31) / 32) * 4;
        if (m_bitmap != nullptr) m_old = SelectObject(m_dc, m_bitmap);
    }
    ~TestBitmap() {
        if (m_old != nullptr) SelectObject(m_dc, m_old);
        if (m_bitmap != nullptr) DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;

    bool valid() const { return m_dc != nullptr && m_bitmap != nullptr && m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    uint8_t* bits() const { return m_bits; }
    int stride() const { return m_stride; }
    Format format() const { return m_format; }

    uint8_t* at(int x, int y) const {
        const int row = m_bottomUp ? m_height - 1 - y : y;
        return m_bits + static_cast<ptrdiff_t>(row) * m_stride + x * (bitsOf(m_format) / 8);
    }
    uint32_t get(int x, int y) const {
        uint32_t value = 0;
        std::memcpy(&value, at(x, y), static_cast<size_t>(bitsOf(m_format) / 8));
        return value;
    }
    void set(int x, int y, uint32_t value) const {
        std::memcpy(at(x, y), &value, static_cast<size_t>(bitsOf(m_format) / 8));
    }
    void fill(uint32_t value) const {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) set(x, y, value);
    }

private:
    Format m_format;
    int m_width;
    int m_height;
    bool m_bottomUp;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint8_t* m_bits = nullptr;
    int m_stride = 0;
};

// Compares every pixel with an expected buffer (rows top first) and reports each difference with
// the case, the position and both values in hex, as pixman's own fetch tests do.
inline ::testing::AssertionResult pixelsEqual(const std::string& name, const TestBitmap& bitmap, int width,
                                              const std::vector<uint32_t>& expected) {
    const uint32_t mask = colourMaskOf(bitmap.format());
    std::string failures;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        const uint32_t obtained = bitmap.get(x, y) & mask;
        if (obtained != (expected[i] & mask)) {
            char line[160];
            std::snprintf(line, sizeof line, "%s (%s) x=%d y=%d expected 0x%06X obtained 0x%06X\n", name.c_str(),
                          nameOf(bitmap.format()), x, y, expected[i] & mask, obtained);
            failures += line;
        }
    }
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures;
}

}  // namespace raster_test
