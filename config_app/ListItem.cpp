// The list items.
#include "config_app/ListItem.h"

#include <algorithm>
#include <set>

#include "config_app/Geometry.h"
#include "config_app/SettingsPage.h"
#include "config_app/WindowServices.h"
#include "settings/Config.h"

ChListItem::ChListItem(int nBaseId, std::unique_ptr<ChNameSet> pNames, ChListener* pWindow, ChSettingsPage* pPage)
    : m_pNames(std::move(pNames)), m_nBaseId(nBaseId), m_pWindow(pWindow), m_pPage(pPage) {
    m_pAddRow = std::make_unique<ChAddRow>(nBaseId, nBaseId + 1, this, this);
}

ChListItem::~ChListItem() {
    if (capturedWidget() == this) releaseStylus();
}

void ChListItem::createRows() {
    m_apDrawnRows.clear();
    m_apRows.clear();
    for (const ChCtring& sName : m_pNames->names())
        m_apRows.push_back(createRow(sName, m_nBaseId + 2 + static_cast<int>(m_apRows.size())));
    relayoutRows();
}

int ChListItem::rowTop(size_t i) const { return m_anRowTops[std::min(i, m_apRows.size())]; }

void ChListItem::relayoutRows() {
    // Rows differ in height between the kinds of list, so each offset is the sum of the rows
    // above it; an empty list has only its add row, at the top.
    m_anRowTops.assign(1, 0);
    m_anRowTops.reserve(m_apRows.size() + 1);
    for (size_t i = 0; i < m_apRows.size(); ++i) {
        m_apRows[i]->m_delete.m_nId = m_nBaseId + 2 + static_cast<int>(i);
        m_apRows[i]->m_nTop = m_nTop + m_anRowTops[i];
        m_anRowTops.push_back(m_anRowTops[i] + m_apRows[i]->m_nHeight);
    }
    m_pAddRow->m_nTop = m_nTop + m_anRowTops.back();
    m_nHeight = m_anRowTops.back() + m_pAddRow->m_nHeight;
    m_nLaidOutTop = m_nTop;
}

// The page places the list without telling it; the rows follow when it is drawn.
void ChListItem::relayoutIfMoved() {
    if (m_nTop != m_nLaidOutTop) relayoutRows();
}

std::pair<size_t, size_t> ChListItem::rowsBetween(int nFrom, int nTo) const {
    const auto rowEnds = m_anRowTops.begin() + 1;
    const auto first = std::upper_bound(rowEnds, m_anRowTops.end(), nFrom);
    const auto last = std::lower_bound(m_anRowTops.begin(), m_anRowTops.end() - 1, nTo);
    const size_t nFirst = static_cast<size_t>(first - rowEnds);
    return {nFirst, std::max(nFirst, static_cast<size_t>(last - m_anRowTops.begin()))};
}

size_t ChListItem::indexOf(const ChNameRow& row) const { return rowsBetween(row.m_nTop - m_nTop, row.m_nTop - m_nTop + 1).first; }

void ChListItem::giveBitmap(size_t i) {
    ChNameRow& row = *m_apRows[i];
    if (row.m_hDC != nullptr) return;
    row.prepare();
    m_apDrawnRows.push_back(&row);
}

void ChListItem::releaseBitmapsOutside(int nFrom, int nTo) {
    auto far = std::partition(m_apDrawnRows.begin(), m_apDrawnRows.end(), [&](const ChNameRow* pRow) {
        const int nRowTop = pRow->m_nTop - m_nTop;
        return pRow->isHolding() || (nRowTop < nTo && nRowTop + pRow->m_nHeight > nFrom);
    });
    for (auto it = far; it != m_apDrawnRows.end(); ++it) (*it)->releaseBitmap();
    m_apDrawnRows.erase(far, m_apDrawnRows.end());
}

void ChListItem::forgetDrawn(const ChNameRow* pRow) {
    m_apDrawnRows.erase(std::remove(m_apDrawnRows.begin(), m_apDrawnRows.end(), pRow), m_apDrawnRows.end());
}

void ChListItem::prepare() {
    for (ChNameRow* pRow : m_apDrawnRows) pRow->prepare();
    m_pAddRow->prepare();
}

void ChListItem::paint() {
    for (ChNameRow* pRow : m_apDrawnRows) pRow->paint();
    m_pAddRow->paint();
}

void ChListItem::blit(HDC hdc, int x, int y) {
    relayoutIfMoved();
    const int S = s_geometry.m_nScreenHeight;
    const auto [nFirst, nLast] = rowsBetween(-y, S - y);
    for (size_t i = nFirst; i < nLast; ++i) {
        giveBitmap(i);
        m_apRows[i]->blit(hdc, x, y + rowTop(i));
    }
    m_pAddRow->blit(hdc, x, y + rowTop(m_apRows.size()));
    // A screen's height on either side stays drawn, so that a drag back and forth, or a page
    // shown in several copies, does not paint the same rows again and again.
    releaseBitmapsOutside(-y - S, 2 * S - y);
}

// Only rows that hold a bitmap can have changed on the screen: the others are painted afresh
// when they come into view.
bool ChListItem::isDirty() {
    for (ChNameRow* pRow : m_apDrawnRows)
        if (pRow->isDirty()) return true;
    return m_pAddRow->isDirty();
}

void ChListItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    relayoutIfMoved();
    for (ChNameRow* pRow : m_apDrawnRows) pRow->update(hdc, x, y + pRow->m_nTop - m_nTop, rcDirty);
    m_pAddRow->update(hdc, x, y + rowTop(m_apRows.size()), rcDirty);
}

