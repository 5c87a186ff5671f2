// The button bar and the input panel it owns.
#include "config_app/ButtonBar.h"

#include <tuple>

#include "config_app/Fonts.h"
#include "config_app/Geometry.h"
#include "config_app/ItemPaint.h"
#include "config_app/SettingsPage.h"
#include "config_app/WindowServices.h"
#include "device/shell.h"
#include "device/shell/HostedInputPanel.h"
#include "device/user.h"

namespace {

// A tap this close to the input panel button still counts.
constexpr int kPanelButtonMargin = 10;

}  // namespace

ChButtonBar::ChButtonBar(ChBarCommandListener* pCommands, ChSettingsPage* pPage) : m_pCommands(pCommands), m_pPage(pPage) {
    const ChMetrics& m = s_geometry.m_metrics;
    loadImage(m_panelImage, m.m_nInputPanelImage);
    loadImage(m_left, m.m_nBarLeftImage);
    loadImage(m_middle, m.m_nBarMiddleImage);
    loadImage(m_right, m.m_nBarRightImage);
    loadImage(m_leftPressed, m.m_nBarLeftPressedImage);
    loadImage(m_middlePressed, m.m_nBarMiddlePressedImage);
    loadImage(m_rightPressed, m.m_nBarRightPressedImage);
    m_nHeight = m_left.m_nHeight;
    s_geometry.m_nBottomBarHeight = m_nHeight;

    const int W = s_geometry.m_nScreenWidth;
    m_rcPanelButton = rectAt(W - m_panelImage.m_nWidth - m.m_nTextRightMargin, (m_nHeight - m_panelImage.m_nHeight) / 2,
                             m_panelImage.m_nWidth, m_panelImage.m_nHeight);
    // The buttons end before the input panel button. The texts are measured in the bar's font;
    // where the display's font is wider than the bar has room for, a smaller one is used, so
    // "Close" never runs under the panel button.
    m_hFont = s_fonts.m_hButton;
    for (int nHeight = m.m_nButtonFontHeight - 1; layoutButtons() > m_rcPanelButton.left - m.m_nTextRightMargin / 2 &&
                                                  nHeight >= m.m_nButtonFontHeight / 2;
         --nHeight) {
        if (m_hOwnFont != nullptr) DeleteObject(m_hOwnFont);
        m_hFont = m_hOwnFont = ChFonts::createFont(nHeight);
    }
    readInputPanel();
    s_pInputPanel = this;
}

ChButtonBar::~ChButtonBar() {
    if (capturedWidget() == this) releaseStylus();
    restoreInputPanel();
    if (s_pInputPanel == this) s_pInputPanel = nullptr;
    if (m_hOwnFont != nullptr) DeleteObject(m_hOwnFont);
    for (auto [hDC, hBitmap, hOld] : {std::tuple{m_hNormalDC, m_hNormalBitmap, m_hOldNormal},
                                      std::tuple{m_hPressedDC, m_hPressedBitmap, m_hOldPressed}}) {
        if (hDC == nullptr) continue;
        SelectObject(hDC, hOld);
        DeleteDC(hDC);
        DeleteObject(hBitmap);
    }
}

int ChButtonBar::layoutButtons() {
    const ChMetrics& m = s_geometry.m_metrics;
    const int nLeftW = m_left.m_nWidth;
    const int nRightW = m_right.m_nWidth;
    m_arcButtons.clear();
    int nTextLeft = nLeftW + m.m_nBarLeftMargin + m.m_nBarTextLeftPad;
    for (const std::wstring& sText : m_asTexts) {
        const int nTextRight = nTextLeft + textWidthOf(m_hFont, sText);
        const RECT rc{nTextLeft - nLeftW - m.m_nBarTextLeftPad, 0, nTextRight + nRightW + m.m_nBarTextRightPad, m_nHeight};
        m_arcButtons.push_back(rc);
        nTextLeft = rc.right + nLeftW + m.m_nBarButtonGap + m.m_nBarTextLeftPad;
    }
    return m_arcButtons.back().right;
}

