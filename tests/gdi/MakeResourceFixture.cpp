// Writes the image the resource tests embed: a 2x2 PNG with an opaque red, a half-transparent
// white, a transparent and an opaque blue pixel. The build runs it so the test program can carry
// the image as a resource without any image file in the source tree.
#include <png.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const unsigned char pixels[] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80,   // B,G,R,A
                                    0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, argv[1], 0, pixels, 0, nullptr) != 0 ? 0 : 1;
}
