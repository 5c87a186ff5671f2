// The objects behind the Imaging factory's interfaces.
#pragma once

#include "device/imaging.h"

namespace device::imaging {

// A new factory with one reference.
IImagingFactory* createFactory();

}  // namespace device::imaging
