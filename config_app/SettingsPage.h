// The settings program's main screen: one endless, kinetically scrolling list of setting items
// with the button bar fixed at the bottom of the screen.
//
// The list loops: past the last item the first follows again. It is drawn as three copies of
// the content (one loop above, one below the current offset) so every offset shows a full screen.
// Dragging moves it; a fast release flings it with decaying speed; the arrow buttons of the
// section headers animate it to the next or previous section (scroll-to). Stylus events go to
// the item under the stylus, or to the widget that captured the stylus; the focused text field and
// every item receive the keys and characters. Scrolling only copies the items' pre-rendered
// bitmaps; after an event only what changed is copied.
#pragma once

#include <map>
#include <vector>

#include "config_app/Screen.h"
#include "config_app/Widget.h"
#include "settings/ChCtring.h"

class ChTextField;

class Settings;
class ChListItem;
class ChBarCommandListener;

class ChSettingsPage : public ChScreen {
public:
    ChSettingsPage() = default;
    ~ChSettingsPage() override;

    // The page owns what it is given. Items are shown in the order they are added. The button
    // bar stays outside the list, at the bottom of the screen; it sets the geometry's bottom bar
    // height to its own height when it is built.
    void addItem(ChWidget* pItem);
    void setButtonBar(ChWidget* pBar);

    // With contents set, create builds the settings program's items and button bar, bound to the
    // record's fields; the window hears the swatch, the browse and pick buttons (pWindow) and the
    // bar's commands (pCommands).
    void setContents(Settings* pSettings, ChListener* pWindow, ChBarCommandListener* pCommands);
    // The list that receives picked names, by its base id (10000 exclude windows, 20000 exclude
    // processes, 30000 remove actions, 40000 wait apps).
    void registerList(ChListItem* pList);
    ChListItem* list(int nBaseId) const;
    // Forwards a name chosen in a picker to that list's add operation; false when it was refused
    // or there is no such list.
    bool addPickedName(int nBaseId, const ChCtring& sName);

    // Builds the contents when they are set, then lays out and prepares every item and the bar
    // (items and bar may also be added before with addItem and setButtonBar). Always succeeds.
    bool create() override;
    void destroy() override;
    void render(HDC hdc, RECT& rcDirty) override;
    void onStylus(int nKind, int x, int y) override;
    void onChar(wchar_t ch, int nRepeat) override;
    void onKeyDown(int nKey) override;
    void onTimer() override;
    void deactivate() override;
    // Section navigation, reported by the header arrow buttons.
    void onNotify(int nId) override;

    void reloadAll();
    // Lays out again after an item changed its height, keeping the item at the screen's top in place.
    void relayout();
    // Called by the button bar right after it opened the input panel.
    void ensureFocusedFieldVisible();

    // Read-only views for the window and for checks.
    int offset() const { return m_nOffset; }
    int totalHeight() const { return m_nTotalHeight; }
    double power() const { return m_dPower; }
    double speed() const { return m_dSpeed; }
    bool isFlinging() const { return m_bKineticRunning; }
    bool isScrollingTo() const { return m_bScrollToRunning; }
    int scrollToTarget() const { return m_nScrollToTarget; }
    const std::vector<ChWidget*>& items() const { return m_apItems; }
    ChWidget* buttonBar() const { return m_pButtonBar; }
    void setOffset(int nOffset);
    void setFullRepaint() { m_bFullRepaint = true; }

private:
    void layout();
    void wrap();
    // The index of the item with the greatest top strictly below (or, with bInclusive, at)
    // content position nY; -1 when there is none.
    int itemBefore(int nY, bool bInclusive) const;
    // A drag scrolls the page vertically only: the stylus position is its y.
    void dragStart(int y);
    void dragMove(int y);
    void dragEnd();
    void stopFling();
    void stopScrollTo();
    void scrollTo(int nTarget);
    void tickFling();
    void tickScrollTo();
    // The keys of a keyboard or a D-pad (PageKeys.cpp): Up and Down scroll by one item while no
    // field has the focus; Tab and Shift-Tab move the focus to the next or previous text field.
    bool onPageKey(int nKey);
    void scrollByItem(int nItems);
    void moveFocus(int nStep);
    void scrollFieldAbovePanel(const ChTextField& field);
    // The page's text fields in the order they are shown.
    std::vector<ChTextField*> fieldsInPageOrder() const;

    std::vector<ChWidget*> m_apItems;
    Settings* m_pSettings = nullptr;
    ChListener* m_pWindow = nullptr;
    ChBarCommandListener* m_pCommands = nullptr;
    std::map<int, ChListItem*> m_mLists;
    std::map<int, int> m_mPositions;
    ChWidget* m_pButtonBar = nullptr;
    int m_nOffset = 0;
    int m_nTotalHeight = 0;
    bool m_bDragging = false;
    int m_nLastY = 0;
    int m_nDragDistance = 0;
    int m_nDragTime = 0;
    DWORD m_dwLastTick = 0;
    double m_dPower = 0.0;
    double m_dSpeed = 0.0;
    bool m_bKineticRunning = false;
    bool m_bKineticStarted = false;
    double m_dPrevKineticTick = 0.0;
    bool m_bScrollToRunning = false;
    int m_nScrollToTarget = 0;
    bool m_bScrollToStartTaken = false;
    double m_dScrollToStart = 0.0;
    bool m_bFullRepaint = true;
};
