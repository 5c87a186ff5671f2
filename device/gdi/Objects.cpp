// The object registry, stock objects, bitmaps, DIB sections and memory DCs: creating, selecting,
// describing and deleting the objects behind the handles.
#include "Objects.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "device/kernel.h"
#include "device/raster.h"

namespace device::gdi {

namespace {

// Guards the set in registry(). The mutex is not recursive, so code that holds it must not call
// registerObject, destroyObject, findObject or stock(), which may lock it again.
std::mutex g_registryMutex;
// Holds the addresses that count as live handles. The set is allocated once and never destroyed,
// so it can still be used by static destructors that run at exit.
std::unordered_set<const void*>& registry() {
    static auto* live = new std::unordered_set<const void*>;
    return *live;
}

// Bitmaps larger than this are refused: no program needs them, and the check keeps a hostile
// size from reaching the allocator.
constexpr size_t kMaxBitmapBytes = size_t{256} << 20;
// This limits one side, while kMaxBitmapBytes limits the product. A 32-bit bitmap of 16384 by 4096
// takes exactly 256 MiB and passes; 16384 by 16384 would take 1 GiB and is refused.
constexpr int kMaxBitmapSide = 16384;

// The arrays follow the order of the stock constants: GetStockObject indexes brushes by the
// constant itself and pens by its distance from WHITE_PEN.
struct StockObjects {
    Brush* brushes[6];
    Pen* pens[3];
    Font* systemFont;
    Bitmap* bitmap;
};

// Builds the stock objects on first use; the static initialiser makes that happen once even when
// threads race. Nothing called in the initialiser may come back to stock(), which is why it uses
// createBitmap and registerObject directly and not findObject.
StockObjects& stock() {
    static StockObjects* objects = [] {
        auto* s = new StockObjects;
        const COLORREF brushColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                        RGB(64, 64, 64), RGB(0, 0, 0), 0};
        for (int i = 0; i < 6; ++i) {
            s->brushes[i] = new Brush;
            s->brushes[i]->color = brushColors[i];
            // The colour table has a sixth entry only to fill the slot. The null brush is
            // recognised by its style, as Rectangle does before it fills.
            s->brushes[i]->style = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
        }
        const COLORREF penColors[] = {RGB(255, 255, 255), RGB(0, 0, 0), 0};
        for (int i = 0; i < 3; ++i) {
            s->pens[i] = new Pen;
            s->pens[i]->color = penColors[i];
            s->pens[i]->style = i == 2 ? PS_NULL : PS_SOLID;
        }
        s->systemFont = new Font;
        s->systemFont->logFont.lfHeight = 16;
        s->systemFont->logFont.lfWeight = FW_NORMAL;
        s->systemFont->logFont.lfQuality = ANTIALIASED_QUALITY;
        const wchar_t face[] = L"Tahoma";
        std::memcpy(s->systemFont->logFont.lfFaceName, face, sizeof face);
        // One pixel is enough, because this bitmap just gives a new memory DC something selected.
        // Drawing into it is clipped to that pixel.
        s->bitmap = createBitmap(pixelFormat(FormatId::R5G6B5), 1, 1, false, false);
        Object* all[] = {s->brushes[0], s->brushes[1], s->brushes[2], s->brushes[3], s->brushes[4],
                         s->brushes[5], s->pens[0],    s->pens[1],    s->pens[2],    s->systemFont,
                         s->bitmap};
        for (Object* object : all) {
            // The flag is set before the object can be found through the registry, so DeleteObject
            // cannot meet a stock object that is not yet marked.
            object->stock = true;
            registerObject(object);
        }
        return s;
    }();
    return *objects;
}

// Clears both sides of the link between bitmap and DC. A stock bitmap has no back pointer set, so
// for it just the DC's side changes.
void deselectBitmap(DC& dc) {
    if (dc.bitmap != nullptr) dc.bitmap->selectedInto = nullptr;
    dc.bitmap = nullptr;
}

}  // namespace

// The image goes first because it points into the storage. Borrowed pixels belong to the caller of
// createBitmapOnPixels and are left alone.
Bitmap::~Bitmap() {
    if (surface.image != nullptr) pixman_image_unref(surface.image);
    if (!borrowed) std::free(storage);
}

