// The base of every item and row of the settings page.
//
// A widget draws its whole face once into a memory bitmap of its own (screen width by its
// height, created by prepare, which calls paint). The page then only copies that bitmap to the
// window's offscreen bitmap: all of it (blit) when the page moved, or only the parts that
// changed (update) after an event. Stylus events arrive in widget coordinates.
#pragma once

#include "device/gdi.h"

// Stylus event kinds, numbered as every screen, widget, button and field receives them.
enum ChStylusKind { kStylusDown = 0, kStylusUp = 1, kStylusMove = 2 };

class ChWidget {
public:
    ChWidget() = default;
    ChWidget(const ChWidget&) = delete;
    ChWidget& operator=(const ChWidget&) = delete;
    virtual ~ChWidget();

    virtual bool isDirty() { return m_bDirty; }
    // Draws the whole widget into its memory DC.
    virtual void paint() = 0;
    // Creates the memory DC and bitmap and paints into them.
    virtual void prepare();
    // Gives the memory DC and bitmap back; prepare makes and paints them again.
    void releaseBitmap();
    // Copies the whole widget to (x, y) of hdc, clipped to the screen.
    virtual void blit(HDC hdc, int x, int y);
    // Items re-read their setting here.
    virtual void reload() {}
    // Items copy only what changed to (x, y) of hdc and add it to rcDirty.
    virtual void update(HDC /*hdc*/, int /*x*/, int /*y*/, RECT& /*rcDirty*/) {}
    virtual void onChar(wchar_t /*ch*/, int /*nRepeat*/) {}
    virtual void onKeyDown(int /*nKey*/) {}
    // Returns 0 when the event was consumed, non-zero when not.
    virtual int onStylus(int nKind, int x, int y) = 0;

    int m_nHeight = 0;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevBitmap = nullptr;
    bool m_bDirty = false;
    // Only section headers are headers; they carry the section id the page navigates by.
    bool m_bIsHeader = false;
    int m_nSectionId = 0;
    // Vertical position within the container, assigned by layout.
    int m_nTop = 0;
};

// A memory bitmap at the program's colour depth, as every widget, field and screen uses.
HBITMAP createScreenBitmap(HDC hdc, int nWidth, int nHeight);
