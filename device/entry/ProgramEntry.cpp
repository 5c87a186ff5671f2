// The process entry of a program on the device layer: hands over to the program's WinMain.
#include "device/kernel.h"

namespace {
constexpr int kShowNormal = 1;
}

int main() { return WinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), kShowNormal); }