// Carries out a deletion that DeleteObject postponed. A brush held by two DCs and then deleted
// goes from 2 to 1 at the first release and survives; the second release takes it to 0 and deletes
// it. The caller must not touch the object afterwards.
void releaseSelection(Object* object) {
    if (--object->selections == 0 && object->deletePending) delete object;
}

// Gives back the counted selections, which may delete objects whose handles are already gone. The
// bitmap is not counted but linked through selectedInto, so DeleteDC has to unlink it before the
// destructor runs.
DC::~DC() {
    if (brush != nullptr) releaseSelection(brush);
    if (pen != nullptr) releaseSelection(pen);
    if (font != nullptr) releaseSelection(font);
    pixman_region32_fini(&clip);
    if (windowSurface != nullptr) closeWindowSurface(windowSurface);
}

// From here on the address is accepted as a handle. The registry stores the Object address while
// the creating functions return the derived pointer as the handle, so the two must be equal for
// lookups to work.
void registerObject(Object* object) {
    std::lock_guard lock(g_registryMutex);
    registry().insert(object);
}

// Erasing under the lock decides who owns the deletion: of two threads destroying one object, the
// second sees erase return 0 and gets false. The delete runs after the lock is released, so no
// destructor executes while the registry is locked.
bool destroyObject(Object* object) {
    {
        std::lock_guard lock(g_registryMutex);
        if (registry().erase(object) == 0) return false;
    }
    delete object;
    return true;
}

// The handle is compared as an address and not dereferenced, so an unknown or deleted one yields
// null and not a read of freed memory. The result is not pinned: once the lock is released,
// another thread can delete the object.
Object* findObject(const void* handle) {
    if (handle == nullptr) return nullptr;
    // Ensures the stock objects are registered before the first lookup. It has to come before the
    // lock, since building them calls registerObject, which takes the same mutex.
    stock();
    std::lock_guard lock(g_registryMutex);
    return registry().count(handle) != 0 ? static_cast<Object*>(const_cast<void*>(handle)) : nullptr;
}

