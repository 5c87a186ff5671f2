// The single-line editor inside the number, colour, image-file and add-row items.
//
// A text field is not a widget: its owning item draws it into the item's bitmap (drawAt), passes
// it stylus events in field coordinates, and hears about every edit through a changed listener.
// At most one field has the focus; it shows a blinking XOR caret, receives the characters and
// keys, and keeps the input panel open. Caret placement by stylus, selection by dragging with
// automatic horizontal scrolling past the edges, character filters and a length limit live here.
//
// Character positions are measured once per edit (prefix widths), so hit testing and drawing
// never measure text.
#pragma once

#include <string>
#include <vector>

#include "config_app/Image.h"

class ChWidget;
class ChTextField;

// Told after every edit of a field's text.
class ChTextChangedListener {
public:
    virtual ~ChTextChangedListener() = default;
    virtual void onTextChanged(ChTextField* pField) = 0;
};

// Which characters a field accepts.
enum ChTextFilter { kFilterAny = 0, kFilterDecimal = 1, kFilterHex = 2 };
// Where the text sits when it is narrower than the box.
enum ChTextAlign { kAlignRight = 0, kAlignLeft = 1 };

class ChTextField {
public:
    // Loads the background image (its size is the field's size), prepares the field's own bitmap
    // with the background drawn once, and measures the empty text.
    ChTextField(int nAlignment, int nBackgroundImageId, HFONT hFont, int nFontHeight);
    ~ChTextField();
    ChTextField(const ChTextField&) = delete;
    ChTextField& operator=(const ChTextField&) = delete;

    // Replaces the text and puts the caret at its end, with no selection.
    void setText(const std::wstring& sText);
    const std::wstring& text() const { return m_sText; }

    void drawAt(HDC hdc, int x, int y);
    bool isDirty() const { return m_bDirty; }

    // Field coordinates; 0 when consumed, 1 when not.
    int onStylus(int nKind, int x, int y);
    void onChar(wchar_t ch, int nRepeat);
    void onKeyDown(int nKey);
    // Caret blink and automatic scrolling, on every animation tick while focused.
    void onTimer();
    bool holdingChanged(bool bState);

    // Takes the focus from the focused field, if another one has it, starts the caret blink and
    // opens the input panel.
    void focus();
    // Closes the input panel and ends the blink.
    void unfocus();
    bool isFocused() const { return m_bFocused; }
    // Unfocuses the focused field, if any, and forgets it.
    static void unfocusCurrent();
    static ChTextField* focused() { return s_pFocused; }
    // Every field that exists, in the order they were made.
    static const std::vector<ChTextField*>& all() { return s_apAll; }

    // The caret position nearest to x (pixels from the text's start); ties go right.
    int indexAt(int x) const;
    // Width of the first n characters.
    int widthOf(int nChars) const { return m_anWidths[static_cast<size_t>(nChars)]; }
    int textWidth() const { return m_anWidths.back(); }

    int width() const { return m_background.m_nWidth; }
    int height() const { return m_background.m_nHeight; }

    ChWidget* m_pOwner = nullptr;
    // The widget whose bitmap the field is drawn into (m_rcLastDrawn is in its coordinates), when
    // that is not the owner: a list's add row, whose list owns the field.
    ChWidget* m_pDrawnIn = nullptr;
    ChTextChangedListener* m_pChangedListener = nullptr;
    ChImage m_background;
    bool m_bDirty = true;
    bool m_bHolding = false;
    bool m_bLastHolding = false;
    bool m_bFocused = false;
    std::wstring m_sText;
    int m_nAnchor = 0;
    int m_nEnd = 0;
    int m_nCaret = 0;
    RECT m_rcTextBox{};
    int m_nScroll = 0;
    bool m_bScrollingLeft = false;
    bool m_bScrollingRight = false;
    // The first tick of an automatic scroll only takes the time.
    bool m_bAutoScrollTimed = false;
    double m_dLastAutoScroll = 0.0;
    double m_dCaretBlinkTime = 0.0;
    bool m_bCaretVisible = true;
    RECT m_rcLastDrawn{};
    int m_nFilter = kFilterAny;
    // Below 1: unlimited.
    int m_nMaxLength = -1;
    int m_nAlignment;

private:
    void measure();
    void ensureCaretVisible();
    void restartBlink();
    // Replaces the characters between nFrom and nTo (in either order, clamped to the text) by
    // sInserted; anchor, end and caret all go behind the inserted text.
    void replace(int nFrom, int nTo, const std::wstring& sInserted);
    void notifyChanged();
    bool accepts(wchar_t ch) const;
    void setAutoScroll(bool bLeft, bool bRight);

    HFONT m_hFont;
    int m_nFontHeight;
    // Index to width: m_anWidths[i] is the width of the first i characters. The widths never
    // decrease, so a binary search gives the inverse (the width-to-index lookup).
    std::vector<int> m_anWidths{0};
    HPEN m_hCaretPen = nullptr;
    HBRUSH m_hSelectionBrush = nullptr;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevBitmap = nullptr;

    static ChTextField* s_pFocused;
    static std::vector<ChTextField*> s_apAll;
    // The measuring DC shared by all fields, made with the first and deleted with the last.
    static HDC s_hMeasureDC;
    static int s_nMeasureUsers;
};