void ChButtonBar::readInputPanel() {
    const int S = s_geometry.m_nScreenHeight;
    SIPINFO info{};
    info.cbSize = sizeof(info);
    if (SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) {
        m_rcOwn = info.rcSipRect;
    }
    const int nPanelHeight = m_rcOwn.bottom - m_rcOwn.top;
    m_rcPlaced = RECT{m_rcOwn.left, S - m_nHeight - nPanelHeight, m_rcOwn.right, S - m_nHeight};
    m_hPanelWindow = FindWindowW(L"SipWndClass", nullptr);
}

void ChButtonBar::restoreInputPanel() {
    if (m_bHosted) device::stopHostedInputPanel();
    SIPINFO info{};
    info.cbSize = sizeof(info);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) return;
    info.rcSipRect = m_rcOwn;
    info.fdwFlags &= ~SIPF_ON;
    SHSipInfo(SPI_SETSIPINFO, 0, &info, 0);
    SipSetDefaultRect(&m_rcOwn);
    if (m_hPanelWindow != nullptr)
        SetWindowPos(m_hPanelWindow, nullptr, m_rcOwn.left, m_rcOwn.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Selecting the input method again makes the panel take the restored rectangle.
    CLSID current{};
    if (SipGetCurrentIM(&current)) SipSetCurrentIM(&current);
}

HDC ChButtonBar::createCache(HBITMAP& hBitmap, HGDIOBJ& hOld) {
    HDC hDC = CreateCompatibleDC(nullptr);
    hBitmap = createScreenBitmap(hDC, s_geometry.m_nScreenWidth, m_nHeight);
    hOld = SelectObject(hDC, hBitmap);
    return hDC;
}

void ChButtonBar::prepare() {
    if (m_hNormalDC == nullptr) m_hNormalDC = createCache(m_hNormalBitmap, m_hOldNormal);
    if (m_hPressedDC == nullptr) m_hPressedDC = createCache(m_hPressedBitmap, m_hOldPressed);
    ChWidget::prepare();
}

