// Drawing helpers shared by the setting items: the common item frame (white with a dashed grey
// separator), measured and drawn texts, the text column of title and description that most items
// show left of their control, and the partial copy of a changed part to the screen.
#pragma once

#include <string>

#include "config_app/Widget.h"

// Fills r of hdc white.
void fillWhite(HDC hdc, const RECT& r);
// White fill and the dashed grey separator on the widget's last row.
void paintItemFrame(ChWidget& widget);
// Draws text in hdc with the font, colour and DrawText flags given; transparent background.
void drawItemText(HDC hdc, HFONT hFont, const std::wstring& sText, RECT rc, UINT nFlags, COLORREF color);
// Shrinks rc to the text as DrawText measures it (DT_CALCRECT with nFlags).
RECT measureItemText(HFONT hFont, const std::wstring& sText, RECT rc, UINT nFlags);
// Width of a single-line text in the font.
int textWidthOf(HFONT hFont, const std::wstring& sText);

// The title and description boxes of an item whose control starts right of nRight, and the item
// height they give.
struct ChTextColumn {
    RECT rcTitle{};
    RECT rcDescription{};
    int nHeight = 0;
};
ChTextColumn measureTextColumn(const std::wstring& sTitle, const std::wstring& sDescription, int nRight);
void drawTextColumn(HDC hdc, const ChTextColumn& column, const std::wstring& sTitle, const std::wstring& sDescription);

// Copies rcPart (widget coordinates) of the widget's bitmap to the widget drawn at (x, y) of hdc,
// clipped to the page's list area, and adds what was copied to rcDirty.
void copyPartToScreen(const ChWidget& widget, HDC hdc, int x, int y, const RECT& rcPart, RECT& rcDirty);

// A rectangle of the given size at (x, y).
inline RECT rectAt(int x, int y, int nWidth, int nHeight) { return RECT{x, y, x + nWidth, y + nHeight}; }
inline bool rectContains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline RECT inflated(const RECT& r, int dx, int dy) { return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }
