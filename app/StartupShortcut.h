// The switcher's start-up shortcut check, made each time the application is created.
#pragma once

// Keeps the shortcut in step with StartUp/AutoStartUp. Returns false when the program was started
// from the Startup folder although the setting is now off: it must end at once.
bool updateStartupShortcut();
