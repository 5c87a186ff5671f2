// A short message laid over the dimmed page with only an OK button: what the user must know when
// a command did not do what it says (Apply that could not save the settings file or keep the
// start-up shortcut in step). It changes nothing; OK ends it and the owner hears the dialog's id,
// after which the page is shown again exactly as the user left it.
#pragma once

#include <string>

#include "config_app/DialogScreen.h"

class ChMessageScreen : public ChDialogScreen {
public:
    static constexpr int kOkId = 200;

    ChMessageScreen();
    ~ChMessageScreen() override = default;

    // The text shown from the next opening on.
    void setMessage(const std::wstring& sMessage) { m_sMessage = sMessage; }
    const std::wstring& message() const { return m_sMessage; }
    // Centres a panel as tall as the message needs, then composes the face.
    void open(HDC hBackground) override;

protected:
    void paintFull(HDC hdc) override;

private:
    // Where the message goes across the panel; its height is what the text needs.
    RECT textBox() const;

    std::wstring m_sMessage;
    RECT m_rcText{};
};
