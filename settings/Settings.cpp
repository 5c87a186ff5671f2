// The key table: every setting's section, key, encoding, missing-key value and clamp, and the
// conversions between the fields and the section map in both directions.
#include <array>
#include <climits>
#include <cwchar>

#include "device/gdi.h"
#include "device/kernel.h"
#include "settings/Config.h"

Settings* s_pSettings = nullptr;

namespace {

// One On/Off setting. The member pointer lets loadDefaults, fromSections and toSections handle
// every row in the same loop, so a new setting needs only a field and a row. bMissing applies to
// an absent key alone: "Alpha = yes" reads as off although its bMissing is true.
struct OnOffKey {
    const wchar_t* szSection;
    const wchar_t* szKey;
    bool Settings::*pField;
    bool bMissing;
};

// One whole-number setting. The limits are applied when the file is decoded, not when toSections
// writes, so code that sets a field directly must keep within them itself.
struct NumberKey {
    const wchar_t* szSection;
    const wchar_t* szKey;
    int Settings::*pField;
    int nMissing;
    int nMin;
    int nMax;
};

// A word setting: its four words in the order of the enumeration's values, which is also the
// form written. The missing-key value and the fallback for an unknown word are the same.
template <typename E>
struct WordKey {
    const wchar_t* szSection;
    const wchar_t* szKey;
    E Settings::*pField;
    // The position is the enumerator's number: decodeWord casts the index to E and writeWord
    // indexes with the field. Reordering either side alone would change the meaning of existing
    // files.
    std::array<const wchar_t*, 4> aWords;
    E eFallback;
    bool bCaseSensitive;
};

// One skin key fills two fields, the flag and the file name. "Off", an empty value and a missing
// key all clear both.
struct SkinKey {
    const wchar_t* szName;
    const wchar_t* szOpacity;
    bool Settings::*pFlag;
    ChCtring Settings::*pName;
};

// A list of names kept as the keys of a section. The legacy section is only read; toSections
// writes the names under szSection, so one load and rewrite moves an old list over.
struct ListSection {
    const wchar_t* szSection;
    const wchar_t* szLegacySection;
    std::set<ChCtring> Settings::*pField;
};

const OnOffKey kOnOffKeys[] = {
    {L"Config", L"CloseOnDeactivate", &Settings::m_bCloseOnDeactivate, false},
    {L"Config", L"HideWhileInactive", &Settings::m_bHideWhileInactive, false},
    {L"Config", L"HighPriority", &Settings::m_bHighPriority, false},
    {L"Config", L"Multithread", &Settings::m_bMultithread, true},
    {L"Config", L"NotifyUpdate", &Settings::m_bNotifyUpdate, false},
    {L"Config", L"ShowProcInfo", &Settings::m_bShowProcInfo, false},
    {L"Debug", L"Enum", &Settings::m_bEnum, false},
    {L"Debug", L"KineticTest", &Settings::m_bKineticTest, false},
    {L"Debug", L"Log", &Settings::m_bLog, true},
    {L"Debug", L"Profile", &Settings::m_bProfile, false},
    {L"Debug", L"Render", &Settings::m_bRenderDebug, false},
    {L"Render", L"Alpha", &Settings::m_bAlpha, true},
    {L"Render", L"BackTexture", &Settings::m_bBackTexture, true},
    {L"Render", L"BilinearFiltering", &Settings::m_bBilinearFiltering, true},
    {L"Render", L"TextureHalf", &Settings::m_bTextureHalf, false},
    {L"StartUp", L"AutoStartUp", &Settings::m_bAutoStartUp, false},
    {L"StartUp", L"WaitApps", &Settings::m_bWaitApps, false},
};

// decodeNumber saturates at INT_MAX, so this upper limit never changes a value.
constexpr int kNoLimit = INT_MAX;

const NumberKey kNumberKeys[] = {
    {L"Config", L"BackSkinOpacity", &Settings::m_nBackSkinOpacity, 50, 0, 100},
    {L"Config", L"ScreenSkinOpacity", &Settings::m_nScreenSkinOpacity, 50, 0, 100},
    {L"Config", L"UpdateTime", &Settings::m_nUpdateTime, 0, 0, kNoLimit},
    {L"Config", L"VibroNum", &Settings::m_nVibroNum, 1, 0, kNoLimit},
    {L"Control", L"RemoveSpeed", &Settings::m_nRemoveSpeed, 700, 10, kNoLimit},
    {L"Control", L"ScrollSpeed", &Settings::m_nScrollSpeed, 1200, 10, kNoLimit},
    {L"Render", L"Opacity", &Settings::m_nOpacity, 80, 0, 100},
    {L"Scroll", L"Freeze", &Settings::m_nFreeze, 0, 0, kNoLimit},
    {L"Scroll", L"SnapSpeed", &Settings::m_nSnapSpeed, 10, 0, kNoLimit},
    {L"Scroll", L"Vibrate", &Settings::m_nVibrate, 0, 0, kNoLimit},
    {L"Scroll", L"ZoomTime", &Settings::m_nZoomTime, 300, 0, kNoLimit},
    {L"StartUp", L"WaitAppsNum", &Settings::m_nWaitAppsNum, 0, 0, kNoLimit},
    {L"StartUp", L"WaitTimeout", &Settings::m_nWaitTimeout, 0, 0, kNoLimit},
};

const WordKey<RemoveClonesType> kRemoveClonesKey = {
    L"Config", L"RemoveClones", &Settings::m_eRemoveClones,
    {L"None", L"SameWindowName", L"SameProcessName", L"SameWindowAndProcessName"}, RemoveClonesType::None, false};
const WordKey<RenderType> kRenderKey = {
    L"Config", L"Render", &Settings::m_eRender, {L"GDI", L"D3D", L"OpenGL", L"Realtime"}, RenderType::OpenGL, false};
// Case matters only to the word "Default" here, and "default" still ends as BppType::Default
// through the fallback.
const WordKey<BppType> kBppKey = {L"GDI", L"BPP", &Settings::m_eBpp, {L"16", L"24", L"32", L"Default"}, BppType::Default, true};
const WordKey<RemoveActionType> kRemoveActionKeys[] = {
    {L"RemoveAction", L"Left", &Settings::m_eRemoveLeft, {L"Remove", L"No Action", L"Close", L"Hide"}, RemoveActionType::Remove, false},
    {L"RemoveAction", L"Right", &Settings::m_eRemoveRight, {L"Remove", L"No Action", L"Close", L"Hide"}, RemoveActionType::Remove, false},
};
// The fallback serves a file without the key or with an unknown word. loadDefaults does not use
// this row, because its scroll type depends on the owner.
const WordKey<ScrollType> kScrollTypeKey = {
    L"Scroll", L"Type", &Settings::m_eScrollType, {L"Continuous", L"Kinetic", L"Snap", L"KineticSnap"}, ScrollType::Snap, false};

const SkinKey kSkinKeys[] = {
    {L"BackSkin", L"BackSkinOpacity", &Settings::m_bBackSkin, &Settings::m_sBackSkin},
    {L"ScreenSkin", L"ScreenSkinOpacity", &Settings::m_bScreenSkin, &Settings::m_sScreenSkin},
};

const ListSection kExcludeLists[] = {
    {L"Exclude executables", L"Exe path do not enum", &Settings::m_setExcludeExecutables},
    {L"Exclude windows", L"Windows name do not enum", &Settings::m_setExcludeWindows},
};

const wchar_t* const kOnRemoveSection = L"On Remove";
const wchar_t* const kWaitAppsSection = L"WaitApps";
// In the order of OnRemoveType, which is not that of RemoveActionType: "Hide" is 2 here and 3
// there.
const std::array<const wchar_t*, 3> kOnRemoveWords = {L"No Action", L"Close", L"Hide"};
constexpr unsigned int kDefaultBackColor = 0x80FFFFFF;

// ---- Encodings ------------------------------------------------------------------------------

bool decodeOnOff(const ChCtring& sValue) { return sValue.toLower() == ChCtring(L"on"); }

const wchar_t* encodeOnOff(bool bValue) { return bValue ? L"On" : L"Off"; }

// The leading decimal number of the text: optional sign, digits, up to the first other
// character; 0 when there are no digits. Saturates instead of overflowing.
int decodeNumber(const ChCtring& sValue) {
    const wchar_t* p = sValue.c_str();
    bool bNegative = false;
    // Steps over either sign but remembers only the minus: "-12px" gives -12 and "+7" gives 7.
    if (*p == L'+' || *p == L'-') bNegative = *p++ == L'-';
    long long nValue = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        nValue = nValue * 10 + (*p - L'0');
        // The cap is one above INT_MAX so that a negated value can still reach INT_MIN; line by
        // line it also keeps the next multiplication by ten far inside long long. "99999999999"
        // stops at 2147483648 and is cut to 2147483647 below, while "-99999999999" becomes
        // -2147483648.
        if (nValue > static_cast<long long>(INT_MAX) + 1) nValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) nValue = INT_MAX;
    return static_cast<int>(nValue);
}

