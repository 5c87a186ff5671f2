// The one task list and wheel of the switcher: which windows are tasks, in which order they are
// shown, and how a frame of the wheel is drawn.
#pragma once

#include <map>
#include <set>

#include "tasks/FrameServices.h"
#include "tasks/WindowTask.h"

// Windows order as unsigned 32-bit numbers, their X ids.
struct WindowOrder {
    bool operator()(HWND a, HWND b) const { return HandleToULong(a) < HandleToULong(b); }
};

class ChWindowManager {
public:
    // The frame's services must outlive the task list.
    explicit ChWindowManager(ChFrameServices& frame);
    ~ChWindowManager();
    ChWindowManager(const ChWindowManager&) = delete;
    ChWindowManager& operator=(const ChWindowManager&) = delete;

    bool refresh();
    void enumWindows(HWND hWnd);
    ChWindowTask* findTask(HWND hWnd) const;
    // A fresh picture for the application in front, asked for while the switcher is hidden.
    void updateForegroundWindow();
    int displayIndexOf(HWND hWnd, int* pnCount);
    void stop();
    void destroy();

    // One frame of the wheel into the back end's target.
    void render();
    void resetClock();
    // The frame's dt from the clock reading dNow: never 0, so that every frame draws.
    double frameTime(double dNow);
    // Whether the picture still changes without input: motion, snap, zoom, a removal, a task
    // springing back, the motor still to be switched off. When it does not, the frame may stop
    // drawing until input or a new picture arrives.
    bool isAnimating() const;
    // After frames paused, the next frame's time step starts now rather than at the last frame
    // before the pause, which the wheel would otherwise take as one long step.
    void resumeClock();

    // The stylus, with its position in pixels.
    void LButtonDown(int x, int y);
    void MouseMove(int x, int y);
    void LButtonUp(int x, int y);
    void switchTo(HWND hWnd);
    void zoomOutFrom(HWND hWnd);
    // A key pressed while the wheel is shown (WheelKeys.cpp). False when the key does nothing.
    bool keyDown(UINT nKey);

    // The wheel's motion. The stroke and flick parts take the clock readings they use, so that the
    // motion can be replayed exactly.
    void strokeDown(int y, double dNow);
    void strokeMove(int y, double dNow, DWORD dwTick);
    // The millisecond tick of a clock reading, as strokeMove takes it.
    static DWORD ticksAt(double dNow) { return static_cast<DWORD>(static_cast<long long>(dNow * 1000.0)); }
    void flick(double dNow);
    void wheelStep(double dFrameTime, double dNow);
    void wrapOffset();
    void resetMotion();
    // The back-colour quad that dims the captured screen behind the wheel.
    bool createBack();
    void renderBack();
    void destroyBack();

    int taskCount() const { return m_nTasks; }
    ChWindowTask* task(int nIndex) const { return m_pTasks[nIndex]; }
    int offset() const { return m_nOffset; }

    std::map<HWND, ChWindowTask*, WindowOrder> m_mWindows;
    std::map<HWND, bool, WindowOrder> m_mSeen;
    std::set<HWND, WindowOrder> m_setNewWindows;
    CloneRegistry m_mWindowNames;
    CloneRegistry m_mProcessNames;
    ClonePairRegistry m_mWindowProcessNames;
    // The executable of each window's process, which cannot change while the window lives: asked
    // once, kept while the window is listed and its process runs (a window id of a client that
    // went may be given to a new window), dropped by the first refresh that no longer lists it.
    struct ProcessFacts {
        DWORD dwProcessId = 0;
        ChCtring sExePath;
        bool bListed = false;
    };
    std::map<HWND, ProcessFacts, WindowOrder> m_mProcesses;
    ChWindowTask** m_pTasks;
    int m_nTasks;
    int m_nOffset;
    int m_nLastX;
    int m_nLastY;
    int m_nDownX;
    int m_nDownY;
    bool m_bPressed;
    bool m_bCoasting;
    bool m_bTapStops;
    bool m_bTracking;
    int m_nDirection;
    bool m_bZoomOut;
    bool m_bSwitching;
    bool m_bRemoving;
    bool m_bWrapBefore;
    bool m_bWrapAfter;
    bool m_bDragLeft;
    int m_nZoomIndex;
    double m_dZoomElapsed;
    int m_nSwitchFrom;
    int m_nSwitchTo;
    int m_nTouched;
    double m_dDownTime;
    ChWindowTask* m_pBackTask;
    bool m_bStopped;
    bool m_bFrozen;
    bool m_bVibrating;
    double m_dVibrateStart;
    double m_dFreezeStart;
    double m_dFlingFactor;
    double m_dSpeed;
    DWORD m_nLastMoveTick;
    int m_nSnapTarget;
    int m_nSnapIndex;
    bool m_bSnapVibrate;
    bool m_bSnapTargetSet;
    double m_dLastFrame;
    bool m_bClockStarted;
    // The current stroke segment, and the phase of the previous frame's wheel step.
    int m_nStrokeDY;
    double m_dStrokeStart;
    int m_nPrevPhase;
    bool m_bPrevPhaseSet;
    // The wheel turns to m_nSnapTarget because a key asked for it (WheelKeys.cpp).
    bool m_bKeyStep = false;
    // The window the wheel last opened from (zoomOutFrom), where Escape goes back to.
    HWND m_hCameFrom = nullptr;

private:
    void registerClones(ChWindowTask* pTask);
    void unregisterClones(ChWindowTask* pTask);
    void clearShown();
    // Whether the RemoveClones rule shows this task, marking its group as shown.
    bool placeByCloneRule(ChWindowTask* pTask);
    void dropDeadTasks();
    void createNewTasks();
    void fillArray();
    bool passesFilter(HWND hWnd);
    // The full path of the window's executable ("" when unknown), from m_mProcesses when it knows.
    ChCtring executableOf(HWND hWnd);
    void dropUnlistedProcesses();
    bool hasBackTask() const;
    void vibrate(double dNow);
    void snapApproach(double dFrameTime, double dNow);
    void applyFriction(double dFrameTime);
    // The slot under a y position: p is the exact pitch, not truncated.
    int slotAt(int y) const;
    RemoveActionType sideAction() const;
    bool mayDragSideways(const ChWindowTask* pTask) const;
    // One frame of a removal; true when the task left the screen and its action was carried out.
    bool removeStep(double dFrameTime);
    // The refresh after a removal; false when the list is empty afterwards.
    bool finishRemoval();
    // The zoom or switch animation's frame; the zooming task is drawn over all others.
    void renderSwitch(double dFrameTime, int nZoomSlot);
    void drawCopy(ChWindowTask* pTask, int nY, const wchar_t* szMoveSection, const wchar_t* szRenderSection);
    // The keys' steps (WheelKeys.cpp): the display index nearest the centre, a turn by whole
    // slots, its motion per frame, and the centre task's removal to the left.
    int centreSlot() const;
    void turnBySlots(int nSlots);
    void keyStepApproach(double dFrameTime, double dNow);
    void removeCentreTask();

    ChFrameServices& m_frame;
};

extern ChWindowManager* s_pManager;
