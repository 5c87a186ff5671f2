// The colour chooser ("Choose color"): a centred dialog with one slider per colour component
// (red, green, blue, alpha) and a preview of the colour over a checkerboard. OK stores the
// working colour into the bound setting; cancel leaves the setting as it was.
#pragma once

#include "config_app/DialogScreen.h"

class ChColorChooser : public ChDialogScreen {
public:
    static constexpr int kOkId = 200;
    static constexpr int kCancelId = 201;

    ChColorChooser();
    ~ChColorChooser() override;

    // The base part, then the rows, the preview and the content height.
    bool create() override;
    void destroy() override;
    void bind(unsigned int* pColor) { m_pBound = pColor; }
    // Takes the bound colour as the working colour, so the preview shows the setting as it is now.
    void open(HDC hBackground) override;
    void onStylus(int nKind, int x, int y) override;
    void onNotify(int nId) override;

    // Row r's knob rectangle for a component value (0..255).
    RECT knobRect(int nRow, int nValue) const;
    int component(int nRow) const;
    unsigned int workingColor() const { return m_dwWorking; }

    static const wchar_t* const kLabels[4];
    RECT m_arcTracks[4]{};
    RECT m_arcLabels[4]{};
    RECT m_rcPreview{};
    int m_nHeld = -1;

protected:
    void paintFull(HDC hdc) override;
    void paintChanged(HDC hdc, RECT& rcDirty) override;

private:
    void paintRow(HDC hdc, int nRow, bool bClear);
    void renderPreview();
    int knobLeftEnd(int nRow) const;
    int knobRightEnd(int nRow) const;

    unsigned int* m_pBound = nullptr;
    unsigned int m_dwWorking = 0;
    int m_nGrabOffset = 0;
    bool m_bMovedDown = false;
    ChImage m_track;
    ChImage m_knob;
    HDC m_hPreviewDC = nullptr;
    HBITMAP m_hPreviewBitmap = nullptr;
    HGDIOBJ m_hOldPreview = nullptr;
    unsigned char* m_pPreviewBits = nullptr;
};