int clampNumber(int nValue, int nMin, int nMax) { return nValue < nMin ? nMin : nValue > nMax ? nMax : nValue; }

int hexDigit(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return 0;  // anything else counts as a zero digit
}

unsigned int decodeColour(const ChCtring& sValue) {
    // Only "#" and exactly eight digits count as a colour, so the seven characters of "#FFFFFF"
    // give the default.
    if (sValue.length() != 9 || sValue.c_str()[0] != L'#') return kDefaultBackColor;
    unsigned int dwColour = 0;
    // Each digit shifts the earlier ones up four bits, and eight of them fill the 32 bits exactly:
    // "#80FFFFFF" gives 0x80FFFFFF. A wrong character does not reject the text: "#8G000000" gives
    // 0x80000000.
    for (const wchar_t* p = sValue.c_str() + 1; *p; ++p) dwColour = (dwColour << 4) | static_cast<unsigned int>(hexDigit(*p));
    return dwColour;
}

template <typename E>
E decodeWord(const WordKey<E>& row, const ChCtring& sValue) {
    ChCtring sCompared = row.bCaseSensitive ? sValue : sValue.toLower();
    // The index of the matching word is the enumerator: "kineticsnap" equals the lower-cased
    // fourth word, index 3, which is ScrollType::KineticSnap.
    for (size_t i = 0; i < row.aWords.size(); ++i) {
        ChCtring sWord = row.bCaseSensitive ? ChCtring(row.aWords[i]) : ChCtring(row.aWords[i]).toLower();
        if (sCompared == sWord) return static_cast<E>(i);
    }
    return row.eFallback;
}

