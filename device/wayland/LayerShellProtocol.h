// The layer shell's generated client header, for C++. The protocol names an argument "namespace",
// a keyword of C++; the header is read with that word renamed (clang warns about a macro that hides
// a keyword, which is the point here).
#pragma once

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
