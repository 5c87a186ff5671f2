// The input tool's commands, one a line, each answered by zero or more lines of data and then a
// last line "ok" or "error <why>":
//
//   down X Y                     the stylus touches the output at (X, Y), in output pixels
//   move X Y                     it moves there (touching or not)
//   up                           it lifts
//   tap X Y                      down and up at one place
//   drag X1 Y1 X2 Y2 STEPS       down at the first place, STEPS moves on the straight line to the
//                                second, up there
//   key NAME                     presses and releases a key (a keysym name: F12, Escape, Return,
//                                BackSpace, a, 7, space...), without modifiers
//   toplevels                    one line per toplevel: app id TAB title TAB states (activated,
//                                maximized, minimized, fullscreen, separated by commas), in the
//                                order the compositor announced them; tabs and line breaks in a
//                                title are sent as spaces
//   wait-toplevels N TIMEOUT_MS  answers once at least N toplevels exist ("error" at the time-out);
//                                the server keeps it pending (Server.cpp)
//
// Every answer comes after a round trip: "ok" means the compositor has handled the events.
#pragma once

#include <string>
#include <vector>

namespace taskreel::input {

class Compositor;

std::vector<std::string> words(const std::string& line);

// Runs one command other than wait-toplevels; the returned text holds the answer's lines, each
// ending in a line break.
std::string runCommand(Compositor& compositor, const std::vector<std::string>& command);

// Whether a line of an answer is its last one ("ok" or "error <why>").
bool isFinalLine(const std::string& line);

}  // namespace taskreel::input
