// ChCaptureChanges: the exact row comparison with a picture's copy, and the copies' turnover.
#include "render/CaptureChanges.h"

#include <cstring>

namespace {

// A negative stride steps backwards through memory: at a stride of -480, row 2 starts 960 bytes
// before pTop.
const uint8_t* rowOf(const uint8_t* pTop, long nStride, int nRow) { return pTop + static_cast<long>(nRow) * nStride; }

}  // namespace

ChCaptureChanges::Change ChCaptureChanges::update(unsigned nPictureVersion, const uint8_t* pTop, int nRowBytes, int nHeight,
                                                  long nStride) {
    if (nRowBytes != m_nRowBytes || nHeight != m_nHeight) {
        // A target of another shape: no copy can be compared with it.
        for (Copy& copy : m_aCopies) copy = Copy{};
        // The version counter is not reset, so a version handed out for the old shape does not
        // match a copy made in the new one.
        m_nRowBytes = nRowBytes;
        m_nHeight = nHeight;
    }
    ++m_nClock;
    Copy* pCopy = nullptr;
    // Empty copies also carry version 0, so without the zero test a new picture would match one
    // and compare against no pixels.
    for (Copy& copy : m_aCopies)
        if (nPictureVersion != 0 && copy.nVersion == nPictureVersion) pCopy = &copy;
    if (!pCopy) return replaceOldest(pTop, nRowBytes, nHeight, nStride);
    pCopy->nUsed = m_nClock;
    const size_t nBytes = static_cast<size_t>(nRowBytes);
    auto kept = [&](int nRow) { return pCopy->aPixels.data() + static_cast<size_t>(nRow) * nBytes; };
    // With 10 rows of which 3 and 6 changed, the scans stop at 3 and 7, and rows 3 to 6 are copied
    // and returned.
    int nTop = 0;
    while (nTop < nHeight && std::memcmp(kept(nTop), rowOf(pTop, nStride, nTop), nBytes) == 0) ++nTop;
    if (nTop == nHeight) return Change{pCopy->nVersion, 0, 0};
    int nBottom = nHeight;
    while (nBottom > nTop && std::memcmp(kept(nBottom - 1), rowOf(pTop, nStride, nBottom - 1), nBytes) == 0) --nBottom;
    for (int nRow = nTop; nRow < nBottom; ++nRow) std::memcpy(kept(nRow), rowOf(pTop, nStride, nRow), nBytes);
    // Another picture made from the old content no longer finds its copy, and is redrawn whole.
    pCopy->nVersion = ++m_nVersions;
    return Change{pCopy->nVersion, nTop, nBottom};
}

ChCaptureChanges::Change ChCaptureChanges::replaceOldest(const uint8_t* pTop, int nRowBytes, int nHeight, long nStride) {
    // Unused copies have nUsed 0 and the clock is at least 1 here, so they are filled before a
    // used one is replaced.
    Copy* pOldest = &m_aCopies[0];
    for (Copy& copy : m_aCopies)
        if (copy.nUsed < pOldest->nUsed) pOldest = &copy;
    const size_t nBytes = static_cast<size_t>(nRowBytes);
    // Rows are stored top first without stride padding, the layout that update's row lookup relies
    // on.
    pOldest->aPixels.resize(nBytes * static_cast<size_t>(nHeight));
    for (int nRow = 0; nRow < nHeight; ++nRow)
        std::memcpy(pOldest->aPixels.data() + static_cast<size_t>(nRow) * nBytes, rowOf(pTop, nStride, nRow), nBytes);
    pOldest->nVersion = ++m_nVersions;
    pOldest->nUsed = m_nClock;
    return Change{pOldest->nVersion, 0, nHeight};
}
