// COM set-up and the Imaging factory, as the programs use them: decode an image from a file or a
// memory buffer, ask its size, and draw it into a DC.
//
// Every declaration here is our own, written from what Taskreel and TaskreelConfig need; the
// class and interface ids are the handheld's, so code that names them works unchanged. Only the
// calls the programs make are declared: the factory's CreateImageFromFile and
// CreateImageFromBuffer, and the image's GetPhysicalDimension, GetImageInfo and Draw.
//
// Behaviour (see device/imaging/ for the implementation):
//  - Images are decoded when they are created (JPEG, GIF, TIFF, PNG, BMP; a GIF shows its first
//    frame), so a file that is not a complete image fails at creation with E_FAIL, and a missing
//    file with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). The decoded image does not refer to the
//    file or buffer afterwards: a buffer given with BufferDisposalFlagNone may go away.
//  - Physical dimensions are in 0.01 mm from the image's resolution (96 dots per inch when the
//    file gives none). Draw's source rectangle is in the same unit; NULL draws the whole image.
//  - Draw scales bilinearly into the destination rectangle; an image with transparency is
//    blended over what the DC holds, any other image replaces it.
//  - CoCreateInstance fails with CO_E_NOTINITIALIZED on a thread that has not called
//    CoInitializeEx. Objects may be used from any thread.
#pragma once

#include "device/gdi.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0))
#define HRESULT_FROM_WIN32(e) \
    (static_cast<HRESULT>((e) == 0 ? 0 : ((static_cast<DWORD>(e) & 0xFFFFu) | 0x80070000u)))

// Each CoInitializeEx that returns S_OK or S_FALSE is matched by one CoUninitialize.
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// {327ABDA8-072B-11D3-9D7B-0000F81EF32E}
inline constexpr CLSID CLSID_ImagingFactory = {0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// {327ABDA7-072B-11D3-9D7B-0000F81EF32E}
inline constexpr IID IID_IImagingFactory = {0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// The ids below are this layer's own.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IImage = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x01}};
inline constexpr GUID IMGFMT_PNG = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x10}};
inline constexpr GUID IMGFMT_JPEG = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x11}};
inline constexpr GUID IMGFMT_GIF = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x12}};
inline constexpr GUID IMGFMT_TIFF = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x13}};
inline constexpr GUID IMGFMT_BMP = {0x7A1D5C3E, 0x5B0A, 0x4C6F, {0x9E, 0x21, 0x54, 0x61, 0x73, 0x6B, 0x72, 0x14}};

typedef INT PixelFormatID;
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppPARGB 0x000E200B

#define ImageFlagsNone 0x0000u
#define ImageFlagsScalable 0x0001u
#define ImageFlagsHasAlpha 0x0002u
#define ImageFlagsColorSpaceRGB 0x0010u
#define ImageFlagsHasRealDPI 0x1000u

struct ImageInfo {
    GUID RawDataFormat;
    PixelFormatID PixelFormat;
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
};

class IImage : public IUnknown {
public:
    // Width and height in 0.01 mm.
    virtual HRESULT GetPhysicalDimension(SIZE* size) = 0;
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    virtual HRESULT Draw(HDC dc, const RECT* destination, const RECT* source) = 0;

protected:
    ~IImage() = default;
};

enum BufferDisposalFlag {
    BufferDisposalFlagNone = 0,
    BufferDisposalFlagGlobalFree = 1,
    BufferDisposalFlagLocalFree = 2,
    BufferDisposalFlagUnmapView = 3,
};

class IImagingFactory : public IUnknown {
public:
    // A device path.
    virtual HRESULT CreateImageFromFile(LPCWSTR path, IImage** image) = 0;
    // Only BufferDisposalFlagNone is accepted: the layer never frees the caller's memory.
    virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal, IImage** image) = 0;

protected:
    ~IImagingFactory() = default;
};
