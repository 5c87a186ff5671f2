// The base of the settings program's dialogs: a screen laid over a snapshot of the settings
// page, with a dark title bar, a framed body, a cancel (cross) button and, where used, an OK
// (check mark) button. Full-height dialogs cover the page; centred ones (the colour chooser)
// leave it visible, dimmed, above and below. A dialog reports its end to its owner (the window)
// with its own id; the window then reads the result and returns to the page.
#pragma once

#include <memory>
#include <string>

#include "config_app/Image.h"
#include "config_app/ImageButton.h"
#include "config_app/Screen.h"

class ChDialogScreen : public ChScreen {
public:
    // A button id of 0 or less is neither drawn nor tested.
    ChDialogScreen(const std::wstring& sTitle, int nOkId, int nCancelId);
    ~ChDialogScreen() override;

    // The base part: the dialog's bitmap, its frame images and its buttons. False when a bitmap
    // could not be made.
    bool create() override;
    void destroy() override;
    // Composes the face over a copy of hBackground (the page as last shown) and asks for a full
    // redraw.
    virtual void open(HDC hBackground);
    void render(HDC hdc, RECT& rcDirty) override;
    void onStylus(int nKind, int x, int y) override;
    // A button's release: the owner hears the dialog's id.
    void onNotify(int nId) override;

    // The content area's top and the height below it.
    int contentTop() const { return m_nShift + m_titleBar.m_nHeight; }
    int contentHeight() const { return m_nContentHeight; }

    const std::wstring m_sTitle;
    std::unique_ptr<ChImageButton> m_pOk;
    std::unique_ptr<ChImageButton> m_pCancel;
    RECT m_rcOk{};
    RECT m_rcCancel{};
    // -1 until a full-height dialog first opens; centred dialogs set it when they lay out.
    int m_nContentHeight = -1;
    int m_nShift = 0;
    bool m_bFullRedraw = true;

protected:
    virtual void paintFull(HDC hdc);
    virtual void paintChanged(HDC hdc, RECT& rcDirty);
    // The buttons' share of a stylus event; 0 when a button consumed it.
    int buttonsStylus(int nKind, int x, int y);
    void tellOwner() {
        if (m_pOwner != nullptr) m_pOwner->onNotify(m_nId);
    }

    ChImage m_dim, m_body, m_titleBar, m_bottom;
    HDC m_hFaceDC = nullptr;

private:
    void drawButton(HDC hdc, ChImageButton& button, const RECT& rc, RECT* pDirty);

    int m_nOkId;
    int m_nCancelId;
    HBITMAP m_hFaceBitmap = nullptr;
    HGDIOBJ m_hOldFace = nullptr;
};
