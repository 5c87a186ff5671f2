// The input panel placed where a program asks for it.
//
// Matchbox keeps its keyboard (a TOOLBAR window) at the bottom of the screen and ignores a plain
// move: placed at y 584 on a 480x800 screen it stays at 656 and covers whatever the program has
// there. A program that needs the panel elsewhere (the settings program keeps it directly above
// its button bar) gets a keyboard of the layer's own instead: a second matchbox-keyboard started
// with --xid, embedded (XEmbed) into a window of the layer that the window manager does not
// manage, so it stays exactly where it is put. The keyboard types into the focused window like
// the shell's own.
//
// Also the input method calls the handheld offers: there is one input method, the keyboard.
#pragma once

#include "device/imaging.h"
#include "device/types.h"

namespace device {

// Shows the hosted panel at rect (screen coordinates), above every window; starts its keyboard
// on first use. False when no keyboard could be started or embedded.
bool showHostedInputPanel(const RECT& rect);
// Hides the hosted panel; its keyboard keeps running for the next show.
void hideHostedInputPanel();
// Ends the hosted keyboard and its window (at the program's exit).
void stopHostedInputPanel();
// Where the hosted panel shows now; false when it is hidden.
bool hostedInputPanelRect(RECT& rect);

}  // namespace device

// The class id of the device's one input method, the keyboard.
extern const CLSID CLSID_MatchboxKeyboard;
// The current input method.
int SipGetCurrentIM(CLSID* clsid);
// Selects an input method again, so the panel takes its default rectangle; only the keyboard
// exists. FALSE for any other id.
int SipSetCurrentIM(CLSID* clsid);
