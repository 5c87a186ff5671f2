// The settings record shared by Taskreel and TaskreelConfig, and the settings file behind it.
//
// Reading: load() finds "Taskreel.ini.txt" beside the program, parses it into the section map,
// decodes every key of the key table (Settings.cpp) into the fields, and at once writes the file
// back in normalised form. No content of the file is an error: every text decodes to some value.
//
// The file is UTF-8, so a file of ASCII text is the same bytes either way and a name in any
// script survives it; a file that is not UTF-8 was written in the old single-byte form
// (Windows-1252) and reads as such.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "settings/ChCtring.h"
#include "settings/LogSink.h"
#include "settings/ProgramFolder.h"

enum class ScrollType { Continuous = 0, Kinetic = 1, Snap = 2, KineticSnap = 3 };
enum class RenderType { GDI = 0, D3D = 1, OpenGL = 2, Realtime = 3 };
enum class RemoveClonesType { None = 0, SameWindowName = 1, SameProcessName = 2, SameWindowAndProcessName = 3 };
enum class RemoveActionType { Remove = 0, NoAction = 1, Close = 2, Hide = 3 };
enum class OnRemoveType { NoAction = 0, Close = 1, Hide = 2 };
enum class BppType { Bpp16 = 0, Bpp24 = 1, Bpp32 = 2, Default = 3 };

// Section name -> (key -> value), both levels in code-unit order.
typedef std::map<ChCtring, ChCtring> KeyMap;
typedef std::map<ChCtring, KeyMap> SectionMap;

class IniFile {
public:
    virtual ~IniFile() = default;

    bool hasKey(const ChCtring& sSection, const ChCtring& sKey) const;
    const ChCtring& value(const ChCtring& sSection, const ChCtring& sKey) const;
    void setValue(const ChCtring& sSection, const ChCtring& sKey, const ChCtring& sValue);

    // What is at settingsPath: no file, a settings file that was read, or something that is not
    // one to read (not a regular file, not readable, or far larger than any settings file),
    // which is then never written over either.
    enum class FileState { Missing, Read, Unusable };
    // Parses settingsPath into the section map, adding to what it holds, and says what it found.
    FileState readFile();
    // Writes the whole section map to settingsPath; false when the file was left as it was. The
    // file holds the old text or the new one whatever fails (a full disk, a kill, a second writer
    // at the same time): see WriteFileContentW. A read-only file, and anything readFile would not
    // read, is left as it was. A symbolic link stays a link and its target gets the text.
    bool writeFile();
    // Whether a section name, key or value comes back from the file whole: the reader keeps at
    // most 999 characters of each.
    static bool fitsInFile(const ChCtring& sText);
    // The section map as the report log copies it, one message per line (handed to the log by
    // the program, which keeps the log).
    void dumpToLog(const LogSink& log) const;
    void unload();

    const SectionMap& sections() const { return m_mSections; }
    const ChCtring& settingsPath() const { return m_sSettingsPath; }
    void setSettingsPath(const ChCtring& sPath) { m_sSettingsPath = sPath; }

protected:
    SectionMap m_mSections;
    ChCtring m_sSettingsPath;

private:
    // The section map as the file's text.
    std::wstring text() const;
    void nextChar();
    bool parseSection();
    void parseKeyLine();

    // The parser's working state: the file's decoded text and the place in it.
    const std::wstring* m_pText = nullptr;
    size_t m_nPosition = 0;
    ChCtring m_sCurrentSection;
    ChCtring m_sCurrentKey;
    ChCtring m_sCurrentValue;
    int m_nCurrentChar = -1;
};

// Which program a Settings record belongs to: the two differ in their reset values and in how
// they write the skin names.
enum class SettingsOwner { Taskreel, TaskreelConfig };

class Settings : public IniFile {
public:
    explicit Settings(SettingsOwner eOwner);

    // Finds, reads, decodes and rewrites the settings file; reset values when there is none.
    void load();
    void loadDefaults();
    void fromSections();
    void toSections();

    bool isWindowNameAllowed(const ChCtring& sName) const;
    bool isExecutableAllowed(const ChCtring& sName) const;
    OnRemoveType onRemoveAction(const ChCtring& sExecutable) const;
    void markWaitApp(const ChCtring& sName);
    void clearWaitApps();
    bool allWaitAppsSeen() const;

    SettingsOwner owner() const { return m_eOwner; }

    bool m_bLog;
    bool m_bEnum;
    bool m_bRenderDebug;
    bool m_bProfile;
    bool m_bAlpha;
    bool m_bBilinearFiltering;
    bool m_bMultithread;
    bool m_bShowProcInfo;
    int m_nVibrate;
    int m_nFreeze;
    bool m_bTextureHalf;
    bool m_bKineticTest;
    bool m_bHideWhileInactive;
    bool m_bCloseOnDeactivate;
    bool m_bNotifyUpdate;
    bool m_bBackTexture;
    bool m_bBackSkin;
    int m_nBackSkinOpacity;
    ChCtring m_sBackSkin;
    bool m_bScreenSkin;
    int m_nScreenSkinOpacity;
    ChCtring m_sScreenSkin;
    bool m_bAutoStartUp;
    int m_nWaitTimeout;
    bool m_bWaitApps;
    std::map<ChCtring, bool> m_mWaitApps;
    int m_nWaitAppsNum;
    int m_nVibroNum;
    int m_nSnapSpeed;
    int m_nZoomTime;
    RemoveActionType m_eRemoveLeft;
    RemoveActionType m_eRemoveRight;
    RemoveClonesType m_eRemoveClones;
    BppType m_eBpp;
    int m_nBitsPerPixel;
    ScrollType m_eScrollType;
    RenderType m_eRender;
    bool m_bHighPriority;
    int m_nOpacity;
    int m_nScrollSpeed;
    int m_nRemoveSpeed;
    int m_nUpdateTime;
    unsigned int m_dwBackColor;
    std::map<ChCtring, OnRemoveType> m_mOnRemove;
    std::set<ChCtring> m_setExcludeWindows;
    std::set<ChCtring> m_setExcludeExecutables;

private:
    void setBitsPerPixel();
    SettingsOwner m_eOwner;
};

// The pass's settings, owned by the program (null between passes).
extern Settings* s_pSettings;
