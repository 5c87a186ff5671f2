// The user area on the Wayland host. The entry points in Windows.cpp, WindowPlacement.cpp,
// Enumeration.cpp, Messages.cpp and Input.cpp hand their work here when the device runs on a
// Wayland compositor (device/wayland.h); everything host-independent (classes, window records,
// message queues, timers) is shared with the X11 host.
//
// Handles: this process's windows are numbered so that every process of the device can tell them
// apart (kOwnWindowBit, the process id and a counter); other applications' windows are the
// bridge's toplevel handles (at least device::wayland::kToplevelBase).
#pragma once

#include <string>

#include "UserState.h"

namespace device::user::wayland_host {

// ---- This process's windows (WaylandWindows.cpp) ----
// Gives a new window record its handle; false when there is no compositor.
bool createWindow(WindowRecord& record);
// Makes the compositor's side of the window once its record is in the window table (a window that
// covers the output is an overlay, any other a toplevel) and publishes it to the device.
void attachSurface(const WindowPtr& record, int x, int y, int width, int height);
void destroyWindow(const WindowRecord& record);
void setTitle(const WindowRecord& record, const std::wstring& title);
BOOL showOwn(const WindowPtr& record, int command);
// Whether the window is on the compositor's screen.
bool onScreen(const WindowRecord& record);
// The foreground window: this process's full-screen window from its showing until it is hidden or
// the program brings another application to the front (an overlay is above every application and
// keeps the keyboard while shown), else the activated toplevel.
HWND foregroundWindow();
// Another application comes to the front at the program's request: this process's windows that
// were in front hear of it (WM_WINDOWPOSCHANGED), as from a window manager.
void ownWindowsLeaveFront();
bool ownWindowHandle(HWND window);

// ---- Other applications' windows (WaylandTasks.cpp) ----
bool isToplevel(HWND window);
BOOL showToplevel(HWND window, int command);
BOOL activateToplevel(HWND window);
std::wstring toplevelTitle(HWND window);
// The process whose executable the toplevel's application id names, among the processes on this
// compositor; 0 when none does (the compositor does not say which process a window is of).
DWORD toplevelProcess(HWND window);
// Topmost first: this process's shown windows, then the toplevels in the order of activation.
std::vector<HWND> topLevelWindows();
bool screenSize(int& width, int& height);

// ---- Windows of other processes of this device, and messages to them (WaylandPosts.cpp) ----
// The device-wide directory of windows made by the device's programs: class and title.
void publishWindow(const WindowRecord& record);
void withdrawWindow(const WindowRecord& record);
// A window of any process of this device whose class and title match (null matches anything).
HWND findPublishedWindow(LPCWSTR className, LPCWSTR windowName);
bool isPublishedWindow(HWND window);
std::wstring publishedClass(HWND window);
DWORD publishedProcess(HWND window);
// Posts to a window of another process of this device; false when it is gone.
bool postToProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace device::user::wayland_host