// Returns an unregistered bitmap, or null with the last error set; the caller registers it once it
// is ready. The format is kept by pointer, so it must outlive the bitmap. Zero and negative sizes
// are refused here, which callers such as CreateDIBSection rely on.
Bitmap* createBitmap(const PixelFormat& format, int width, int height, bool dibSection, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int32_t rowBytes = alignedRowBytes(width, format.bitsPerPixel);
    // The side limit keeps this product in range: at 32 bits a row is at most 65536 bytes, and
    // 16384 such rows make 2^30.
    const size_t bytes = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    if (rowBytes == 0 || bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Zeroed memory means a bitmap created without initial bits starts with all pixel values 0,
    // and the padding at the row ends is defined too.
    auto* storage = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (storage == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* bitmap = new Bitmap;
    bitmap->storage = storage;
    bitmap->storageBytes = bytes;
    bitmap->dibSection = dibSection;
    bitmap->bottomUp = bottomUp;
    Surface& s = bitmap->surface;
    s.format = &format;
    s.width = width;
    s.height = height;
    // A bottom-up DIB keeps its top row last in memory: pixman walks it with a negative stride
    // from a pointer at that row, so no pixel is ever flipped or copied.
    s.stride = bottomUp ? -rowBytes : rowBytes;
    // For a 16-bit bitmap 3 pixels wide and 2 high, rows are 8 bytes: bottom-up gives top =
    // storage + 8 and stride -8, so row 1 lies at storage itself. The same formula, top + y *
    // stride, then serves both orientations.
    s.top = bottomUp ? storage + static_cast<size_t>(rowBytes) * (height - 1) : storage;
    s.image = pixman_image_create_bits(format.pixman, width, height, reinterpret_cast<uint32_t*>(s.top), s.stride);
    if (s.image == nullptr) {
        // The destructor also frees the storage, which is already attached to the bitmap at this
        // point.
        delete bitmap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return bitmap;
}

Bitmap* stockBitmap() { return stock().bitmap; }

}  // namespace device::gdi

namespace device {

// Wraps top-down pixels of the caller without copying them, so the buffer must stay valid until
// the bitmap is destroyed. The stride is in bytes and has to be a multiple of 4, as pixman
// requires, and at least one full row. The format is tested before the row size so that an
// unsupported depth is refused first.
HBITMAP createBitmapOnPixels(void* pixels, int width, int height, int stride, int bitsPerPixel) {
    using namespace device::gdi;
    const PixelFormat* format = formatForDepth(bitsPerPixel, false);
    if (pixels == nullptr || format == nullptr || width <= 0 || height <= 0 || width > kMaxBitmapSide ||
        height > kMaxBitmapSide || stride % 4 != 0 || stride < alignedRowBytes(width, bitsPerPixel)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* bitmap = new Bitmap;
    bitmap->storage = static_cast<uint8_t*>(pixels);
    bitmap->storageBytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    // Keeps the destructor from freeing the caller's buffer, including on the failure path below.
    bitmap->borrowed = true;
    Surface& s = bitmap->surface;
    s.format = format;
    s.width = width;
    s.height = height;
    s.stride = stride;
    s.top = bitmap->storage;
    s.image = pixman_image_create_bits(format->pixman, width, height, reinterpret_cast<uint32_t*>(s.top), stride);
    if (s.image == nullptr) {
        delete bitmap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    registerObject(bitmap);
    return reinterpret_cast<HBITMAP>(bitmap);
}

}  // namespace device

namespace device::gdi {

// Initialises out with the surface bounds and narrows it by the DC's clip if there is one. The
// caller must finish the region, as drawBoxes does. The bounds matter because mixBoxes writes
// pixels by address with no check of its own.
void effectiveClip(const DC& dc, const Surface& surface, pixman_region32_t* out) {
    pixman_region32_init_rect(out, 0, 0, static_cast<unsigned>(surface.width), static_cast<unsigned>(surface.height));
    if (dc.hasClip) pixman_region32_intersect(out, out, const_cast<pixman_region32_t*>(&dc.clip));
}

// A window DC draws through its window surface, a memory DC straight into its selected bitmap.
// readsDestination tells the window surface whether the old pixels matter: drawBoxes passes true
// for R2_XORPEN and false for R2_COPYPEN. The result can be null, which callers must check before
// drawing.
Surface* beginDraw(DC& dc, const pixman_box32_t& area, bool readsDestination) {
    if (dc.windowSurface != nullptr) return windowSurfaceBegin(*dc.windowSurface, area, readsDestination);
    return dc.bitmap != nullptr ? &dc.bitmap->surface : nullptr;
}

// Closes what beginDraw opened, and drawBoxes passes the same area to both. Drawing into a bitmap
// needs no closing step.
void endDraw(DC& dc, const pixman_box32_t& area) {
    if (dc.windowSurface != nullptr) windowSurfaceEnd(*dc.windowSurface, area);
}

// The reading counterpart of beginDraw, with the same choice between window and bitmap and the
// same possible null.
Surface* sourceSurface(DC& dc, const pixman_box32_t& area) {
    if (dc.windowSurface != nullptr) return windowSurfaceSource(*dc.windowSurface, area);
    return dc.bitmap != nullptr ? &dc.bitmap->surface : nullptr;
}

bool fastPathsEnabled() {
    // Read once and kept for the life of the process, so later changes to the variable have no
    // effect. Unset, empty or starting with 0 leaves the fast paths on; a value such as 1 turns
    // them off.
    static const bool enabled = [] {
        const char* value = std::getenv("TASKREEL_GDI_DISABLE_FAST_PATHS");
        return value == nullptr || *value == 0 || *value == '0';
    }();
    return enabled;
}

}  // namespace device::gdi

using namespace device::gdi;

HGDIOBJ GetStockObject(int object) {
    StockObjects& s = stock();
    if (object >= WHITE_BRUSH && object <= NULL_BRUSH) return s.brushes[object];
    if (object >= WHITE_PEN && object <= NULL_PEN) return s.pens[object - WHITE_PEN];
    if (object == SYSTEM_FONT) return s.systemFont;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

DWORD GetObjectType(HGDIOBJ handle) {
    Object* object = findObject(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Region: return OBJ_REGION;
    // Both sorts of DC share one kind, so the DC's type decides which constant is reported.
    case Kind::DC: return static_cast<DC*>(object)->type == DcType::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

// The reference is only checked for validity; nothing is copied from it. The new DC starts with a
// white brush, a black pen, the system font and the one-pixel stock bitmap.
HDC CreateCompatibleDC(HDC reference) {
    if (reference != nullptr && lookupDC(reference) == nullptr) return nullptr;
    StockObjects& s = stock();
    auto* dc = new DC;
    exchangeSelection(dc->brush, s.brushes[WHITE_BRUSH]);
    exchangeSelection(dc->pen, s.pens[BLACK_PEN - WHITE_PEN]);
    exchangeSelection(dc->font, s.systemFont);
    // Assigned without setting selectedInto, since many DCs hold the stock bitmap at the same
    // time.
    dc->bitmap = s.bitmap;
    registerObject(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC handle) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return FALSE;
    if (dc->type != DcType::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without this the bitmap would keep pointing at a deleted DC, and DeleteObject and
    // SelectObject would go on treating it as in use.
    deselectBitmap(*dc);
    return destroyObject(dc) ? TRUE : FALSE;
}

// Returns the previous bitmap so that the caller can select it again later. Brushes, pens and
// fonts go through exchangeSelection, and a region becomes the DC's clip.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    DC* dc = lookupDC(handle);
    Object* object = findObject(objectHandle);
    if (dc == nullptr || object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (object->kind) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        // A bitmap lives in one memory DC at a time, as on the handheld.
        if (dc->type != DcType::Memory || (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Read before deselectBitmap clears the field. Selecting the bitmap the DC already holds
        // also works: the link is cleared and then set again.
        Bitmap* previous = dc->bitmap;
        deselectBitmap(*dc);
        dc->bitmap = bitmap;
        if (!bitmap->stock) bitmap->selectedInto = dc;
        return previous;
    }
    case Kind::Brush: return exchangeSelection(dc->brush, static_cast<Brush*>(object));
    case Kind::Pen: return exchangeSelection(dc->pen, static_cast<Pen*>(object));
    case Kind::Font: return exchangeSelection(dc->font, static_cast<Font*>(object));
    case Kind::Region:
        // For a region the returned value is no handle but the integer result of SelectClipRgn,
        // carried in the handle type.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(handle, static_cast<HRGN>(objectHandle))));
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

// Hands out the DC's own pointers without counting a selection. For a memory DC with no bitmap
// selected by the program this is the stock bitmap.
HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_PEN: return dc->pen;
    case OBJ_FONT: return dc->font;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// Stock objects report success and stay. A bitmap still selected into a DC is refused, while a
// selected brush, pen or font loses its handle now and its memory later. DCs have their own
// DeleteDC.
BOOL DeleteObject(HGDIOBJ handle) {
    Object* object = findObject(handle);
    if (object == nullptr || object->kind == Kind::DC || object->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock) return TRUE;
    if (object->kind == Kind::Bitmap && static_cast<Bitmap*>(object)->selectedInto != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Taking the object out of the registry makes further lookups of the handle fail at once, yet
    // the DCs holding it can go on drawing with it. The last releaseSelection then deletes it.
    if (object->selections > 0) {
        std::lock_guard lock(g_registryMutex);
        if (registry().erase(object) == 0) return FALSE;
        object->deletePending = true;
        return TRUE;
    }
    return destroyObject(object) ? TRUE : FALSE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const PixelFormat* format = formatForDepth(static_cast<int>(bitsPerPixel), false);
    if (planes != 1 || format == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Bitmap* bitmap = createBitmap(*format, width, height, false, false);
    if (bitmap == nullptr) return nullptr;
    if (bits != nullptr) {
        // The caller's rows are aligned to 2 bytes, ours to 4.
        const size_t sourceRow = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        const auto* source = static_cast<const uint8_t*>(bits);
        // Copied row by row because the spacing differs: 3 pixels at 16 bits are 48 bits, so
        // sourceRow is (48 + 15) / 16 * 2 = 6 bytes, while the bitmap's rows are 8 bytes apart.
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->surface.top + static_cast<ptrdiff_t>(y) * bitmap->surface.stride,
                        source + sourceRow * static_cast<size_t>(y), sourceRow);
    }
    registerObject(bitmap);
    return reinterpret_cast<HBITMAP>(bitmap);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return nullptr;
    // This default also covers a memory DC that still holds the stock bitmap.
    const PixelFormat* format = &pixelFormat(FormatId::R5G6B5);
    if (dc->windowSurface != nullptr) {
        format = windowSurfaceFormat(*dc->windowSurface);
    } else if (dc->bitmap != nullptr && !dc->bitmap->stock) {
        format = dc->bitmap->surface.format;
        // A compatible bitmap is device-dependent: a 16-bit DIB's X1R5G5B5 becomes the device's
        // R5G6B5, and alpha is not carried over.
        format = formatForDepth(format->bitsPerPixel, false);
    }
    Bitmap* bitmap = createBitmap(*format, width, height, false, false);
    if (bitmap == nullptr) return nullptr;
    registerObject(bitmap);
    return reinterpret_cast<HBITMAP>(bitmap);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    // Cleared first so that the caller finds null there after any failure below.
    if (bits != nullptr) *bits = nullptr;
    if (dc != nullptr && lookupDC(dc) == nullptr) return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0 ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biPlanes != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const PixelFormat* format = nullptr;
    if (header.biCompression == BI_RGB) {
        format = formatForDepth(header.biBitCount, true);
    } else if (header.biCompression == BI_BITFIELDS) {
        // The three masks follow the header where the colour table would be.
        DWORD masks[3];
        // The masks start biSize bytes into the structure, so a longer header moves them along.
        // The caller must supply all three values there.
        std::memcpy(masks, reinterpret_cast<const uint8_t*>(info) + header.biSize, sizeof masks);
        format = formatForMasks(header.biBitCount, masks[0], masks[1], masks[2]);
    }
    // Other compression types leave the format null and end here. INT32_MIN is refused because the
    // negation below would overflow.
    if (format == nullptr || header.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A positive height means the rows are stored bottom first. A height of 0 counts as top-down
    // here and is then refused by createBitmap.
    const bool bottomUp = header.biHeight > 0;
    const int height = bottomUp ? header.biHeight : -header.biHeight;
    Bitmap* bitmap = createBitmap(*format, header.biWidth, height, true, bottomUp);
    if (bitmap == nullptr) return nullptr;
    registerObject(bitmap);
    // This is the lowest address of the pixels, which for a bottom-up section is the bottom row
    // and not surface.top.
    if (bits != nullptr) *bits = bitmap->storage;
    return reinterpret_cast<HBITMAP>(bitmap);
}

// Fills the buffer with the structure that fits the object's kind and returns its size in bytes,
// or 0 on failure.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    Object* object = findObject(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A null buffer asks for the size needed. A buffer that is too small gets nothing, not a
    // truncated structure; a larger one is filled only up to dataSize.
    auto answer = [&](const void* data, int dataSize) {
        if (buffer == nullptr) return dataSize;
        if (size < dataSize) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, data, static_cast<size_t>(dataSize));
        return dataSize;
    };
    switch (object->kind) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        const Surface& s = bitmap->surface;
        DIBSECTION dib{};
        dib.dsBm.bmWidth = s.width;
        dib.dsBm.bmHeight = s.height;
        dib.dsBm.bmWidthBytes = s.stride < 0 ? -s.stride : s.stride;
        dib.dsBm.bmPlanes = 1;
        dib.dsBm.bmBitsPixel = static_cast<WORD>(s.format->bitsPerPixel);
        dib.dsBm.bmBits = bitmap->dibSection ? bitmap->storage : nullptr;
        // The longer DIBSECTION is given only for a section and only when the buffer has room for
        // it. A size query with a null buffer therefore answers sizeof(BITMAP) even for a section.
        if (!bitmap->dibSection || buffer == nullptr || size < static_cast<int>(sizeof(DIBSECTION)))
            return answer(&dib.dsBm, sizeof(BITMAP));
        dib.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        dib.dsBmih.biWidth = s.width;
        // The sign carries the row order, matching what CreateDIBSection accepts.
        dib.dsBmih.biHeight = bitmap->bottomUp ? s.height : -s.height;
        dib.dsBmih.biPlanes = 1;
        dib.dsBmih.biBitCount = dib.dsBm.bmBitsPixel;
        dib.dsBmih.biCompression = BI_RGB;
        dib.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->storageBytes);
        dib.dsBitfields[0] = s.format->redMask;
        dib.dsBitfields[1] = s.format->greenMask;
        dib.dsBitfields[2] = s.format->blueMask;
        return answer(&dib, sizeof(DIBSECTION));
    }
    case Kind::Brush: {
        auto* brush = static_cast<Brush*>(object);
        LOGBRUSH logBrush{brush->style, brush->color, 0};
        return answer(&logBrush, sizeof logBrush);
    }
    case Kind::Pen: {
        auto* pen = static_cast<Pen*>(object);
        // The width travels in the x member of the point, where CreatePenIndirect reads it back; y
        // is unused.
        LOGPEN logPen{pen->style, POINT{pen->width, 0}, pen->color};
        return answer(&logPen, sizeof logPen);
    }
    case Kind::Font: return answer(&static_cast<Font*>(object)->logFont, sizeof(LOGFONTW));
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* brush = new Brush;
    // Drops the top byte, leaving 8 bits each of red, green and blue.
    brush->color = color & 0x00FFFFFFu;
    registerObject(brush);
    return reinterpret_cast<HBRUSH>(brush);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* pen = new Pen;
    pen->style = static_cast<UINT>(style);
    // Widths 0 and 1 both draw one pixel wide, because lineBoxes thickens a line only above 1.
    pen->width = width < 0 ? 0 : width;
    pen->color = color & 0x00FFFFFFu;
    registerObject(pen);
    return reinterpret_cast<HPEN>(pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// ---- Modes ----
COLORREF SetTextColor(HDC handle, COLORREF color) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    // With the top byte cleared, a stored colour can never equal CLR_INVALID, so that return value
    // clearly means failure. SetBkColor keeps the same rule.
    dc->textColor = color & 0x00FFFFFFu;
    return previous;
}
COLORREF GetTextColor(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc == nullptr ? CLR_INVALID : dc->textColor;
}
COLORREF SetBkColor(HDC handle, COLORREF color) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFFu;
    return previous;
}
COLORREF GetBkColor(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc == nullptr ? CLR_INVALID : dc->bkColor;
}
int SetBkMode(HDC handle, int mode) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}
int GetBkMode(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc == nullptr ? 0 : dc->bkMode;
}
int SetStretchBltMode(HDC handle, int mode) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return 0;
    // The accepted modes are all non-zero, so a returned 0 means failure and not a previous mode.
    if (mode < BLACKONWHITE || mode > BILINEAR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}
int GetStretchBltMode(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc == nullptr ? 0 : dc->stretchMode;
}
int SetROP2(HDC handle, int mode) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return 0;
    // The range is a precondition of mix(), which uses mode - 1 as a four-bit truth table.
    // R2_XORPEN is 7, so the table is 6, binary 0110: the result bit is set where pen and
    // destination differ.
    if (mode < R2_BLACK || mode > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}
int GetROP2(HDC handle) {
    DC* dc = lookupDC(handle);
    return dc == nullptr ? 0 : dc->rop2;
}

// ---- Device capabilities ----
int GetDeviceCaps(HDC handle, int index) {
    int width = 0, height = 0, depth = 0;
    bool haveScreen = screenInfo(&width, &height, &depth);
    if (handle == nullptr) {
        if (!haveScreen) return 0;
    } else {
        DC* dc = lookupDC(handle);
        if (dc == nullptr) return 0;
        if (!haveScreen && dc->bitmap != nullptr) {
            width = dc->bitmap->surface.width;
            height = dc->bitmap->surface.height;
            depth = dc->bitmap->surface.format->bitsPerPixel;
        }
    }
    // A 480-pixel-wide handheld reports 192 dots per inch, a 240-pixel one 96.
    const int shortSide = width < height ? width : height;
    // Taking the shorter side makes the answer independent of rotation: 640 by 480 and 480 by 640
    // both give 192.
    const int dpi = shortSide >= 480 ? 192 : 96;
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return width;
    case VERTRES: return height;
    // Pixels to millimetres in whole numbers, with 25.4 mm per inch scaled by 10: 480 pixels at
    // 192 dpi give 121920 / 1920 = 63, rounded down from 63.5. A width of 240 at 96 dpi gives the
    // same 63.
    case HORZSIZE: return width * 254 / (dpi * 10);
    case VERTSIZE: return height * 254 / (dpi * 10);
    case BITSPIXEL: return depth;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    // Depths other than 16 report 24, so the extra byte of a 32-bit pixel is not counted as
    // colour.
    case COLORRES: return depth == 16 ? 16 : 24;
    default: return 0;
    }
}
