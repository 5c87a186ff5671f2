// Stands in for the host's <GL/gl.h> in the programs' targets (see taskreel_program in the top-level
// CMakeLists.txt): the programs run on the device layer's calls alone.
#error "<GL/gl.h> belongs to the device layer: a program includes only the device layer's headers (device/*.h)"
