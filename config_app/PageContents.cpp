// The settings page's items, in display order.
#include "config_app/PageContents.h"

#include "config_app/ButtonBar.h"
#include "config_app/ChoiceItem.h"
#include "config_app/ColorItem.h"
#include "config_app/HeaderItems.h"
#include "config_app/ImageFileItem.h"
#include "config_app/ListItem.h"
#include "config_app/NumberItem.h"
#include "config_app/SettingsPage.h"
#include "config_app/SliderItem.h"
#include "config_app/SwitchItem.h"
#include "settings/Config.h"

namespace {

// Adds the items one after the other and numbers the section headers as it goes.
class Builder {
public:
    // Holds only references and a pointer, so it can be discarded once the items exist. Each
    // helper creates one item and hands it to the page straight away, which makes the order of the
    // calls below the order on the screen.
    Builder(ChSettingsPage& page, Settings& settings, ChListener* pWindow)
        : m_page(page), m_s(settings), m_pWindow(pWindow) {}

    void header(const wchar_t* szLabel) {
        m_page.addItem(new ChSectionHeader(szLabel, m_nNextSection, &m_page));
        // The sections run from 50000 for "Config" to 51100 for "Debug". Inserting a header shifts
        // the id of each one after it by 100.
        m_nNextSection += 100;
    }
    void onOff(const wchar_t* szTitle, const wchar_t* szDescription, bool& bField) {
        m_page.addItem(new ChSwitchItem(szTitle, szDescription, bField));
    }
    // No limits are passed, unlike percent(): whatever parseLeadingDecimal() makes of the typed
    // text, such as -5, is handed to the binding.
    void number(const wchar_t* szTitle, const wchar_t* szDescription, int& nField) {
        m_page.addItem(new ChNumberItem(szTitle, szDescription, bindInt(nField)));
    }
    void percent(const wchar_t* szTitle, const wchar_t* szDescription, int& nField) {
        m_page.addItem(new ChSliderItem(szTitle, szDescription, L"%", 0, 100, bindInt(nField)));
    }
    template <typename E>
    void choice(const wchar_t* szTitle, std::vector<std::wstring> asOptions, E& eField) {
        // The count is taken before the vector is moved. Argument evaluation order is unspecified,
        // so calling size() inside the constructor call could read a vector that has already been
        // emptied.
        const int nCount = static_cast<int>(asOptions.size());
        m_page.addItem(new ChChoiceItem(szTitle, std::move(asOptions), bindEnum(eField, nCount)));
    }
    void image(const wchar_t* szTitle, const wchar_t* szDescription, int nButtonId, ChCtring& sField) {
        m_page.addItem(new ChImageFileItem(szTitle, szDescription, nButtonId, m_pWindow, sField));
    }
    // Takes over the name set and passes it on to the list item. Working through ChNameSet lets
    // the same item edit a plain set of names or the wait-apps map.
    void names(int nBaseId, std::unique_ptr<ChNameSet> pNames) {
        addList(new ChNameListItem(nBaseId, std::move(pNames), m_pWindow, &m_page));
    }
    void actions(int nBaseId) { addList(new ChActionListItem(nBaseId, m_s.m_mOnRemove, m_pWindow, &m_page)); }

    void buildConfig();
    void buildRenderToControl();
    void buildListsToEnd();

private:
    // A list has to be made known to the page twice, as an item in the display order and as a
    // list. Adding it with addItem() alone would leave it unregistered.
    void addList(ChListItem* pList) {
        m_page.addItem(pList);
        m_page.registerList(pList);
    }

