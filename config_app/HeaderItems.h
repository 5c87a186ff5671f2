// The page's two decorative items: the title bar at the top of the page, and the section header
// that starts each section, with its next-section and previous-section arrow buttons.
#pragma once

#include <string>

#include "config_app/Image.h"
#include "config_app/ImageButton.h"
#include "config_app/Widget.h"

class ChTitleItem : public ChWidget {
public:
    ChTitleItem();
    void paint() override;
    // The title bar consumes nothing, so the page can be dragged on it.
    int onStylus(int /*nKind*/, int /*x*/, int /*y*/) override { return 1; }

    const std::wstring m_sTitle = L"TaskreelConfig";

private:
    ChImage m_image;
};

class ChSectionHeader : public ChWidget {
public:
    // The arrow buttons report nSectionId + 1 (next) and nSectionId + 2 (previous) to pPage.
    ChSectionHeader(const std::wstring& sLabel, int nSectionId, ChListener* pPage);
    ~ChSectionHeader() override;
    void prepare() override;
    void paint() override;
    bool isDirty() override { return m_prev.isDirty() || m_next.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;

    const std::wstring m_sLabel;
    ChImageButton m_prev;
    ChImageButton m_next;
    int m_nPrevX = 0;
    int m_nNextX = 0;
    int m_nButtonY = 0;

private:
    void paintBackground(HDC hdc);
    void updateButton(ChImageButton& button, int nX, HDC hdc, int x, int y, RECT& rcDirty);

    ChImage m_image;
    // The header without its buttons, to restore under a button before its other face (which
    // has transparent parts) is drawn.
    HDC m_hCleanDC = nullptr;
    HBITMAP m_hCleanBitmap = nullptr;
    HGDIOBJ m_hOldCleanBitmap = nullptr;
};
