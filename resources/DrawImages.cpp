// taskreel_draw_images <folder> <id>...
//
// Draws every image of the settings program in both size classes into <folder>/<id>.png, the
// two program icons (Taskreel.png, TaskreelConfig.png) and a contact sheet of everything
// (contact_sheet.png) for people to judge the design. The build passes the ids it expects; the
// tool refuses to run when they differ from its own table, so a new role cannot be forgotten
// on either side.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "ContactSheet.h"
#include "ImageRoles.h"

namespace {

bool writePng(cairo_surface_t* surface, const std::string& path) {
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "taskreel_draw_images: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

cairo_surface_t* drawRole(const images::ImageRole& role, bool large, const ChMetrics& metrics) {
    const images::ImageSize& size = large ? role.large : role.small;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    role.draw({cr, size.width, size.height, large, metrics});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* drawIcon(void (*draw)(cairo_t*, int)) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, images::kIconSize, images::kIconSize);
    cairo_t* cr = cairo_create(surface);
    draw(cr, images::kIconSize);
    cairo_destroy(cr);
    return surface;
}

// The ids of the table must be exactly the ids the build asked for, each once.
bool sameIds(int argc, char** argv) {
    std::multiset<int> wanted;
    for (int i = 2; i < argc; ++i) wanted.insert(std::atoi(argv[i]));
    std::multiset<int> known;
    for (const images::ImageRole& role : images::imageRoles()) {
        known.insert(role.large.id);
        known.insert(role.small.id);
    }
    if (wanted == known && std::set<int>(known.begin(), known.end()).size() == known.size()) return true;
    std::fprintf(stderr, "taskreel_draw_images: the ids asked for differ from the table of roles\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: taskreel_draw_images <folder> <id>...\n");
        return 2;
    }
    if (!sameIds(argc, argv)) return 1;
    const std::string folder = argv[1];
    ChMetrics metrics[2];
    metrics[0].fill(kSizeClass480);
    metrics[1].fill(kSizeClass240);

    images::DrawnImages drawn;
    bool ok = true;
    for (const images::ImageRole& role : images::imageRoles()) {
        for (int large = 1; large >= 0; --large) {
            cairo_surface_t* surface = drawRole(role, large != 0, metrics[large ? 0 : 1]);
            const int id = large ? role.large.id : role.small.id;
            ok = writePng(surface, folder + "/" + std::to_string(id) + ".png") && ok;
            drawn[id] = surface;
        }
    }
    cairo_surface_t* switcherIcon = drawIcon(images::drawSwitcherIcon);
    cairo_surface_t* configIcon = drawIcon(images::drawConfigIcon);
    ok = writePng(switcherIcon, folder + "/Taskreel.png") && ok;
    ok = writePng(configIcon, folder + "/TaskreelConfig.png") && ok;

    cairo_surface_t* sheet = images::drawContactSheet(drawn, metrics[0], metrics[1], switcherIcon, configIcon);
    ok = writePng(sheet, folder + "/contact_sheet.png") && ok;

    cairo_surface_destroy(sheet);
    cairo_surface_destroy(switcherIcon);
    cairo_surface_destroy(configIcon);
    for (auto& entry : drawn) cairo_surface_destroy(entry.second);
    return ok ? 0 : 1;
}
