// X events of a thread's connection become that thread's window messages here, and only here.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "UserState.h"

namespace device::user {

// The private ClientMessage type that carries a message posted from another process:
// l[0] message, l[1] wParam, l[2] lParam (32 bits each).
constexpr const char* kPostedMessageAtom = "_TASKREEL_MESSAGE";

// Translates one event: messages the handheld posts go to the queue, messages it sends go to
// the window procedure at once.
void translateEvent(MessageQueue& queue, XEvent& event);
// Delivers what a batch of events changed once per window (stacking, activation, screen size).
void finishTranslation(MessageQueue& queue);
// The text a WM_KEYDOWN produced, for TranslateMessage; empty for keys without characters.
std::wstring charactersOfKey(const MSG& keyDown);
// The handheld's virtual-key code of an X key symbol (0 when it has none).
UINT virtualKeyOf(KeySym symbol);

}  // namespace device::user
