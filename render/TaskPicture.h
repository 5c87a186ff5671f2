// The picture the wheel shows for one task, in the form of the pass's render back end: a GDI
// bitmap at wheel scale, a labelled box drawn afresh every frame (Realtime), or an OpenGL ES or
// Direct3D Mobile texture with its quad. The task (tasks/WindowTask.h) owns one and decides where
// it stands; the picture only knows how to make, update and draw itself.
#pragma once

#include "device/gdi.h"
#include "settings/ChCtring.h"

// What a picture shows of its task. The window is null for the back window task, whose picture
// is the captured screen only.
struct TaskIdentity {
    const void* pTask;  // the task's address, named in the log lines of its picture
    HWND hWnd;
    ChCtring sWindowName;
    ChCtring sExeName;
    ChCtring sExePath;  // lower case, for the shell icon
    // The screen skin the placeholder is drawn on (Config/ScreenSkin), null when none is loaded;
    // it is of the skin size (the screen's, halved with Render/TextureHalf).
    HDC hScreenSkin = nullptr;
};

class ChTaskPicture {
public:
    virtual ~ChTaskPicture() = default;

    // Makes the placeholder picture (the window's name, executable, memory and icon); false
    // (logged) when the back end could not make it, and the task is then dropped.
    virtual bool create(const TaskIdentity& task) = 0;
    // Whether the picture keeps geometry that must follow every move of a visible task (the 3D
    // back ends' vertices, with the task's alpha in Direct3D Mobile's vertex colour); the GDI back
    // ends work out their rectangle when they draw.
    virtual bool placesOnMove() const { return false; }
    virtual void place(int /*nX*/, int /*nY*/, float /*fScale*/, float /*fAlpha*/) {}
    // Draws the picture centred at (nX, nY) at that scale of the screen, with the task's alpha,
    // into the back end's target. Called inside the window manager's frame.
    virtual void draw(int nX, int nY, float fScale, float fAlpha) = 0;
    // The screen capture the frame composed into the back end's capture target becomes the
    // picture.
    virtual void updateFromCapture() = 0;
    // A fresh screenshot of the whole screen while the window is in front, asked for while the
    // switcher is hidden. Only the 3D back ends take one; the GDI back ends take theirs only when
    // the switcher is invoked.
    virtual void updateTexture(HWND /*hWnd*/) {}
};
