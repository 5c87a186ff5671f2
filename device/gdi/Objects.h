// The objects behind the GDI handles. A handle is a pointer to one of these; the registry in
// Objects.cpp remembers which pointers are live, so a stale or foreign handle fails cleanly
// instead of being dereferenced.
//
// Where drawing lands: every DC draws into a Surface (a pixman image over pixels in memory).
// A memory DC's surface is its selected bitmap; a window or screen DC's surface is a buffer that
// Display.cpp keeps in the visual's format and shows after each call (see WindowSurface there).
// Drawing calls bracket their work with beginDraw/endDraw, which do that presentation; calls
// that read a DC's pixels as a source get them through sourceSurface.
#pragma once

#include <pixman.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PixelFormats.h"
#include "device/gdi.h"
#include "device/kernel.h"

namespace device::gdi {

enum class Kind : uint32_t { Bitmap = 0x42495431, Brush, Pen, Font, Region, DC, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Kind kind;
    bool stock = false;
    // Pens, brushes and fonts count the DCs they are selected into. Deleting one that is still
    // selected takes its handle away at once and frees it when the last DC lets go, so a DC never
    // draws with freed memory.
    std::atomic<int> selections{0};
    bool deletePending = false;
};

// Selects a pen, brush or font into a DC's slot, keeping the counts above; returns the previous.
template <class T>
T* exchangeSelection(T*& slot, T* next);

// Pixels a pixman image is made over. top points at the top row; stride (bytes, negative for a
// bottom-up DIB) steps to the next row down.
struct Surface {
    pixman_image_t* image = nullptr;
    const PixelFormat* format = nullptr;
    int width = 0;
    int height = 0;
    uint8_t* top = nullptr;
    int32_t stride = 0;
};

struct DC;

struct Bitmap final : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    Surface surface;
    uint8_t* storage = nullptr;  // the lowest address of the pixels; owned unless borrowed
    bool borrowed = false;       // the pixels belong to the caller (createBitmapOnPixels)
    size_t storageBytes = 0;
    bool dibSection = false;
    bool bottomUp = false;
    bool premultipliedAlpha = false;  // icons' colour bitmaps
    DC* selectedInto = nullptr;
};

struct Brush final : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Pen final : Object {
    Pen() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct FontFace;  // Text.cpp
struct Font final : Object {
    Font() : Object(Kind::Font) {}
    ~Font() override;
    LOGFONTW logFont{};
    FontFace* face = nullptr;  // resolved on first use, owned
};

struct Region final : Object {
    Region() : Object(Kind::Region) { pixman_region32_init(&region); }
    ~Region() override { pixman_region32_fini(&region); }
    pixman_region32_t region;
};

struct Icon final : Object {
    Icon() : Object(Kind::Icon) {}
    ~Icon() override;
    // Premultiplied A8R8G8B8, top-down, width * 4 bytes per row.
    pixman_image_t* image = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The pixels of a window or of the screen as the host shows them: a buffer in the host's format
// that pixman draws into, shown after each drawing call. One implementation per host: X11
// (Display.cpp) and Wayland (WaylandDisplay.cpp).
class WindowSurface {
public:
    virtual ~WindowSurface() = default;
    // The buffer to draw `area` into, holding what the user sees when `readsDestination`; null
    // when the window is gone.
    virtual Surface* begin(const pixman_box32_t& area, bool readsDestination) = 0;
    // Shows the changed area.
    virtual void end(const pixman_box32_t& area) = 0;
    // What the user sees, to read from; null when it cannot be read.
    virtual Surface* source(const pixman_box32_t& area) = 0;
    virtual const PixelFormat* format() const = 0;
    // The current size without reading pixels; false when the window is gone.
    virtual bool size(int* width, int* height) = 0;
    // Lets the surface go (a host may keep a screen's buffer for the thread's next screen DC).
    virtual void close() { delete this; }
};

enum class DcType { Memory, Window, Screen };

struct DC final : Object {
    DC() : Object(Kind::DC) { pixman_region32_init(&clip); }
    ~DC() override;
    DcType type = DcType::Memory;
    HWND window = nullptr;
    Bitmap* bitmap = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
    bool hasClip = false;
    pixman_region32_t clip;  // device coordinates, meaningful when hasClip
    WindowSurface* windowSurface = nullptr;  // owned, window and screen DCs
};

// Lets go of one selection of the object; frees it when it was deleted and this was the last.
void releaseSelection(Object* object);

template <class T>
T* exchangeSelection(T*& slot, T* next) {
    T* previous = slot;
    if (next != nullptr) ++next->selections;
    slot = next;
    if (previous != nullptr) releaseSelection(previous);
    return previous;
}

// ---- Registry ----
void registerObject(Object* object);
// Removes and deletes it. False when the handle was not live.
bool destroyObject(Object* object);
// The live object of that kind, or NULL with ERROR_INVALID_HANDLE.
Object* findObject(const void* handle);
template <class T>
T* lookup(const void* handle, Kind kind) {
    Object* object = findObject(handle);
    if (object == nullptr || object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(object);
}
inline DC* lookupDC(HDC dc) { return lookup<DC>(dc, Kind::DC); }

// ---- Bitmaps ----
// A bitmap of that format, zero-filled. NULL (with ERROR_NOT_ENOUGH_MEMORY or
// ERROR_INVALID_PARAMETER) when the size is not representable.
Bitmap* createBitmap(const PixelFormat& format, int width, int height, bool dibSection, bool bottomUp);
Bitmap* stockBitmap();

// ---- Drawing targets ----
// The surface a DC draws into. area is the device rectangle about to change: a window DC reads
// back what the window shows there when readsDestination is set, so blending sees the screen.
// Returns NULL when the DC has nothing to draw into (a window that is gone).
Surface* beginDraw(DC& dc, const pixman_box32_t& area, bool readsDestination);
// Shows the changed area of a window or screen DC.
void endDraw(DC& dc, const pixman_box32_t& area);
// The pixels of a DC as a source, up to date for the given area (screen DCs read the display).
Surface* sourceSurface(DC& dc, const pixman_box32_t& area);

// The clip of the DC intersected with the surface bounds; the caller finalises it.
void effectiveClip(const DC& dc, const Surface& surface, pixman_region32_t* out);

// Implemented in Display.cpp.
WindowSurface* openWindowSurface(HWND window, bool screen);
void closeWindowSurface(WindowSurface* surface);
Surface* windowSurfaceBegin(WindowSurface& surface, const pixman_box32_t& area, bool readsDestination);
void windowSurfaceEnd(WindowSurface& surface, const pixman_box32_t& area);
Surface* windowSurfaceSource(WindowSurface& surface, const pixman_box32_t& area);
// The screen's size and depth, or false without a display.
bool screenInfo(int* width, int* height, int* bitsPerPixel);
const PixelFormat* windowSurfaceFormat(const WindowSurface& surface);
// The window's current size, without reading its pixels; false when it is gone.
bool windowSurfaceSize(WindowSurface& surface, int* width, int* height);

// Whether the fast paths are used (set TASKREEL_GDI_DISABLE_FAST_PATHS=1 to run the generic
// paths alone). Read once.
bool fastPathsEnabled();

}  // namespace device::gdi

namespace device::gdi {
// The icon a window of the process running that executable (a host path) publishes in
// _NET_WM_ICON, the entry nearest the preferred size, as straight (not premultiplied)
// 0xAARRGGBB pixels. Implemented in PublishedIcons.cpp; false without a display or such a window.
bool publishedWindowIcon(const std::string& executable, int preferredSize, std::vector<uint32_t>& pixels, int* width,
                         int* height);
}  // namespace device::gdi