void ChButtonBar::paintButtons(HDC hdc, bool bPressed) {
    const ChMetrics& m = s_geometry.m_metrics;
    const ChImage& left = bPressed ? m_leftPressed : m_left;
    const ChImage& middle = bPressed ? m_middlePressed : m_middle;
    const ChImage& right = bPressed ? m_rightPressed : m_right;
    SetStretchBltMode(hdc, BILINEAR);
    for (size_t i = 0; i < m_arcButtons.size(); ++i) {
        const RECT& rc = m_arcButtons[i];
        drawImage(left, hdc, rc.left, m.m_nBarImageTop);
        drawImageStretched(middle, hdc, rc.left + left.m_nWidth, 0, rc.right - right.m_nWidth, m_nHeight);
        drawImage(right, hdc, rc.right - right.m_nWidth, m.m_nBarImageTop);
        drawItemText(hdc, m_hFont, m_asTexts[i], rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                     bPressed ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
}

void ChButtonBar::paint() {
    const int W = s_geometry.m_nScreenWidth;
    const RECT rcBar{0, 0, W, m_nHeight};
    FillRect(m_hDC, &rcBar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    paintButtons(m_hDC, false);
    BitBlt(m_hNormalDC, 0, 0, W, m_nHeight, m_hDC, 0, 0, SRCCOPY);
    FillRect(m_hPressedDC, &rcBar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    paintButtons(m_hPressedDC, true);
    drawImage(m_panelImage, m_hDC, m_rcPanelButton.left, m_rcPanelButton.top);
    // A button pressed while the bar is painted again keeps its pressed face.
    if (m_nPressed >= 0) reload();
}

void ChButtonBar::reload() {
    if (m_hDC == nullptr || m_arcButtons.empty()) return;
    // The one button that changed: the pressed one, or after a release the one released.
    if (m_nPressed >= 0) m_rcChanged = m_arcButtons[static_cast<size_t>(m_nPressed)];
    if (m_rcChanged.right <= m_rcChanged.left) return;
    HDC hSource = m_nPressed >= 0 ? m_hPressedDC : m_hNormalDC;
    BitBlt(m_hDC, m_rcChanged.left, 0, m_rcChanged.right - m_rcChanged.left, m_nHeight, hSource, m_rcChanged.left, 0, SRCCOPY);
    m_bDirty = true;
}

void ChButtonBar::update(HDC hdc, int x, int y, RECT& rcDirty) {
    if (m_bPanelChanged) {
        // Shown: the panel now sits on the bar's top edge, so the whole bar is sent again. Hidden:
        // the area the panel covered is sent again from what the page drew there.
        const RECT rcBar{x, y, x + s_geometry.m_nScreenWidth, y + m_nHeight};
        unionRect(rcDirty, m_bPanelShown ? rcBar : m_rcPlaced);
        m_bPanelChanged = false;
    }
    if (!m_bDirty) return;
    const RECT rc{x + m_rcChanged.left, y, x + m_rcChanged.right, y + m_nHeight};
    if (rc.right > rc.left) {
        BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_hDC, m_rcChanged.left, 0, SRCCOPY);
        unionRect(rcDirty, rc);
    }
    m_bDirty = false;
}

int ChButtonBar::onStylus(int nKind, int x, int y) {
    switch (nKind) {
    case kStylusDown: {
        if (rectContains(inflated(m_rcPanelButton, kPanelButtonMargin, kPanelButtonMargin), x, y)) {
            setInputPanelVisible(!m_bPanelShown);
            return 1;
        }
        // Only a button under the stylus takes it: a tap beside the buttons must not capture the
        // stylus, or the page would send it every later event and never get it back.
        for (size_t i = 0; i < m_arcButtons.size(); ++i) {
            if (x < m_arcButtons[i].left || x >= m_arcButtons[i].right) continue;
            m_nPressed = static_cast<int>(i);
            captureStylus(this);
            reload();
            break;
        }
        return 1;
    }
    case kStylusUp: {
        if (m_nPressed < 0) return 1;
        const int nButton = m_nPressed;
        m_nPressed = -1;
        const bool bInside = rectContains(m_arcButtons[static_cast<size_t>(nButton)], x, y);
        if (capturedWidget() == this) releaseStylus();
        reload();
        // The command runs last: Defaults reloads the page and Close ends the program, and
        // neither must find the bar still holding the stylus.
        if (bInside && m_pCommands != nullptr) m_pCommands->onBarCommand(nButton);
        return 1;
    }
    default: return 1;
    }
}

void ChButtonBar::setInputPanelVisible(bool bShow) {
    if (bShow == m_bPanelShown) return;
    m_bPanelShown = bShow;
    m_bPanelChanged = true;
    // The window manager keeps the shell's keyboard at the screen's bottom, over the bar, however
    // it is moved; the device's hosted panel goes exactly where it is put. The shell's own panel
    // is the fallback where no hosted one can be started.
    if (bShow && device::showHostedInputPanel(m_rcPlaced)) {
        // The shell's own panel, left open by another program, would cover the bar.
        if (!m_bHosted) SipShowIM(SIPF_OFF);
        m_bHosted = true;
    } else if (!bShow && m_bHosted) {
        device::hideHostedInputPanel();
    } else {
        showShellPanel(bShow);
    }
    if (bShow && m_pPage != nullptr) m_pPage->ensureFocusedFieldVisible();
}

void ChButtonBar::showShellPanel(bool bShow) {
    SipShowIM(bShow ? SIPF_ON : SIPF_OFF);
    if (m_hPanelWindow != nullptr) {
        if (bShow) {
            SetWindowPos(m_hPanelWindow, HWND_TOPMOST, m_rcPlaced.left, m_rcPlaced.top, m_rcPlaced.right - m_rcPlaced.left,
                         m_rcPlaced.bottom - m_rcPlaced.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
            UpdateWindow(m_hPanelWindow);
        } else {
            SetWindowPos(m_hPanelWindow, nullptr, m_rcOwn.left, m_rcOwn.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}
