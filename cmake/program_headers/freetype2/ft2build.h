// Stands in for the host's <freetype2/ft2build.h> in the programs' targets (see taskreel_program in the top-level
// CMakeLists.txt): the programs run on the device layer's calls alone.
#error "<freetype2/ft2build.h> belongs to the device layer: a program includes only the device layer's headers (device/*.h)"