    ChSettingsPage& m_page;
    Settings& m_s;
    ChListener* m_pWindow;
    int m_nNextSection = kFirstSectionHeaderId;
};

void Builder::buildConfig() {
    m_page.addItem(new ChTitleItem);
    header(L"Config");
    // The two image items report to the same window, so each needs a browse id of its own to tell
    // them apart.
    image(L"BackSkin", L"Background image", kBackSkinBrowseId, m_s.m_sBackSkin);
    percent(L"BackSkin alpha", L"Opacity of background image", m_s.m_nBackSkinOpacity);
    image(L"ScreenSkin", L"Screen background image", kScreenSkinBrowseId, m_s.m_sScreenSkin);
    percent(L"ScreenSkin alpha", L"Opacity of screen background image", m_s.m_nScreenSkinOpacity);
    onOff(L"CloseOnDeactivate", L"Close Taskreel when inactive", m_s.m_bCloseOnDeactivate);
    onOff(L"HideWhileInactive", L"Hide Taskreel window while inactive", m_s.m_bHideWhileInactive);
    onOff(L"HighPriority", L"Taskreel thread has a high priority", m_s.m_bHighPriority);
    // Only the number of options goes to bindEnum(), with no table from label to value. The
    // position in this list is all that ties a label to its value, so the labels must keep the
    // order of the enumeration: "GDI" is position 0 and "Realtime" position 3.
    choice(L"Render", {L"GDI", L"Direct 3D", L"OpenGL", L"Realtime"}, m_s.m_eRender);
    onOff(L"ShowProcInfo", L"Show window name and memory usage", m_s.m_bShowProcInfo);
    number(L"UpdateTime", L"Screenshots update time (sec)", m_s.m_nUpdateTime);
    onOff(L"NotifyUpdate", L"Update screenshots when applications switch", m_s.m_bNotifyUpdate);
    number(L"VibroNum", L"Vibro port number", m_s.m_nVibroNum);
    choice(L"RemoveClones by", {L"None", L"Window name", L"Process name", L"Window and Process name"}, m_s.m_eRemoveClones);
}

void Builder::buildRenderToControl() {
    header(L"Render");
    onOff(L"Alpha", L"Enable alpha transparency", m_s.m_bAlpha);
    onOff(L"BilinearFiltering", L"Enable bilinear filtering", m_s.m_bBilinearFiltering);
    onOff(L"TextureHalf", L"Use smaller textures", m_s.m_bTextureHalf);
    onOff(L"BackTexture", L"Enable background texture", m_s.m_bBackTexture);
    percent(L"Opacity", L"Screenshots opacity", m_s.m_nOpacity);
    // One item covers colour and opacity together, since both are held in the single m_dwBackColor
    // value. The swatch button reports kSwatchButtonId to the window.
    m_page.addItem(new ChColorItem(L"BackColor", L"Back color and alpha", kSwatchButtonId, m_pWindow, m_s.m_dwBackColor));
    header(L"GDI");
    // The labels are display text; nothing here turns "16" into the number 16. As with the other
    // choices, the order carries the meaning.
    choice(L"Bits per pixel", {L"16", L"24", L"32", L"Default"}, m_s.m_eBpp);
    header(L"Scroll");
    choice(L"Type", {L"Continuous", L"Kinetic", L"Snap", L"KineticSnap"}, m_s.m_eScrollType);
    number(L"ZoomTime", L"Zooming animation time (sec)", m_s.m_nZoomTime);
    number(L"SnapSpeed", L"Animation speed in snap mode", m_s.m_nSnapSpeed);
    number(L"Freeze", L"Freeze animation when aligned to center (ms)", m_s.m_nFreeze);
    number(L"Vibrate", L"Vibrate when aligned to center (ms)", m_s.m_nVibrate);
    header(L"Control");
    number(L"RemoveSpeed", L"Screenshot remove animation speed (px/sec)", m_s.m_nRemoveSpeed);
    number(L"ScrollSpeed", L"Screenshot scroll animation speed (px/sec)", m_s.m_nScrollSpeed);
}

void Builder::buildListsToEnd() {
    header(L"On Remove");
    // Left and right offer the same four labels in the same order but edit separate fields, so a
    // change to one list usually has to be made in the other.
    choice(L"Left", {L"Standart", L"No action", L"Close", L"Hide"}, m_s.m_eRemoveLeft);
    choice(L"Right", {L"Standart", L"No action", L"Close", L"Hide"}, m_s.m_eRemoveRight);
    header(L"Remove Actions");
    // Each list has its own base id, spaced 10000 apart and below the header ids. The lists for
    // windows, processes and waiting applications go through names(); this one edits the remove
    // actions and has its own item type.
    actions(kRemoveActionsListId);
    header(L"Exclude Windows");
    names(kExcludeWindowsListId, std::make_unique<ChStringSetBinding>(m_s.m_setExcludeWindows));
    header(L"Exclude Processes");
    names(kExcludeProcessesListId, std::make_unique<ChStringSetBinding>(m_s.m_setExcludeExecutables));
    header(L"StartUp");
    onOff(L"AutoStartUp", L"Run Taskreel on windows start", m_s.m_bAutoStartUp);
    onOff(L"WaitApps", L"Enable application waiting", m_s.m_bWaitApps);
    number(L"WaitAppsNum", L"Application waiting count", m_s.m_nWaitAppsNum);
    number(L"WaitTimeout", L"Wait after application start (sec)", m_s.m_nWaitTimeout);
    header(L"Wait Apps");
    // The waiting applications are kept in a map rather than a set, so they need their own binding
    // to appear as a list of names.
    names(kWaitAppsListId, std::make_unique<ChWaitAppsBinding>(m_s.m_mWaitApps));
    header(L"Debug");
    onOff(L"Log", L"Enable debug information", m_s.m_bLog);
    onOff(L"Profile", L"Enable profile information", m_s.m_bProfile);
    onOff(L"Enum", L"Extended debug information", m_s.m_bEnum);
    onOff(L"KineticTest", L"Extended debug information", m_s.m_bKineticTest);
    // "Render" is also the caption of a section header and of the choice in "Config". Captions are
    // not unique; the field passed in is what identifies a setting.
    onOff(L"Render", L"Extended debug information", m_s.m_bRenderDebug);
}

}  // namespace

// Number items go on reading and writing their fields through bindings after this returns, so the
// settings record must outlive the page. The three build steps must run in this order, because
// both the display order and the header ids follow from it.
void buildPageContents(ChSettingsPage& page, Settings& settings, ChListener* pWindow, ChBarCommandListener* pCommands) {
    Builder builder(page, settings, pWindow);
    builder.buildConfig();
    builder.buildRenderToControl();
    builder.buildListsToEnd();
    // The bar is set apart from the items, so it is no part of their order. It gets the command
    // listener, while the buttons inside the items report to pWindow.
    page.setButtonBar(new ChButtonBar(pCommands, &page));
}
