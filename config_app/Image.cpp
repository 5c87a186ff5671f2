// The image cache and the image services.
#include "config_app/Image.h"

#include <vector>

#include "config_app/Geometry.h"
#include "device/gdi.h"
#include "device/kernel.h"

namespace {

// The PNG bytes of the images drawn for this screen, by id. A decoder reads its buffer for as
// long as it lives, so the bytes stay until the program ends, like the resources' memory.
std::map<int, std::vector<unsigned char>>& drawnImageBytes() {
    static std::map<int, std::vector<unsigned char>> bytes;
    return bytes;
}

}  // namespace

std::map<int, IImage*> ChImageCache::s_mImages;
IImagingFactory* ChImageCache::s_pFactory = nullptr;
bool ChImageCache::s_bComInitialised = false;

bool ChImageCache::createFactory() {
    if (s_pFactory != nullptr) return true;
    if (!s_bComInitialised) {
        if (FAILED(CoInitializeEx(nullptr, 0))) return false;
        s_bComInitialised = true;
    }
    return SUCCEEDED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                      reinterpret_cast<void**>(&s_pFactory))) &&
           s_pFactory != nullptr;
}

IImage* ChImageCache::find(int nResourceId) {
    auto it = s_mImages.find(nResourceId);
    return it == s_mImages.end() ? nullptr : it->second;
}

void ChImageCache::store(int nResourceId, IImage* pImage) { s_mImages[nResourceId] = pImage; }

void ChImageCache::releaseAll() {
    for (auto& entry : s_mImages) entry.second->Release();
    s_mImages.clear();
    drawnImageBytes().clear();  // no decoder reads them any more
    if (s_pFactory != nullptr) s_pFactory->Release();
    s_pFactory = nullptr;
    if (s_bComInitialised) CoUninitialize();
    s_bComInitialised = false;
}

namespace {

bool fillSize(ChImage& image, IImage* pImage) {
    ImageInfo info{};
    if (FAILED(pImage->GetImageInfo(&info))) return false;
    image.m_pImage = pImage;
    image.m_nWidth = static_cast<int>(info.Width);
    image.m_nHeight = static_cast<int>(info.Height);
    return true;
}

// Decodes the resource straight from the program's read-only resource memory: the factory is
// asked not to copy or free it.
IImage* decodeResource(int nResourceId) {
    IImagingFactory* pFactory = ChImageCache::factory();
    if (pFactory == nullptr) return nullptr;
    HMODULE hModule = GetModuleHandleW(nullptr);
    HRSRC hResource = FindResourceW(hModule, MAKEINTRESOURCEW(nResourceId), L"PNG");
    if (hResource == nullptr) return nullptr;
    DWORD dwSize = SizeofResource(hModule, hResource);
    HGLOBAL hData = LoadResource(hModule, hResource);
    const void* pBytes = hData != nullptr ? LockResource(hData) : nullptr;
    if (pBytes == nullptr || dwSize == 0) return nullptr;
    IImage* pImage = nullptr;
    if (FAILED(pFactory->CreateImageFromBuffer(pBytes, dwSize, BufferDisposalFlagNone, &pImage))) return nullptr;
    return pImage;
}

// The image of that 240-class id drawn `dScale` times as large, as a PNG file; empty when it cannot
// be drawn. The designs live in a module of their own, opened on the first image a screen of
// another width needs and kept for the program's life.
std::vector<unsigned char> drawnPng(int nResourceId, double dScale) {
    using DrawFunction = unsigned char* (*)(int, double, size_t*);
    using FreeFunction = void (*)(unsigned char*);
    static HMODULE s_hModule = LoadLibraryW(L"TaskreelImages.dll");
    static auto s_pfnDraw = s_hModule ? reinterpret_cast<DrawFunction>(GetProcAddressW(s_hModule, L"taskreelDrawScaledPng")) : nullptr;
    static auto s_pfnFree = s_hModule ? reinterpret_cast<FreeFunction>(GetProcAddressW(s_hModule, L"taskreelFreeImageBytes")) : nullptr;
    if (s_pfnDraw == nullptr || s_pfnFree == nullptr) return {};
    size_t nSize = 0;
    unsigned char* pBytes = s_pfnDraw(nResourceId, dScale, &nSize);
    std::vector<unsigned char> png(pBytes, pBytes + (pBytes ? nSize : 0));
    s_pfnFree(pBytes);
    return png;
}

// Decodes the image of that id drawn at the metric table's scale (a screen of a width the
// resources were not made for).
IImage* decodeDrawn(int nResourceId) {
    IImagingFactory* pFactory = ChImageCache::factory();
    if (pFactory == nullptr) return nullptr;
    std::vector<unsigned char>& bytes = drawnImageBytes()[nResourceId];
    if (bytes.empty()) bytes = drawnPng(nResourceId, s_geometry.m_dScale);
    if (bytes.empty()) return nullptr;
    IImage* pImage = nullptr;
    if (FAILED(pFactory->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()), BufferDisposalFlagNone, &pImage)))
        return nullptr;
    return pImage;
}

}  // namespace

bool loadImage(ChImage& image, int nResourceId) {
    IImage* pImage = ChImageCache::find(nResourceId);
    if (pImage == nullptr) {
        pImage = s_geometry.imagesDrawn() ? decodeDrawn(nResourceId) : decodeResource(nResourceId);
        if (pImage == nullptr) return false;
        ChImageCache::store(nResourceId, pImage);
    }
    return fillSize(image, pImage);
}

bool loadImageFile(ChImage& image, const wchar_t* szPath) {
    IImagingFactory* pFactory = ChImageCache::factory();
    IImage* pImage = nullptr;
    if (pFactory == nullptr || FAILED(pFactory->CreateImageFromFile(szPath, &pImage))) return false;
    if (!fillSize(image, pImage)) {
        pImage->Release();
        return false;
    }
    return true;
}

void drawImage(const ChImage& image, HDC hdc, int x, int y) {
    drawImageStretched(image, hdc, x, y, x + image.m_nWidth, y + image.m_nHeight);
}

void drawImageStretched(const ChImage& image, HDC hdc, int nLeft, int nTop, int nRight, int nBottom) {
    if (image.m_nWidth == 0 || image.m_nHeight == 0 || image.m_pImage == nullptr) return;
    const RECT rc{nLeft, nTop, nRight, nBottom};
    image.m_pImage->Draw(hdc, &rc, nullptr);
}

void releaseImages() { ChImageCache::releaseAll(); }
