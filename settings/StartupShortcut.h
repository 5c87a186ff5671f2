// The start-up shortcut "Taskreel.lnk" in the device's Startup folder, kept in step with
// StartUp/AutoStartUp by both programs: created when the setting is on and no shortcut exists,
// deleted when the setting is off. An existing shortcut is never rewritten.
#pragma once

#include "settings/ChCtring.h"
#include "settings/LogSink.h"

// The shortcut's text for the program at `sTargetPath`: the number of characters after the
// number, "#", the quoted path and " -hidden -startup", with no line break.
ChCtring startupShortcutText(const ChCtring& sTargetPath);

// What became of the shortcut: the Startup folder could not be found (nothing was done then),
// the shortcut is in step with the setting, or creating or deleting it failed.
enum class ShortcutSync { NoStartupFolder, InStep, Failed };

// Checks the shortcut and creates or deletes it as StartUp/AutoStartUp (`bAutoStartUp`) says,
// handing a line for each step to `log`.
ShortcutSync syncStartupShortcut(const ChCtring& sTargetPath, bool bAutoStartUp, const LogSink& log);
