// The settings page's contents: every item in display order, with its texts, ids and the field
// of the Settings record it edits, followed by the button bar.
#pragma once

#include "config_app/Listener.h"

class ChSettingsPage;
class ChBarCommandListener;
class Settings;

// Ids the window hears from the page's buttons.
inline constexpr int kSwatchButtonId = 1;
inline constexpr int kBackSkinBrowseId = 4097;
inline constexpr int kScreenSkinBrowseId = 4098;
// Base ids of the four lists; a list's pick button reports its base id + 1.
inline constexpr int kExcludeWindowsListId = 10000;
inline constexpr int kExcludeProcessesListId = 20000;
inline constexpr int kRemoveActionsListId = 30000;
inline constexpr int kWaitAppsListId = 40000;
// The first section header's id; each next header's id is 100 more.
inline constexpr int kFirstSectionHeaderId = 50000;

void buildPageContents(ChSettingsPage& page, Settings& settings, ChListener* pWindow, ChBarCommandListener* pCommands);
