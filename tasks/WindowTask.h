// One task of the switcher: a top-level window of another application and the picture the wheel
// shows for it, in the form of the pass's back end.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "device/gdi.h"
#include "render/RenderBackEnd.h"
#include "render/TaskPicture.h"
#include "settings/Config.h"

struct CloneEntry {
    int count = 0;
    bool shown = false;
};
typedef std::map<ChCtring, CloneEntry> CloneRegistry;
typedef std::map<std::pair<ChCtring, ChCtring>, CloneEntry> ClonePairRegistry;

class ChWindowTask {
public:
    // The task's picture is made by `renderer`, which must outlive the task.
    explicit ChWindowTask(ChRenderBackEnd& renderer);
    ~ChWindowTask();
    ChWindowTask(const ChWindowTask&) = delete;
    ChWindowTask& operator=(const ChWindowTask&) = delete;

    // Fills the names and the back end's picture; a task whose create fails is destroyed. sPath
    // is the executable of the window's process ("" when unknown), as the task list found it.
    bool create(HWND hWnd, const ChCtring& sPath);

    void moveWindow(int nY, float fScale);
    bool visible() const;
    // The spring-back step, then the back end's drawing when the task is visible.
    void draw();
    // Screenshots: the frame's capture (in its back end's capture target) becomes the picture;
    // and a fresh screenshot of the whole screen for the 3D back ends (the GDI back ends take
    // theirs only when the switcher is invoked).
    void updateFromCapture();
    void updateTexture(HWND hWnd);
    bool isPastRemoveLine() const;
    bool isOffScreen() const;
    float alpha() const;

    HWND m_hWnd;
    int m_nX;
    int m_nY;
    float m_fScale;
    bool m_bReturning;
    wchar_t* m_szExePath;
    OnRemoveType m_eOnRemove;
    ChCtring m_sExeName;
    ChCtring m_sWindowName;
    CloneRegistry::iterator m_itWindowName;
    CloneRegistry::iterator m_itProcessName;
    ClonePairRegistry::iterator m_itWindowProcessName;
    bool m_bRegistered;

private:
    ChRenderBackEnd& m_renderer;
    // The back end's picture; made by create.
    std::unique_ptr<ChTaskPicture> m_pPicture;
};
