// TaskreelConfig's entry: the settings program's one window runs until Close. Exit codes: 0, or
// -1 when start-up failed (no COM or Imaging factory, no task bar, an unsupported screen width,
// no bitmap or window).
#include "config_app/ConfigWindow.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPWSTR /*lpCmdLine*/, int /*nCmdShow*/) {
    ChConfigWindow window;
    return window.run(hInstance);
}
