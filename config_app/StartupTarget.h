// The settings program's side of the start-up shortcut: the switcher's path is derived from the
// settings program's own, and the shortcut is kept in step with StartUp/AutoStartUp on Apply.
#pragma once

#include "settings/ChCtring.h"

// The path cut at the first "Config.exe" (case-sensitive) with ".exe" appended, so
// "\x\TaskreelConfig.exe" gives "\x\Taskreel.exe"; just ".exe" when the name is not there.
ChCtring switcherPathFrom(const ChCtring& sOwnPath);

// Creates or deletes the shortcut as StartUp/AutoStartUp (`bAutoStartUp`) says, for the switcher
// beside this program. The settings program keeps no report log, so the steps are not written down;
// false when the shortcut could not be brought in step (the user is told).
bool updateStartupShortcut(bool bAutoStartUp);
