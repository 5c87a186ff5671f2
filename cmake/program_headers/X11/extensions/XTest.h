// Stands in for the host's <X11/extensions/XTest.h> in the programs' targets (see taskreel_program in the top-level
// CMakeLists.txt): the programs run on the device layer's calls alone.
#error "<X11/extensions/XTest.h> belongs to the device layer: a program includes only the device layer's headers (device/*.h)"
