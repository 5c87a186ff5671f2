// The table of resources compiled into a program. The build's generated registration code (see
// device/gdi/Resources.cmake) is compiled into the programs themselves, so this is the one piece
// of the raster engine's resource support that a program's own target sees.
#pragma once

#include <cstddef>

namespace device {

// One compiled-in resource, as the build's generated table registers it.
struct ResourceEntry {
    const wchar_t* typeName;  // NULL when typeId is used
    unsigned typeId;
    const wchar_t* name;  // NULL when id is used
    unsigned id;
    const unsigned char* data;
    size_t size;
};
// Called before main() by the generated registration code of each program.
void registerResources(const ResourceEntry* entries, size_t count);

}  // namespace device
