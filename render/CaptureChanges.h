// Which rows of a capture target changed since a picture was last made from it, so that the
// picture is redrawn only where its source changed, and not at all when nothing did.
//
// The tracker keeps copies of the target's pixels as a few pictures were last made from them (two:
// the back window's capture, over its skin, alternates with the task's own),
// each under a version number that the picture remembers. A picture whose version is still kept
// is compared row by row with the target now; any other is redrawn whole, and its copy then
// takes the place of the one used longest ago. The comparison is exact (the rows themselves, not a
// digest), so a picture is never left with a stale row.
#pragma once

#include <cstdint>
#include <vector>

class ChCaptureChanges {
public:
    // The rows [nTop, nBottom) (counted from the picture's top) that a picture must redraw, and
    // the version it is made from afterwards; empty (nTop == nBottom) when nothing changed.
    struct Change {
        unsigned nVersion;
        int nTop;
        int nBottom;
    };

    // The target: nHeight rows of nRowBytes bytes, the top row at pTop, each next row nStride
    // bytes on (negative for a bottom-up bitmap). nPictureVersion is the version the picture
    // was made from (0: none, or not from this target).
    Change update(unsigned nPictureVersion, const uint8_t* pTop, int nRowBytes, int nHeight, long nStride);

private:
    struct Copy {
        std::vector<uint8_t> aPixels;
        unsigned nVersion = 0;
        unsigned nUsed = 0;  // the tracker's clock at its last use
    };
    Change replaceOldest(const uint8_t* pTop, int nRowBytes, int nHeight, long nStride);

    Copy m_aCopies[2];
    int m_nRowBytes = 0;
    int m_nHeight = 0;
    unsigned m_nVersions = 0;  // versions handed out so far
    unsigned m_nClock = 0;
};
