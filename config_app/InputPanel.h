// The input panel (on-screen keyboard) as the text fields and the settings page need it. The
// settings page's button bar owns the panel and implements this interface; a focused text field
// opens it, losing the focus closes it, and the page keeps the focused field above its top.
#pragma once

class ChInputPanel {
public:
    virtual ~ChInputPanel() = default;
    virtual void setInputPanelVisible(bool bShow) = 0;
    // The top of the panel's placed rectangle (directly above the button bar), screen pixels.
    virtual int inputPanelTop() const = 0;
};

// The panel of the program, or null while there is none (then showing and hiding do nothing).
extern ChInputPanel* s_pInputPanel;
