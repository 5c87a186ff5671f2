// The private window messages both programs share: the one place their numbers are defined.
//
// Taskreel's main window (class "TaskreelClass", title "Taskreel") receives them: UM_ACTIVATE
// from a second start of Taskreel (wParam: the window the user came from), UM_UPDATE_FOREGROUND
// from its own threads, and UM_RESTART from TaskreelConfig after Apply (both parameters 0).
#pragma once

#include "device/user.h"

#define UM_ACTIVATE (WM_USER + 32)
#define UM_UPDATE_FOREGROUND (WM_USER + 33)
#define UM_RESTART (WM_USER + 34)

static_assert(UM_ACTIVATE == 1056 && UM_UPDATE_FOREGROUND == 1057 && UM_RESTART == 1058,
              "the numbers are the contract between the two programs and a second start");
