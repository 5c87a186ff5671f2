// The settings program's view of the screen: one global record of its size, depth, the height
// of the bar at its bottom, the size class and the metric table of that class; and the two
// rectangle operations every partial repaint uses.
//
// The record is filled once at start-up by the program's window (read from the system, then
// chooseMetrics) and is read-only for everything else, except that the settings page's button
// bar overwrites the bottom bar height with its own height when it is built.
#pragma once

#include "config_app/Metrics.h"
#include "device/types.h"

struct ChScreenGeometry {
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    // Every memory bitmap of the program is created with this depth.
    int m_nBitsPerPixel = 16;
    // First the shell's task bar, then the settings page's button bar: the page's list area is
    // the screen minus this height.
    int m_nBottomBarHeight = 0;
    int m_nSizeClass = kSizeClassUnknown;
    ChMetrics m_metrics;
    // The metric table's scale against the 240 table (ChMetrics::scale).
    double m_dScale = 0.0;

    // Whether the images are drawn at m_dScale rather than taken from the PNG resources: on every
    // screen whose width has no table of its own.
    bool imagesDrawn() const { return m_nSizeClass == kSizeClassScaled; }

    // Screen size and depth from the system metrics and the display, and the task bar's height
    // (window class "HHTaskBar", else "Tray"). False when no task bar with a height exists.
    bool readFromSystem();
    // Picks the size class from the screen width and fills the metric table. False for a width
    // below 240, which the program refuses to run on.
    bool chooseMetrics();
};

extern ChScreenGeometry s_geometry;

// A dirty rectangle whose left and right are both 0 counts as empty. This differs from
// IsRectEmpty: a rectangle starting at x 0 with some width is not empty, whatever its height.
bool isDirtyRectEmpty(const RECT& rc);

// Grows acc to hold r; an empty acc simply becomes r.
void unionRect(RECT& acc, const RECT& r);

// Limits r to the page's list area (the screen above the bottom bar). Negative left and top are
// moved to 0 and the amounts stored in clipOffset, so the caller can start its copy that far
// into its own bitmap. Returns true when anything of the rectangle's height is left.
bool clipToListArea(RECT& r, POINT& clipOffset);
