// The Imaging factory and its images. An image is decoded once, when it is created, into
// premultiplied pixels; Draw hands those to the raster engine, which scales and blends them.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ImageCodecs.h"
#include "ImagingObjects.h"
#include "device/host.h"
#include "device/kernel.h"
#include "device/raster.h"

namespace device::imaging {

namespace {

// Files larger than this are not images the programs would show; refusing them keeps a stray
// choice in the image picker from filling memory.
constexpr long kMaxFileBytes = 64L << 20;

// One reference count and QueryInterface for each of our objects.
template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // The new count is kept in a local because the member is gone after delete this. The
        // decrement is atomic, so just one thread can see it reach zero.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Virtual so that delete this in Release destroys the derived object, and protected so that
    // holders of an interface must go through Release.
    virtual ~ComObject() = default;
    // Success hands out a pointer with its own reference, which the caller must release; a refusal
    // clears the output and leaves the count alone.
    HRESULT answer(REFIID iid, const IID& own, void** object) {
        if (object == nullptr) return E_POINTER;
        if (iid == own || iid == IID_IUnknown) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    // Starts at one, so whoever creates the object already owns a reference and passes it on
    // without AddRef.
    std::atomic<ULONG> m_references{1};
};

GUID formatId(codecs::ImageFormat format) {
    switch (format) {
    case codecs::ImageFormat::Png: return IMGFMT_PNG;
    case codecs::ImageFormat::Jpeg: return IMGFMT_JPEG;
    case codecs::ImageFormat::Gif: return IMGFMT_GIF;
    case codecs::ImageFormat::Tiff: return IMGFMT_TIFF;
    default: return IMGFMT_BMP;
    }
}

// 0.01 mm from pixels at a resolution, and back.
LONG toHimetric(int pixels, double dpi) { return static_cast<LONG>(std::lround(pixels * 2540.0 / dpi)); }
// Rounding to nearest lets whole pixels survive the round trip: 100 pixels at 96 dpi become 2646
// units, and 2646 * 96 / 2540 = 100.006 comes back as 100.
LONG toPixels(LONG himetric, double dpi) { return static_cast<LONG>(std::lround(himetric * dpi / 2540.0)); }

class Image final : public ComObject<IImage> {
public:
    // The decoded image is moved in, so its pixel buffer changes owner without being copied.
    Image(codecs::DecodedImage image, codecs::ImageFormat format) : m_image(std::move(image)), m_format(format) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return answer(iid, IID_IImage, object); }

    HRESULT GetPhysicalDimension(SIZE* size) override {
        if (size == nullptr) return E_POINTER;
        *size = SIZE{toHimetric(m_image.width, m_image.dpiX), toHimetric(m_image.height, m_image.dpiY)};
        return S_OK;
    }

    HRESULT GetImageInfo(ImageInfo* info) override {
        if (info == nullptr) return E_POINTER;
        *info = ImageInfo{};
        info->RawDataFormat = formatId(m_format);
        // This reflects the transparency of the file, not the storage: the pixels are held as
        // 32-bit values either way.
        info->PixelFormat = m_image.hasAlpha ? PixelFormat32bppPARGB : PixelFormat24bppRGB;
        info->Width = static_cast<UINT>(m_image.width);
        info->Height = static_cast<UINT>(m_image.height);
        info->TileWidth = info->Width;
        info->TileHeight = 1;
        info->Xdpi = m_image.dpiX;
        info->Ydpi = m_image.dpiY;
        info->Flags = ImageFlagsColorSpaceRGB | (m_image.hasAlpha ? ImageFlagsHasAlpha : 0);
        return S_OK;
    }

    HRESULT Draw(HDC dc, const RECT* destination, const RECT* source) override {
        if (dc == nullptr || destination == nullptr) return E_INVALIDARG;
        // Without a source rectangle the whole image is drawn. A given one is in 0.01 mm and is
        // converted at the image's own resolution, so the extent reported by GetPhysicalDimension
        // maps back to the full pixel size.
        RECT pixels{0, 0, m_image.width, m_image.height};
        if (source != nullptr) {
            pixels = RECT{toPixels(source->left, m_image.dpiX), toPixels(source->top, m_image.dpiY),
                          toPixels(source->right, m_image.dpiX), toPixels(source->bottom, m_image.dpiY)};
        }
        // Also catches a source too small to cover a pixel: at 96 dpi, edges at 0 and 10 units
        // both round to pixel 0.
        if (pixels.right <= pixels.left || pixels.bottom <= pixels.top) return E_INVALIDARG;
        return drawPixels(dc, *destination, m_image.pixels.data(), m_image.width, m_image.height, pixels,
                          m_image.hasAlpha)
                   ? S_OK
                   : E_FAIL;
    }

private:
    codecs::DecodedImage m_image;
    codecs::ImageFormat m_format;
};

// The decoded pixels are owned by the new Image, so data need only live for this call. On failure
// the output is left untouched, which is why both callers clear it first. The caller receives the
// Image's initial reference.
HRESULT imageFrom(const uint8_t* data, size_t size, IImage** image) {
    codecs::DecodedImage decoded;
    if (!codecs::decodeImage(data, size, decoded)) return E_FAIL;
    *image = new Image(std::move(decoded), codecs::sniffFormat(data, size));
    return S_OK;
}

class Factory final : public ComObject<IImagingFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return answer(iid, IID_IImagingFactory, object); }

    HRESULT CreateImageFromFile(LPCWSTR path, IImage** image) override {
        if (image == nullptr) return E_POINTER;
        *image = nullptr;
        if (path == nullptr) return E_INVALIDARG;
        // Closes the file on every return path; a null handle from a failed open is never passed
        // to fclose.
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath(path).c_str(), "rb"), std::fclose);
        if (!file) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        std::fseek(file.get(), 0, SEEK_END);
        const long size = std::ftell(file.get());
        // A failed ftell gives -1 and is refused here together with empty files, before the size
        // is used for an allocation.
        if (size <= 0 || size > kMaxFileBytes) return E_FAIL;
        std::fseek(file.get(), 0, SEEK_SET);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // A short read fails outright, since the rest of the vector would be zeros that are not in
        // the file.
        if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return E_FAIL;
        return imageFrom(bytes.data(), bytes.size(), image);
    }

    HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal, IImage** image) override {
        if (image == nullptr) return E_POINTER;
        *image = nullptr;
        // The buffer stays the caller's: the one disposal mode accepted asks for no freeing, and
        // the Image keeps no pointer into it.
        if (buffer == nullptr || size == 0 || disposal != BufferDisposalFlagNone) return E_INVALIDARG;
        return imageFrom(static_cast<const uint8_t*>(buffer), size, image);
    }
};

}  // namespace

IImagingFactory* createFactory() { return new Factory; }

}  // namespace device::imaging
