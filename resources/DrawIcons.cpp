// taskreel_draw_icons <folder> <size>...
//
// Draws both program icons at each size into the icon theme's layout,
// <folder>/<size>x<size>/apps/taskreel.png and taskreel-config.png, for desktop launchers and
// menus (the package installs the folder as share/icons/hicolor). The icons are drawn from the
// same design as the programs' own 48-pixel icons, at each size rather than scaled.
#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ImageRoles.h"

namespace {

bool drawIcon(void (*draw)(cairo_t*, int), int size, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    draw(cr, size);
    cairo_destroy(cr);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "taskreel_draw_icons: cannot write %s\n", path.c_str());
    return written;
}

bool makeFolder(const std::string& folder) { return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: taskreel_draw_icons <folder> <size>...\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = makeFolder(folder);
    for (int i = 2; i < argc && ok; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "taskreel_draw_icons: no icon of size %s\n", argv[i]);
            return 2;
        }
        const std::string apps = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        ok = makeFolder(apps) && makeFolder(apps + "/apps");
        ok = ok && drawIcon(images::drawSwitcherIcon, size, apps + "/apps/taskreel.png");
        ok = ok && drawIcon(images::drawConfigIcon, size, apps + "/apps/taskreel-config.png");
    }
    return ok ? 0 : 1;
}
