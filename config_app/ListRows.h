// The rows of the list items: a name with its delete button, the remove-action row that adds
// three action radio buttons on a second line, and the add row (a field, an add button and a
// pick button) that ends every list. Rows are widgets with bitmaps of their own, owned by their
// list, which routes stylus events to them and captures the stylus on their behalf.
#pragma once

#include <string>

#include "config_app/Bindings.h"
#include "config_app/ImageButton.h"
#include "config_app/ItemPaint.h"
#include "config_app/TextField.h"

// The beginning of sName followed by "..." as far as it fits nWidth pixels in the font; the
// whole name when it fits, and the shortest form when nothing fits.
std::wstring shortenToWidth(HFONT hFont, const std::wstring& sName, int nWidth);

class ChNameRow : public ChWidget {
public:
    ChNameRow(const ChCtring& sName, int nDeleteId, ChListener* pList);
    ~ChNameRow() override = default;
    void paint() override;
    bool isDirty() override { return m_delete.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;
    // Whether a control of the row holds the stylus (its list then keeps the capture).
    virtual bool isHolding() const { return m_delete.m_bHolding; }

    const ChCtring m_sName;
    std::wstring m_sShown;
    ChImageButton m_delete;
    int m_nButtonX = 0;
    int m_nButtonY = 0;

protected:
    // Places the delete button and shortens the name for a row of the current height.
    void layoutRow(HFONT hFont);
    void drawDelete();
    // Right end of the name's box.
    int nameRight() const;
};

class ChActionRow : public ChNameRow {
public:
    ChActionRow(const ChCtring& sName, int nDeleteId, ChListener* pList, ChOnRemoveBinding& actions);
    void paint() override;
    void reload() override;
    bool isDirty() override { return ChNameRow::isDirty() || m_bActionChanged; }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;

    RECT radioRect(int nAction) const { return m_arcRadios[nAction]; }
    static const wchar_t* const kLabels[3];

    ChOnRemoveBinding& m_actions;
    int m_nCached;

private:
    void drawRadios();

    ChImage m_selected;
    ChImage m_notSelected;
    RECT m_arcRadios[3]{};
    RECT m_arcLabels[3]{};
    bool m_bActionChanged = false;
};

class ChAddRow : public ChWidget {
public:
    // The field's owner is the list: it holds the capture while the field is dragged.
    ChAddRow(int nAddId, int nPickId, ChListener* pList, ChWidget* pListWidget);
    void paint() override;
    bool isDirty() override { return m_field.isDirty() || m_add.isDirty() || m_pick.isDirty(); }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    int onStylus(int nKind, int x, int y) override;
    bool isHolding() const { return m_field.m_bHolding || m_add.m_bHolding || m_pick.m_bHolding; }

    ChTextField m_field;
    ChImageButton m_add;
    ChImageButton m_pick;
    int m_nFieldX = 0;
    int m_nFieldY = 0;
    int m_nAddX = 0;
    int m_nAddY = 0;
    int m_nPickX = 0;
    int m_nPickY = 0;

private:
    void drawButton(ChImageButton& button, int x, int y);
};
