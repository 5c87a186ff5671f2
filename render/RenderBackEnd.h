// The seam between the switcher's frame and its render back ends (GDI, Realtime, Direct3D Mobile,
// OpenGL ES). Each back end owns its own state (window DC, off-screen and capture bitmaps, EGL
// handles, the Direct3D Mobile device) and makes the task pictures of its own form. ChMainFrame
// holds one, chosen by Config/Render in render/RenderBackEndFactory.cpp, the only place the
// render type is examined; the window manager and the tasks reach it through the frame's
// services. A new back end is a new class here plus one case in the factory.
#pragma once

#include <memory>

#include "device/gdi.h"
#include "render/TaskPicture.h"

// What a frame of a back end draws and asks of the frame: the wheel (the window manager's
// render), and whether the switcher is still shown after it (a wheel frame can hide it).
class ChFrameContent {
public:
    virtual ~ChFrameContent() = default;
    virtual void drawWheel() = 0;
    virtual bool isShown() const = 0;
};

class ChRenderBackEnd {
public:
    virtual ~ChRenderBackEnd() = default;

    // Creates the back end's state for the main window, logging each step; false ends the pass.
    virtual bool create(HWND hWnd) = 0;
    // Why create failed, in words for the person who started the program (the report log, when
    // on, has every step).
    virtual const wchar_t* failureReason() const { return L"the render back end could not be created"; }
    // One frame: prepare the target, let the frame draw the wheel, and put the result on the
    // screen while the switcher is still shown.
    virtual void render(ChFrameContent& content) = 0;
    // Make the back end ready for drawing calls of the calling code (OpenGL ES binds its
    // context, Direct3D Mobile begins a scene); clearCurrent undoes it. The GDI back ends have
    // nothing to bind.
    virtual bool makeCurrent() { return true; }
    virtual void clearCurrent() {}
    // Releases everything create made, also after a create that failed part-way.
    virtual void destroy() = 0;

    // The GDI drawing target of the wheel, of the screen's size; null for the 3D back ends.
    virtual HDC targetDC() const { return nullptr; }
    // The memory DC a screen capture is composed into; null when the back end takes none.
    virtual HDC captureDC() const { return nullptr; }
    // The capture target for one capture: taken before the capture is composed and given back
    // before a picture is rebuilt from it (Direct3D Mobile draws through its capture surface's
    // own DC, which must be released before the surface is copied).
    virtual HDC acquireCaptureDC() { return captureDC(); }
    virtual void releaseCaptureDC(HDC /*hDC*/) {}
    // The size of one window texture (powers of two); 0 x 0 for the GDI back ends.
    virtual SIZE textureSize() const { return SIZE{0, 0}; }

    // Whether the switcher captures the screen for this back end at all (Realtime draws boxes).
    virtual bool takesCaptures() const { return true; }
    // Whether a capture is stretched to half size straight into the capture target (textures
    // of half the screen's size).
    virtual bool capturesAtHalfSize() const { return false; }
    // Whether a half-size capture is stretched in a 16-bit bitmap of its own and then copied to
    // the capture target, rather than stretched into the target itself.
    virtual bool composesHalfCaptureApart() const { return false; }

    // A task's picture in this back end's form; it may be made before create (it draws only
    // inside frames) and must be destroyed before destroy.
    virtual std::unique_ptr<ChTaskPicture> createPicture() = 0;

    // The back-colour quad that dims the captured screen behind the wheel, built once per task
    // list, drawn every frame and released with the task list; the GDI back ends have none.
    virtual void createBack() {}
    // Whether the back end has that quad at all (OpenGL ES: only when Render/BackColor has alpha).
    virtual bool hasBackQuad() const { return false; }
    virtual void renderBack() {}
    virtual void destroyBack() {}
    // Blending is off while the back window is drawn, so that it covers the previous frame
    // completely, and on again afterwards whatever Render/Alpha says.
    virtual void setBlending(bool /*bOn*/) {}

    // The screen skin the frame loaded (null when none): new tasks' placeholders are drawn on it.
    void setScreenSkin(HDC hSkin) { m_hScreenSkin = hSkin; }
    HDC screenSkin() const { return m_hScreenSkin; }

private:
    HDC m_hScreenSkin = nullptr;
};
