// The wheel's arithmetic: slot pitch, wrap-around copies, visibility, the remove lines, the
// spring-back step and the task alpha. Pure functions of the screen size, so that the rules can
// be checked without a display.
#pragma once

namespace wheel {

// The vertical distance between two slots: trunc(H * 0.8 + 40).
int pitch(int nScreenHeight);

// The last task is drawn again above slot 0.
bool showsCopyBefore(int nOffset, int nScreenHeight);
// The first task is drawn again below the last slot.
bool showsCopyAfter(int nOffset, int nTasks, int nScreenHeight);

// A quad centred at (x, y) of scale s overlaps the screen.
bool isVisible(int nX, int nY, float fScale, int nScreenWidth, int nScreenHeight);
// The centre is beyond three quarters or below one quarter of the width.
bool isPastRemoveLine(int nX, int nScreenWidth);
// The quad lies wholly right or wholly left of the screen.
bool isOffScreen(int nX, float fScale, int nScreenWidth);

// One frame of the spring back towards the horizontal centre: 5 pixels, or the last few at once.
int springBackStep(int nX, int nScreenWidth);

// Opacity in percent at the wheel scale, 1 at full screen.
float taskAlpha(int nOpacityPercent, float fScale);

}  // namespace wheel
