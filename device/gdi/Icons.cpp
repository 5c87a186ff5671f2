// Icons: premultiplied 32-bit colour with alpha, drawn by blending. Icon resources are PNG
// images (see Resources.cmake); GetIconInfo hands out bitmaps the caller owns, as on the handheld.
// LoadIconW loads a resource's icon once and hands out that icon again on later calls, as the
// handheld does: a program that loads its window class's icon at every start of a pass, and
// never destroys it, holds one icon, not one per pass.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Composite.h"
#include "ImageCodecs.h"
#include "device/raster.h"

using namespace device::gdi;

namespace device::gdi {

Icon::~Icon() {
    if (image != nullptr) pixman_image_unref(image);
    delete[] pixels;
}

}  // namespace device::gdi

namespace device {

HICON createIcon(const uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* icon = new Icon;
    icon->width = width;
    icon->height = height;
    icon->pixels = new uint32_t[static_cast<size_t>(width) * height];
    std::memcpy(icon->pixels, pixels, sizeof(uint32_t) * static_cast<size_t>(width) * height);
    icon->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, icon->pixels, width * 4);
    if (icon->image == nullptr) {
        delete icon;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    registerObject(icon);
    return reinterpret_cast<HICON>(icon);
}

HICON createIconFromImage(const uint8_t* data, size_t size) {
    codecs::DecodedImage image;
    if (!codecs::decodeImage(data, size, image)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createIcon(image.pixels.data(), image.width, image.height);
}

}  // namespace device

namespace {

// The icons LoadIconW loaded, by program and resource. An icon leaves when it is destroyed, so a
// later load makes it anew instead of handing out a dead handle.
struct SharedIcons {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, std::wstring>, HICON> icons;
};

SharedIcons& sharedIcons() {
    static SharedIcons shared;
    return shared;
}

std::pair<HINSTANCE, std::wstring> sharedIconKey(HINSTANCE instance, LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return {instance, L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))};
    return {instance, name};
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_GROUP_ICON);
    if (resource == nullptr) return nullptr;
    SharedIcons& shared = sharedIcons();
    std::lock_guard<std::mutex> hold(shared.lock);
    auto key = sharedIconKey(instance, name);
    auto known = shared.icons.find(key);
    if (known != shared.icons.end()) return known->second;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
    HICON icon = device::createIconFromImage(data, SizeofResource(instance, resource));
    if (icon != nullptr) shared.icons.emplace(std::move(key), icon);
    return icon;
}

BOOL DestroyIcon(HICON handle) {
    SharedIcons& shared = sharedIcons();
    std::lock_guard<std::mutex> hold(shared.lock);
    auto* icon = lookup<Icon>(handle, Kind::Icon);
    if (icon == nullptr || !destroyObject(icon)) return FALSE;
    for (auto it = shared.icons.begin(); it != shared.icons.end(); ++it) {
        if (it->second == handle) {
            shared.icons.erase(it);
            break;
        }
    }
    return TRUE;
}

BOOL GetIconInfo(HICON handle, PICONINFO info) {
    auto* icon = lookup<Icon>(handle, Kind::Icon);
    if (icon == nullptr || info == nullptr) return FALSE;
    Bitmap* colour = createBitmap(pixelFormat(FormatId::X8R8G8B8), icon->width, icon->height, true, false);
    Bitmap* mask = createBitmap(pixelFormat(FormatId::X8R8G8B8), icon->width, icon->height, false, false);
    if (colour == nullptr || mask == nullptr) {
        delete colour;
        delete mask;
        return FALSE;
    }
    colour->premultipliedAlpha = true;
    const size_t count = static_cast<size_t>(icon->width) * icon->height;
    std::memcpy(colour->storage, icon->pixels, count * sizeof(uint32_t));
    auto* maskPixels = reinterpret_cast<uint32_t*>(mask->storage);
    for (size_t i = 0; i < count; ++i) maskPixels[i] = (icon->pixels[i] >> 24) != 0 ? 0x000000u : 0xFFFFFFu;
    registerObject(colour);
    registerObject(mask);
    *info = ICONINFO{TRUE, static_cast<DWORD>(icon->width / 2), static_cast<DWORD>(icon->height / 2),
                     reinterpret_cast<HBITMAP>(mask), reinterpret_cast<HBITMAP>(colour)};
    return TRUE;
}

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int width, int height, UINT, HBRUSH flickerFreeBrush,
                UINT flags) {
    DC* dc = lookupDC(handle);
    auto* icon = lookup<Icon>(iconHandle, Kind::Icon);
    if (dc == nullptr || icon == nullptr) return FALSE;
    if (width == 0) width = icon->width;
    if (height == 0) height = icon->height;
    if (flickerFreeBrush != nullptr) {
        auto* brush = lookup<Brush>(flickerFreeBrush, Kind::Brush);
        if (brush != nullptr && brush->style == BS_SOLID) fillBox(*dc, pixman_box32_t{x, y, x + width, y + height}, brush->color);
    }
    if ((flags & DI_NORMAL) == 0) return TRUE;
    ScaledDraw how;
    how.op = PIXMAN_OP_OVER;
    how.bilinear = true;
    return drawScaled(*dc, icon->image, icon->width, icon->height, 0, 0, icon->width, icon->height, x, y, width, height,
                      how)
               ? TRUE
               : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
