// The base of the three pickers (windows, processes, images): a full-height dialog with only a
// cancel button over a list of entries that scrolls within bounds. The list is dragged with the
// stylus, flung by a fast release, and springs back (a bounce) when pulled past an end. A tap
// (a stroke that moves less than 10 pixels) on an entry picks it: the owner hears the dialog's
// id and reads the selected entry while it is told.
#pragma once

#include "config_app/DialogScreen.h"

class ChPickerScreen : public ChDialogScreen {
public:
    ChPickerScreen(const std::wstring& sTitle, int nCancelId) : ChDialogScreen(sTitle, -1, nCancelId) {}
    ~ChPickerScreen() override;

    void open(HDC hBackground) override;
    void onStylus(int nKind, int x, int y) override;
    void onTimer() override;
    // The cancel button: the owner hears the dialog's id with nothing selected.
    void onNotify(int nId) override;
    // Ends every animation; the window calls it when the dialog stops being current.
    void deactivate() override;

    // How many entries there are; the entry under a point of the screen (-1 for none).
    virtual int entryCount() const = 0;
    virtual int entryAt(int x, int y) const = 0;
    // The height of the whole list in pixels.
    virtual int listHeight() const = 0;

    int scroll() const { return m_nScroll; }
    int selected() const { return m_nSelected; }
    bool isFlinging() const { return m_bFlinging; }
    bool isBouncing() const { return m_bBouncing; }

protected:
    // The highlighted entry changed: redraw its face.
    virtual void highlight(int nEntry, bool bOn) = 0;
    // The bounce's target for the current scroll, or the scroll itself when it is within bounds.
    int boundedScroll() const;
    void setSelection(int nEntry);
    void finishPick();
    int m_nScroll = 0;
    int m_nSelected = -1;

private:
    void startBounce();
    void stopAnimations();
    void tickFling();
    void tickBounce();

    bool m_bDragging = false;
    int m_nLastY = 0;
    int m_nTotalMove = 0;
    int m_nDragDistance = 0;
    int m_nDragTime = 0;
    DWORD m_dwLastTick = 0;
    double m_dPower = 0.0;
    double m_dSpeed = 0.0;
    bool m_bFlinging = false;
    bool m_bFlingStarted = false;
    double m_dPrevTick = 0.0;
    bool m_bBouncing = false;
    bool m_bBounceStarted = false;
    double m_dBounceStart = 0.0;
    int m_nBounceTarget = 0;
};
