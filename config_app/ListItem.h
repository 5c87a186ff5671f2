// The list items: a column of rows, one per name of a bound set, and an add row at the end.
//
// The name list edits a set of names ([Exclude windows], [Exclude executables], [WaitApps]); the
// remove-action list edits the [On Remove] map, whose rows also choose an action. A list has no
// bitmap of its own: its rows draw themselves and the list places them one under the other.
//
// Button ids of a list with base id b: the add button b, the pick button b + 1, the delete button
// of row i b + 2 + i (renumbered after every change). The list captures the stylus for its rows,
// so a row is never destroyed while its own handler runs: a delete reported during a stylus event
// is carried out when the event has returned to the list.
//
// A list may hold thousands of names. The rows' offsets are kept as running sums, computed once
// per change of the rows, and only the rows on the screen and within a screen's height of it
// hold a bitmap: a row gets one when it is first drawn and gives it back when the list is drawn
// far from it. Drawing, updating and the stylus visit only the rows concerned.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "config_app/ListRows.h"
#include "config_app/Listener.h"

class ChSettingsPage;

class ChListItem : public ChWidget, public ChListener {
public:
    // pWindow hears the pick button (b + 1); pPage lays out again after rows come or go.
    ChListItem(int nBaseId, std::unique_ptr<ChNameSet> pNames, ChListener* pWindow, ChSettingsPage* pPage);
    ~ChListItem() override;

    // Builds the rows from the bound set; call once the concrete list exists.
    void createRows();

    void prepare() override;
    void paint() override;
    void blit(HDC hdc, int x, int y) override;
    bool isDirty() override;
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    void reload() override;
    int onStylus(int nKind, int x, int y) override;
    void onNotify(int nId) override;

    // Adds a name (lower-cased, trailing blanks removed) to the set and as the last row. Refuses,
    // with no change, an empty name, one already listed, and one the settings file could not keep
    // as a key: leading blanks (trimmed by the reader), an "=" (it would split key and value), a
    // leading "[" (read as a section) or a line break inside. Returns whether it was added.
    bool addName(const ChCtring& sName);
    // The name as addName would store it (lower case, trailing blanks removed), or empty when
    // the name is refused.
    static ChCtring normalisedName(const ChCtring& sName);

    int baseId() const { return m_nBaseId; }
    const std::vector<std::unique_ptr<ChNameRow>>& rows() const { return m_apRows; }
    ChAddRow& addRow() { return *m_pAddRow; }
    const ChNameSet& names() const { return *m_pNames; }
    // The offset of row i (or, for i == the row count, of the add row) from the list's top.
    int rowTop(size_t i) const;
    // How many rows hold a bitmap now.
    size_t rowsWithBitmaps() const { return m_apDrawnRows.size(); }

protected:
    virtual std::unique_ptr<ChNameRow> createRow(const ChCtring& sName, int nDeleteId) = 0;
    std::unique_ptr<ChNameSet> m_pNames;

private:
    void relayoutRows();
    void relayoutIfMoved();
    // The rows [first, last) that reach into [nFrom, nTo) of the list's own coordinates.
    std::pair<size_t, size_t> rowsBetween(int nFrom, int nTo) const;
    size_t indexOf(const ChNameRow& row) const;
    void giveBitmap(size_t i);
    // Rows that lie wholly outside [nFrom, nTo) give their bitmaps back.
    void releaseBitmapsOutside(int nFrom, int nTo);
    void forgetDrawn(const ChNameRow* pRow);
    void deleteRow(size_t i);
    void afterChange();
    bool anyHolding() const;

    int m_nBaseId;
    ChListener* m_pWindow;
    ChSettingsPage* m_pPage;
    std::vector<std::unique_ptr<ChNameRow>> m_apRows;
    // m_anRowTops[i] is rowTop(i); one more entry than rows, the last one the add row's.
    std::vector<int> m_anRowTops{0};
    int m_nLaidOutTop = 0;
    // The rows that hold a bitmap, in no particular order.
    std::vector<ChNameRow*> m_apDrawnRows;
    std::unique_ptr<ChAddRow> m_pAddRow;
    bool m_bInStylus = false;
    int m_nPendingDelete = -1;
};

class ChNameListItem : public ChListItem {
public:
    ChNameListItem(int nBaseId, std::unique_ptr<ChNameSet> pNames, ChListener* pWindow, ChSettingsPage* pPage);

protected:
    std::unique_ptr<ChNameRow> createRow(const ChCtring& sName, int nDeleteId) override;
};

class ChActionListItem : public ChListItem {
public:
    ChActionListItem(int nBaseId, std::map<ChCtring, OnRemoveType>& actions, ChListener* pWindow, ChSettingsPage* pPage);

protected:
    std::unique_ptr<ChNameRow> createRow(const ChCtring& sName, int nDeleteId) override;

private:
    ChOnRemoveBinding& actions() { return static_cast<ChOnRemoveBinding&>(*m_pNames); }
};
