// A push button with two faces: the normal image, and the pressed image shown from the stylus
// going down on it until the stylus goes up anywhere. It reports the press and, when the stylus
// is released on it, the notification to its listener.
#pragma once

#include "config_app/Image.h"
#include "config_app/Listener.h"

class ChImageButton {
public:
    // Loads both images from their resource ids; either may fail and then draws nothing.
    ChImageButton(int nId, int nNormalImageId, int nPressedImageId, ChListener* pListener);
    virtual ~ChImageButton() = default;

    virtual bool isDirty() { return m_bDirty; }
    // Draws the current face at (x, y) when dirty, and clears dirty.
    virtual void draw(HDC hdc, int x, int y);

    // Button coordinates; 0 when consumed, 1 when not.
    int onStylus(int nKind, int x, int y);
    // True when holding equals bState and differs from what was last reported: owners call it
    // with true and false after each event they forward, to capture and release the stylus.
    bool holdingChanged(bool bState);

    int width() const { return m_pressed.m_nWidth; }
    int height() const { return m_pressed.m_nHeight; }

    ChListener* m_pListener;
    bool m_bPressed = false;
    bool m_bHolding = false;
    bool m_bDirty = true;
    bool m_bLastHolding = false;
    ChImage m_normal;
    ChImage m_pressed;
    int m_nId;

private:
    // The hit box is closed: a release on the last column or row still counts.
    bool inside(int x, int y) const;
};