template <typename E>
void readWord(Settings& settings, const WordKey<E>& row) {
    settings.*row.pField = settings.hasKey(row.szSection, row.szKey) ? decodeWord(row, settings.value(row.szSection, row.szKey)) : row.eFallback;
}

template <typename E>
void writeWord(Settings& settings, const WordKey<E>& row) {
    // The field is used as an index without a check, so it must hold one of the enumeration's four
    // values.
    settings.setValue(row.szSection, row.szKey, row.aWords[static_cast<size_t>(settings.*row.pField)]);
}

// Unlike decodeWord this has no fallback. On an unknown word it returns false and leaves *pAction
// unset, so the caller must not read it then.
bool decodeOnRemove(const ChCtring& sValue, OnRemoveType* pAction) {
    ChCtring sLower = sValue.toLower();
    for (size_t i = 0; i < kOnRemoveWords.size(); ++i) {
        if (sLower == ChCtring(kOnRemoveWords[i]).toLower()) {
            *pAction = static_cast<OnRemoveType>(i);
            return true;
        }
    }
    return false;
}

// The screen's colour depth, asked of the screen's device context; the device's own 16 bits
// when there is no screen to ask.
int screenBitsPerPixel() {
    HDC hScreen = GetDC(nullptr);
    int nBits = hScreen ? GetDeviceCaps(hScreen, BITSPIXEL) : 0;
    if (hScreen) ReleaseDC(nullptr, hScreen);
    return nBits > 0 ? nBits : 16;
}

}  // namespace

