// Decoded images and the services that load and draw them.
//
// The settings program's control faces are PNG resources (type "PNG") decoded by the platform's
// Imaging factory. Each resource id is decoded once and kept in one global cache (ChImageCache)
// until the program ends; a ChImage is then only a non-owning copy of the decoder pointer and its
// size. Images decoded from files (the image picker's thumbnails) are not cached and belong to
// whoever loaded them. An image whose width or height is 0 (one that failed to load) draws
// nothing, so a missing resource never stops the program.
#pragma once

#include <map>

#include "device/imaging.h"

struct ChImage {
    IImage* m_pImage = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class ChImageCache {
public:
    // The factory every image service uses. Start-up creates it after initialising COM; false
    // when either fails.
    static bool createFactory();
    static IImagingFactory* factory() { return s_pFactory; }

    // The cached decoder of a resource id, or null.
    static IImage* find(int nResourceId);
    static void store(int nResourceId, IImage* pImage);
    // Releases every cached decoder, then the factory, and ends COM.
    static void releaseAll();
    static size_t size() { return s_mImages.size(); }

private:
    static std::map<int, IImage*> s_mImages;
    static IImagingFactory* s_pFactory;
    static bool s_bComInitialised;
};

// Fills image from the PNG resource with that id, decoding it on the first request. False when
// the resource is missing, cannot be loaded or decoded, or its size cannot be read; image keeps
// its width and height then.
bool loadImage(ChImage& image, int nResourceId);
// Decodes an image file (a device path); not cached: the caller releases image.m_pImage.
bool loadImageFile(ChImage& image, const wchar_t* szPath);
// Draws the image at its own size with its top-left corner at (x, y), blended when it has alpha.
void drawImage(const ChImage& image, HDC hdc, int x, int y);
void drawImageStretched(const ChImage& image, HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
// Releases every cached decoder and the factory (at exit).
void releaseImages();
