// The messages taskreel_testapp obeys, so that a test changes its state at the moment it chooses.
// Each is logged first ("message wParam lParam" with --log), so a test sees when it was taken.
#pragma once

#include "device/user.h"

namespace testapp {

constexpr UINT kAppMessages = 0x8000;  // WM_APP: the first message number for a program's own use
constexpr UINT kHide = kAppMessages + 1;  // hides the window
constexpr UINT kHang = kAppMessages + 2;  // stops answering messages (the thread sleeps)

}  // namespace testapp
