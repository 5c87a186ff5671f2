// The settings program's images drawn at run time, for screens wider than the handhelds' 240 and
// 480 pixels. The program embeds the two handheld classes as PNG resources; any other width
// takes the 240 class's designs drawn again, as vectors, at width / 240, so that a 720- or
// 1080-pixel screen gets crisp faces of exactly the size its scaled metric table expects instead
// of a stretched bitmap.
#pragma once

#include <vector>

namespace images {

// The 240-class image with that resource id, drawn `dScale` times as large (each side rounded
// to whole pixels), as the bytes of a PNG file. Empty when no image has that id or the scale is
// not positive.
std::vector<unsigned char> drawScaledPng(int nResourceId, double dScale);

}  // namespace images
