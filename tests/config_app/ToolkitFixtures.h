// Simple widgets and stand-ins for the settings program's tests: a solid block, a section header,
// an item holding a text field, an input panel that records what it was asked, a clock the test
// sets, and a 32-bit DIB section to draw into and read back. The real items come with the
// setting items; these exercise the toolkit, the text field and the page on their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config_app/Clock.h"
#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/Image.h"
#include "config_app/ImageButton.h"
#include "config_app/InputPanel.h"
#include "config_app/TextField.h"
#include "config_app/Widget.h"
#include "config_app/WindowServices.h"

namespace taskreel::test {

// ---- Clock ------------------------------------------------------------------------------------
struct FakeClock {
    static inline double s_dSeconds = 100.0;
    static inline DWORD s_dwTicks = 100000;
    static double seconds() { return s_dSeconds; }
    static DWORD ticks() { return s_dwTicks; }
    static void install() { setClockSources(seconds, ticks); }
    static void uninstall() { setClockSources(nullptr, nullptr); }
};

// ---- Screen set-up --------------------------------------------------------------------------------
// Fills the geometry record for a screen of that size with a bottom bar, as start-up does.
inline bool setScreen(int nWidth, int nHeight, int nBottomBar) {
    s_geometry.m_nScreenWidth = nWidth;
    s_geometry.m_nScreenHeight = nHeight;
    s_geometry.m_nBitsPerPixel = 16;
    s_geometry.m_nBottomBarHeight = nBottomBar;
    return s_geometry.chooseMetrics();
}

// ---- Pixels -----------------------------------------------------------------------------------------
// A top-down 32-bit DIB section selected into a memory DC.
class Canvas {
public:
    Canvas(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), nWidth, -nHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_pPixels = static_cast<uint32_t*>(pBits);
        m_hOld = SelectObject(m_hDC, m_hBitmap);
    }
    ~Canvas() {
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // 0x00RRGGBB
    uint32_t at(int x, int y) const { return m_pPixels[y * m_nWidth + x] & 0xFFFFFF; }
    void fill(uint32_t rgb) {
        for (int i = 0; i < m_nWidth * m_nHeight; ++i) m_pPixels[i] = rgb;
    }
    HDC dc() const { return m_hDC; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    const uint32_t* pixels() const { return m_pPixels; }

private:
    int m_nWidth, m_nHeight;
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    uint32_t* m_pPixels;
};

// Colours that survive the 16-bit bitmaps exactly (their channels use only the top 5 or 6 bits,
// and each channel is 0 or full), so a read-back compares equal.
inline COLORREF blockColor(int nIndex) {
    static const COLORREF kColors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                                       RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 0)};
    return kColors[nIndex % 7];
}
inline uint32_t rgbOf(COLORREF color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// ---- Widgets ------------------------------------------------------------------------------------
struct StylusEvent {
    int nKind, x, y;
    bool operator==(const StylusEvent& other) const {
        return nKind == other.nKind && x == other.x && y == other.y;
    }
};

// A solid block of one colour that records the stylus events it gets and consumes them or not.
class BlockWidget : public ChWidget {
public:
    BlockWidget(int nHeight, COLORREF color, bool bConsumes = false) : m_color(color), m_bConsumes(bConsumes) {
        m_nHeight = nHeight;
    }
    void paint() override {
        HBRUSH hBrush = CreateSolidBrush(m_color);
        const RECT rc{0, 0, s_geometry.m_nScreenWidth, m_nHeight};
        FillRect(m_hDC, &rc, hBrush);
        DeleteObject(hBrush);
    }
    int onStylus(int nKind, int x, int y) override {
        m_events.push_back({nKind, x, y});
        return m_bConsumes ? 0 : 1;
    }
    // Re-reading a setting may change an item's height (a list that gained a row).
    void reload() override {
        ++m_nReloads;
        if (m_nReloadHeight > 0) m_nHeight = m_nReloadHeight;
    }
    void onChar(wchar_t ch, int /*nRepeat*/) override { m_sChars += ch; }
    COLORREF m_color;
    bool m_bConsumes;
    std::vector<StylusEvent> m_events;
    int m_nReloads = 0;
    int m_nReloadHeight = 0;
    std::wstring m_sChars;
};

// A section header: a block marked as header with its section id and the two arrow buttons'
// ids reported straight to the page when tapped (the real header comes with the setting items).
class HeaderWidget : public BlockWidget {
public:
    HeaderWidget(int nHeight, int nSectionId) : BlockWidget(nHeight, RGB(0, 0, 0)) {
        m_bIsHeader = true;
        m_nSectionId = nSectionId;
    }
};

// An item holding one text field at (m_nFieldX, m_nFieldY), the way the number item holds its
// field: the field is drawn into the item's bitmap and only its rectangle is copied on update.
class FieldWidget : public ChWidget, public ChTextChangedListener {
public:
    FieldWidget(int nHeight, int nAlignment, int nImageId) {
        m_nHeight = nHeight;
        m_pField = std::make_unique<ChTextField>(nAlignment, nImageId, s_fonts.m_hField,
                                                 s_geometry.m_metrics.m_nFieldFontHeight);
        m_pField->m_pOwner = this;
        m_pField->m_pChangedListener = this;
        m_nFieldX = s_geometry.m_nScreenWidth - m_pField->width() - s_geometry.m_metrics.m_nFieldRightMargin;
        m_nFieldY = (nHeight - m_pField->height()) / 2;
    }
    void paint() override {
        const RECT rc{0, 0, s_geometry.m_nScreenWidth, m_nHeight};
        FillRect(m_hDC, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        m_pField->drawAt(m_hDC, m_nFieldX, m_nFieldY);
    }
    bool isDirty() override { return m_pField->isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override {
        if (!m_pField->isDirty()) return;
        m_pField->drawAt(m_hDC, m_nFieldX, m_nFieldY);
        RECT rc{x + m_nFieldX, y + m_nFieldY, x + m_nFieldX + m_pField->width(), y + m_nFieldY + m_pField->height()};
        POINT offset{};
        if (clipToListArea(rc, offset)) {
            BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hDC, m_nFieldX + offset.x,
                   m_nFieldY + offset.y, SRCCOPY);
            unionRect(rcDirty, rc);
        }
    }
    int onStylus(int nKind, int x, int y) override {
        const int nResult = m_pField->onStylus(nKind, x - m_nFieldX, y - m_nFieldY);
        if (m_pField->holdingChanged(true)) captureStylus(this);
        if (m_pField->holdingChanged(false)) releaseStylus();
        return nResult;
    }
    void onTextChanged(ChTextField* /*pField*/) override { ++m_nChanges; }

    std::unique_ptr<ChTextField> m_pField;
    int m_nFieldX = 0;
    int m_nFieldY = 0;
    int m_nChanges = 0;
};

// ---- Input panel -----------------------------------------------------------------------------------
class RecordingInputPanel : public ChInputPanel {
public:
    void setInputPanelVisible(bool bShow) override {
        m_abCalls.push_back(bShow);
        m_bShown = bShow;
    }
    int inputPanelTop() const override { return m_nTop; }
    std::vector<bool> m_abCalls;
    bool m_bShown = false;
    int m_nTop = 0;
};

}  // namespace taskreel::test