// Everything starts as zero, false or the first enumerator, which are not the reset values:
// m_eRender is GDI here but OpenGL after loadDefaults. Call load or loadDefaults before using the
// fields.
Settings::Settings(SettingsOwner eOwner)
    : m_bLog(), m_bEnum(), m_bRenderDebug(), m_bProfile(), m_bAlpha(), m_bBilinearFiltering(), m_bMultithread(),
      m_bShowProcInfo(), m_nVibrate(), m_nFreeze(), m_bTextureHalf(), m_bKineticTest(), m_bHideWhileInactive(),
      m_bCloseOnDeactivate(), m_bNotifyUpdate(), m_bBackTexture(), m_bBackSkin(), m_nBackSkinOpacity(), m_bScreenSkin(),
      m_nScreenSkinOpacity(), m_bAutoStartUp(), m_nWaitTimeout(), m_bWaitApps(), m_nWaitAppsNum(), m_nVibroNum(),
      m_nSnapSpeed(), m_nZoomTime(), m_eRemoveLeft(), m_eRemoveRight(), m_eRemoveClones(), m_eBpp(), m_nBitsPerPixel(),
      m_eScrollType(), m_eRender(), m_bHighPriority(), m_nOpacity(), m_nScrollSpeed(), m_nRemoveSpeed(), m_nUpdateTime(),
      m_dwBackColor(), m_eOwner(eOwner) {}

void Settings::load() {
    m_sSettingsPath = ChCtring::format(L"%s\\Taskreel.ini.txt", programFolder().c_str());
    // readFile adds to the map, so without this a second load would keep keys that have since left
    // the file.
    m_mSections.clear();
    // Something at the path that is not a settings file to read gets the reset values too, and
    // writeFile leaves it as it is.
    if (readFile() == FileState::Read) fromSections();
    else loadDefaults();
    // Rebuilding the map from the fields is what normalises the file: missing keys appear with
    // their values, clamped numbers replace the originals, and keys the table does not know
    // disappear.
    toSections();
    writeFile();
}

// The tables are applied first and the exceptions after them, so the order matters. The colour
// depth must be chosen before setBitsPerPixel derives the bits from it.
void Settings::loadDefaults() {
    for (const OnOffKey& row : kOnOffKeys) this->*row.pField = row.bMissing;
    for (const NumberKey& row : kNumberKeys) this->*row.pField = row.nMissing;
    for (const SkinKey& row : kSkinKeys) {
        this->*row.pFlag = false;
        this->*row.pName = ChCtring();
    }
    m_dwBackColor = kDefaultBackColor;
    m_eRemoveClones = kRemoveClonesKey.eFallback;
    m_eRender = kRenderKey.eFallback;
    m_eBpp = kBppKey.eFallback;
    for (const auto& row : kRemoveActionKeys) this->*row.pField = row.eFallback;
    setBitsPerPixel();

    // Where the reset differs from a missing key.
    m_bLog = false;
    // Without a settings file the opacity is 90; a file that merely lacks the key gives 80. Once
    // load has written "Opacity = 90", later loads find the key and keep 90.
    m_nOpacity = 90;
    if (m_eOwner == SettingsOwner::Taskreel) {
        m_bMultithread = true;
        m_eScrollType = ScrollType::Snap;
        m_mOnRemove = {{L"manila.exe", OnRemoveType::NoAction}, {L"shell32.exe", OnRemoveType::Hide}};
        m_setExcludeWindows = {L"desktop"};
        m_setExcludeExecutables.clear();
        m_mWaitApps.clear();
    } else {
        // This owner's branch leaves the name lists and the on-remove map as they are; on a new
        // record they are empty, so toSections writes no such sections.
        m_bMultithread = false;
        m_eScrollType = ScrollType::KineticSnap;
    }
}

