// How buttons, lists and dialogs report to whoever owns them: a press when the stylus goes down
// on a control, a notification when the control's action happens (the release inside a button).
// The settings page, the list items, the dialogs and the window implement it.
#pragma once

class ChListener {
public:
    virtual ~ChListener() = default;
    // Every owner ignores presses; the operation exists so a control can report both moments.
    virtual void onPress(int /*nId*/) {}
    virtual void onNotify(int nId) = 0;
};
