// The list items.
#include "config_app/ListItem.h"

#include <set>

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
    m_apRows.clear();
    for (const ChCtring& sName : m_pNames->names())
        m_apRows.push_back(createRow(sName, m_nBaseId + 2 + static_cast<int>(m_apRows.size())));
    relayoutRows();
    if (m_bPrepared)
        for (auto& pRow : m_apRows) pRow->prepare();
}

int ChListItem::rowTop(size_t i) const {
    // Rows differ in height between the kinds of list, so each offset is the sum of the rows
    // above it; an empty list has only its add row, at the top.
    int y = 0;
    for (size_t j = 0; j < i && j < m_apRows.size(); ++j) y += m_apRows[j]->m_nHeight;
    return y;
}

void ChListItem::relayoutRows() {
    for (size_t i = 0; i < m_apRows.size(); ++i) {
        m_apRows[i]->m_delete.m_nId = m_nBaseId + 2 + static_cast<int>(i);
        m_apRows[i]->m_nTop = m_nTop + rowTop(i);
    }
    m_pAddRow->m_nTop = m_nTop + rowTop(m_apRows.size());
    m_nHeight = rowTop(m_apRows.size()) + m_pAddRow->m_nHeight;
}

void ChListItem::prepare() {
    m_bPrepared = true;
    for (auto& pRow : m_apRows) pRow->prepare();
    m_pAddRow->prepare();
}

void ChListItem::paint() {
    for (auto& pRow : m_apRows) pRow->paint();
    m_pAddRow->paint();
}

void ChListItem::blit(HDC hdc, int x, int y) {
    relayoutRows();
    for (size_t i = 0; i < m_apRows.size(); ++i) m_apRows[i]->blit(hdc, x, y + rowTop(i));
    m_pAddRow->blit(hdc, x, y + rowTop(m_apRows.size()));
}

bool ChListItem::isDirty() {
    for (auto& pRow : m_apRows)
        if (pRow->isDirty()) return true;
    return m_pAddRow->isDirty();
}

void ChListItem::update(HDC hdc, int x, int y, RECT& rcDirty) {
    for (size_t i = 0; i < m_apRows.size(); ++i) m_apRows[i]->update(hdc, x, y + rowTop(i), rcDirty);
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

bool ChListItem::anyHolding() const {
    for (const auto& pRow : m_apRows)
        if (pRow->isHolding()) return true;
    return m_pAddRow->isHolding();
}

int ChListItem::onStylus(int nKind, int x, int y) {
    m_bInStylus = true;
    int nResult = 1;
    for (size_t i = 0; i < m_apRows.size() && nResult != 0; ++i)
        nResult = m_apRows[i]->onStylus(nKind, x, y - rowTop(i));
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
    if (m_bPrepared) m_apRows.back()->prepare();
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