// Fills the fields from the section map alone. Section and key names must match in exact case,
// while the names in the lists are lower-cased on the way in. Each list is cleared first, so
// calling this again does not pile up old entries.
void Settings::fromSections() {
    for (const OnOffKey& row : kOnOffKeys)
        this->*row.pField = hasKey(row.szSection, row.szKey) ? decodeOnOff(value(row.szSection, row.szKey)) : row.bMissing;
    for (const NumberKey& row : kNumberKeys) {
        // The missing-key value is not a fallback for bad text: "RemoveSpeed = abc" decodes to 0
        // and is clamped to 10, not set to 700.
        int nValue = hasKey(row.szSection, row.szKey) ? decodeNumber(value(row.szSection, row.szKey)) : row.nMissing;
        this->*row.pField = clampNumber(nValue, row.nMin, row.nMax);
    }
    m_dwBackColor = hasKey(L"Render", L"BackColor") ? decodeColour(value(L"Render", L"BackColor")) : kDefaultBackColor;
    readWord(*this, kRemoveClonesKey);
    readWord(*this, kRenderKey);
    readWord(*this, kScrollTypeKey);
    for (const auto& row : kRemoveActionKeys) readWord(*this, row);
    for (const SkinKey& row : kSkinKeys) {
        // A skin without a file name is none: written back empty, its line would read as the next.
        const ChCtring& sName = value(L"Config", row.szName);
        // value() returns an empty string for a missing key, so no separate hasKey test is needed.
        bool bSet = !sName.isEmpty() && sName.toLower() != ChCtring(L"off");
        this->*row.pFlag = bSet;
        this->*row.pName = bSet ? sName : ChCtring();
    }
    readWord(*this, kBppKey);
    // m_nBitsPerPixel is derived from m_eBpp, so this has to follow the read of the BPP key.
    setBitsPerPixel();

    m_mOnRemove.clear();
    auto onRemove = m_mSections.find(kOnRemoveSection);
    if (onRemove != m_mSections.end()) {
        for (const auto& [sKey, sValue] : onRemove->second) {
            OnRemoveType eAction;
            // A line with an unknown word is dropped, and the rewrite then removes it from the
            // file. Names that differ only in case share one entry and the last in code-unit order
            // wins: "manila.exe" overrides "Manila.exe".
            if (decodeOnRemove(sValue, &eAction)) m_mOnRemove[sKey.toLower()] = eAction;
        }
    }
    for (const ListSection& list : kExcludeLists) {
        std::set<ChCtring>& setNames = this->*list.pField;
        setNames.clear();
        // The current section, when present, replaces what the legacy one gave.
        for (const wchar_t* szSection : {list.szLegacySection, list.szSection}) {
            auto section = m_mSections.find(szSection);
            if (section == m_mSections.end()) continue;
            // The legacy section comes first in the loop, so this throws its names away once the
            // current one is found: legacy {a, b} and current {c} give {c}, not all three.
            setNames.clear();
            for (const auto& entry : section->second) setNames.insert(entry.first.toLower());
        }
    }
    m_mWaitApps.clear();
    auto waitApps = m_mSections.find(kWaitAppsSection);
    if (waitApps != m_mSections.end())
        for (const auto& entry : waitApps->second) m_mWaitApps[entry.first.toLower()] = false;
}

