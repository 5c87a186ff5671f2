// "TaskreelImages.dll": the settings program's image designs and their painter (cairo), in a module
// of their own that the program opens only when a screen needs images drawn at run time. Linked
// into the program, cairo would bring FreeType, fontconfig and libpng in at every start, before
// the device layer opens them itself on first use (and a device without them could not start the
// program at all).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ScaledImages.h"

// The image of that 240-class resource id drawn `dScale` times as large, as a PNG file in a block
// of `*pnSize` bytes that the caller gives back with taskreelFreeImageBytes; null when there is no
// such image or the scale is not positive.
extern "C" __attribute__((visibility("default"))) unsigned char* taskreelDrawScaledPng(int nResourceId, double dScale,
                                                                                      size_t* pnSize) {
    if (pnSize == nullptr) return nullptr;
    *pnSize = 0;
    std::vector<unsigned char> png = images::drawScaledPng(nResourceId, dScale);
    if (png.empty()) return nullptr;
    auto* pBytes = static_cast<unsigned char*>(std::malloc(png.size()));
    if (pBytes == nullptr) return nullptr;
    std::memcpy(pBytes, png.data(), png.size());
    *pnSize = png.size();
    return pBytes;
}

extern "C" __attribute__((visibility("default"))) void taskreelFreeImageBytes(unsigned char* pBytes) { std::free(pBytes); }
