// The base of everything that fills the settings program's window: the settings page and the
// dialogs. The window shows exactly one screen at a time and forwards stylus, key, character and
// timer events to it. A screen is also a listener, so the buttons inside it can report to it.
#pragma once

#include "config_app/Listener.h"
#include "device/gdi.h"

class ChScreen : public ChListener {
public:
    ChScreen() = default;
    ChScreen(const ChScreen&) = delete;
    ChScreen& operator=(const ChScreen&) = delete;
    ~ChScreen() override = default;

    // Builds the contents; false on failure.
    virtual bool create() = 0;
    virtual void destroy() = 0;
    // Brings hdc (the window's offscreen bitmap) up to date and sets rcDirty to what changed.
    virtual void render(HDC hdc, RECT& rcDirty) = 0;
    // Stylus event in screen coordinates.
    virtual void onStylus(int nKind, int x, int y) = 0;
    virtual void onChar(wchar_t /*ch*/, int /*nRepeat*/) {}
    virtual void onKeyDown(int /*nKey*/) {}
    virtual void onTimer() {}
    // The screen is about to be covered or the window loses the foreground.
    virtual void deactivate() {}

    void onNotify(int /*nId*/) override {}

    // -1 until the window assigns one.
    int m_nId = -1;
    // Who hears about the screen's results (the window, for dialogs); may stay empty.
    ChListener* m_pOwner = nullptr;
};