// The reverse of fromSections. Starting from an empty map makes names removed from the lists
// vanish from the file, and the legacy sections with them.
void Settings::toSections() {
    m_mSections.clear();
    for (const OnOffKey& row : kOnOffKeys) setValue(row.szSection, row.szKey, encodeOnOff(this->*row.pField));
    for (const NumberKey& row : kNumberKeys) setValue(row.szSection, row.szKey, ChCtring::format(L"%d", this->*row.pField));
    // The zero padding keeps the eight digits decodeColour insists on: 0x00FFFFFF is written as
    // "#00FFFFFF".
    setValue(L"Render", L"BackColor", ChCtring::format(L"#%08X", m_dwBackColor));
    writeWord(*this, kRemoveClonesKey);
    writeWord(*this, kRenderKey);
    writeWord(*this, kScrollTypeKey);
    writeWord(*this, kBppKey);
    for (const auto& row : kRemoveActionKeys) writeWord(*this, row);
    for (const SkinKey& row : kSkinKeys) {
        // The settings program edits only the names, so there an empty name means no skin.
        bool bWritten = m_eOwner == SettingsOwner::Taskreel ? this->*row.pFlag : !(this->*row.pName).isEmpty();
        // For TaskreelConfig a name set while the flag is still false is written; for Taskreel the
        // flag decides.
        setValue(L"Config", row.szName, bWritten ? this->*row.pName : ChCtring(L"Off"));
    }
    for (const auto& [sName, eAction] : m_mOnRemove) setValue(kOnRemoveSection, sName, kOnRemoveWords[static_cast<size_t>(eAction)]);
    // The name is the key and the value is ignored on reading, but it must not be empty: the
    // parser would run on and take the next line as the value.
    for (const ListSection& list : kExcludeLists)
        for (const ChCtring& sName : this->*list.pField) setValue(list.szSection, sName, L"Exclude");
    // Only the names are saved; whether an application has been seen is not, and fromSections
    // starts each one at false.
    for (const auto& entry : m_mWaitApps) setValue(kWaitAppsSection, entry.first, L"Wait");
}

void Settings::setBitsPerPixel() {
    switch (m_eBpp) {
    case BppType::Bpp16: m_nBitsPerPixel = 16; break;
    case BppType::Bpp24: m_nBitsPerPixel = 24; break;
    case BppType::Bpp32: m_nBitsPerPixel = 32; break;
    default: m_nBitsPerPixel = screenBitsPerPixel(); break;
    }
}

// The comparison is exact and fromSections stores lower-case names, so callers pass the name
// lower-cased: with "desktop" excluded, "Desktop" would count as allowed.
bool Settings::isWindowNameAllowed(const ChCtring& sName) const { return m_setExcludeWindows.count(sName) == 0; }

bool Settings::isExecutableAllowed(const ChCtring& sName) const { return m_setExcludeExecutables.count(sName) == 0; }

// Lower-cases the name itself, so "Shell32.EXE" finds "shell32.exe". An executable without an
// entry gets Close, not NoAction.
OnRemoveType Settings::onRemoveAction(const ChCtring& sExecutable) const {
    auto entry = m_mOnRemove.find(sExecutable.toLower());
    return entry == m_mOnRemove.end() ? OnRemoveType::Close : entry->second;
}

// Looks the name up exactly as given, against lower-case keys. A name not on the list is ignored
// rather than added.
void Settings::markWaitApp(const ChCtring& sName) {
    auto entry = m_mWaitApps.find(sName);
    if (entry != m_mWaitApps.end()) entry->second = true;
}

void Settings::clearWaitApps() {
    for (auto& entry : m_mWaitApps) entry.second = false;
}

// An empty list counts as all seen, so there is then nothing to wait for.
bool Settings::allWaitAppsSeen() const {
    for (const auto& entry : m_mWaitApps)
        if (!entry.second) return false;
    return true;
}