void ChListItem::reload() {
    std::vector<ChCtring> asShown;
    for (auto& pRow : m_apRows) asShown.push_back(pRow->m_sName);
    const std::vector<ChCtring> asNames = m_pNames->names();
    if (std::set<ChCtring>(asShown.begin(), asShown.end()) != std::set<ChCtring>(asNames.begin(), asNames.end())) {
        createRows();
    } else {
        for (auto& pRow : m_apRows) pRow->reload();
    }
}

// A row holds the stylus only after a press on it, so it was on the screen and has a bitmap.
bool ChListItem::anyHolding() const {
    for (const ChNameRow* pRow : m_apDrawnRows)
        if (pRow->isHolding()) return true;
    return m_pAddRow->isHolding();
}

int ChListItem::onStylus(int nKind, int x, int y) {
    relayoutIfMoved();
    m_bInStylus = true;
    // The event goes, in row order, to the rows that hold the stylus and to the row under it
    // with its neighbours (a radio's touch area reaches past its row); no other row answers.
    // Rows that get events hold bitmaps (they are on the screen), so a row that takes the
    // stylus is among the drawn rows until it lets go.
    const auto [nUnder, nUnderEnd] = rowsBetween(y, y + 1);
    std::vector<size_t> anRows;
    for (size_t i = nUnder > 0 ? nUnder - 1 : 0; i < std::min(nUnderEnd + 1, m_apRows.size()); ++i) {
        giveBitmap(i);
        anRows.push_back(i);
    }
    for (const ChNameRow* pRow : m_apDrawnRows)
        if (pRow->isHolding()) anRows.push_back(indexOf(*pRow));
    std::sort(anRows.begin(), anRows.end());
    anRows.erase(std::unique(anRows.begin(), anRows.end()), anRows.end());
    int nResult = 1;
    for (size_t k = 0; k < anRows.size() && nResult != 0; ++k)
        nResult = m_apRows[anRows[k]]->onStylus(nKind, x, y - rowTop(anRows[k]));
    if (nResult != 0) nResult = m_pAddRow->onStylus(nKind, x, y - rowTop(m_apRows.size()));
    m_bInStylus = false;
    const bool bHolding = anyHolding();
    if (bHolding && capturedWidget() != this) captureStylus(this);
    if (!bHolding && capturedWidget() == this) releaseStylus();
    // The row whose button reported the delete is destroyed only now that its handler has
    // returned and the stylus is free.
    if (m_nPendingDelete >= 0) {
        const size_t i = static_cast<size_t>(m_nPendingDelete);
        m_nPendingDelete = -1;
        if (capturedWidget() == this) releaseStylus();
        deleteRow(i);
    }
    return nResult;
}

void ChListItem::onNotify(int nId) {
    if (nId == m_nBaseId) {
        addName(m_pAddRow->m_field.text().c_str());
    } else if (nId == m_nBaseId + 1) {
        if (m_pWindow != nullptr) m_pWindow->onNotify(nId);
    } else if (nId >= m_nBaseId + 2 && nId < m_nBaseId + 2 + static_cast<int>(m_apRows.size())) {
        const int nRow = nId - m_nBaseId - 2;
        if (m_bInStylus)
            m_nPendingDelete = nRow;
        else
            deleteRow(static_cast<size_t>(nRow));
    }
}

void ChListItem::deleteRow(size_t i) {
    if (i >= m_apRows.size()) return;
    m_pNames->erase(m_apRows[i]->m_sName);
    forgetDrawn(m_apRows[i].get());
    m_apRows.erase(m_apRows.begin() + static_cast<std::ptrdiff_t>(i));
    afterChange();
}

void ChListItem::afterChange() {
    relayoutRows();
    if (m_pPage != nullptr) {
        m_pPage->relayout();
        m_pPage->setFullRepaint();
    }
}

ChCtring ChListItem::normalisedName(const ChCtring& sName) {
    ChCtring sLower = sName.toLower();
    sLower.trimRight();
    const wchar_t* sz = sLower.c_str();
    if (sz[0] == 0 || sz[0] == L' ' || sz[0] == L'\t' || sz[0] == L'[') return ChCtring();
    // A name longer than the file's reader keeps would come back cut and match nothing.
    if (!IniFile::fitsInFile(sLower)) return ChCtring();
    for (const wchar_t* p = sz; *p != 0; ++p)
        if (*p == L'=' || *p == L'\r' || *p == L'\n') return ChCtring();
    return sLower;
}

bool ChListItem::addName(const ChCtring& sName) {
    const ChCtring sStored = normalisedName(sName);
    if (sStored.isEmpty() || m_pNames->contains(sStored)) return false;
    m_pNames->insert(sStored);
    m_apRows.push_back(createRow(sStored, m_nBaseId + 2 + static_cast<int>(m_apRows.size())));
    afterChange();
    return true;
}

ChNameListItem::ChNameListItem(int nBaseId, std::unique_ptr<ChNameSet> pNames, ChListener* pWindow, ChSettingsPage* pPage)
    : ChListItem(nBaseId, std::move(pNames), pWindow, pPage) {
    createRows();
}

std::unique_ptr<ChNameRow> ChNameListItem::createRow(const ChCtring& sName, int nDeleteId) {
    return std::make_unique<ChNameRow>(sName, nDeleteId, this);
}

ChActionListItem::ChActionListItem(int nBaseId, std::map<ChCtring, OnRemoveType>& actions, ChListener* pWindow,
                                   ChSettingsPage* pPage)
    : ChListItem(nBaseId, std::make_unique<ChOnRemoveBinding>(actions), pWindow, pPage) {
    createRows();
}

std::unique_ptr<ChNameRow> ChActionListItem::createRow(const ChCtring& sName, int nDeleteId) {
    return std::make_unique<ChActionRow>(sName, nDeleteId, this, actions());
}
