// The graphics device interface of the device layer: device contexts, bitmaps and DIB sections,
// blits, scaling and blending, brushes, pens, regions, fonts and text, icons and the program's
// resources, as the handheld offers them to the programs.
//
// Every declaration here is our own, written from what Taskreel and TaskreelConfig need.
// Where to start reading the implementation: device/gdi/Objects.h holds the objects behind the
// handles, device/gdi/PixelFormats.cpp the table of pixel formats.
//
// Pixel formats (the device's conventions):
//  - A 16-bit device-dependent bitmap (CreateBitmap, CreateCompatibleBitmap) is R5G6B5, like the
//    screen. 24- and 32-bit bitmaps hold B,G,R(,X) bytes in memory.
//  - A 16-bit BI_RGB DIB section is X1R5G5B5. A DIB section with a positive height is stored
//    bottom-up; a negative height gives a top-down one. Rows are aligned to 4 bytes, and the
//    program may read and write the bits pointer directly at any time.
//  - Conversion between formats is exact: 5- and 6-bit channels expand to 8 bits by bit
//    replication and shrink by truncation, so a round trip through a wider format is lossless.
//  - COLORREF is 0x00BBGGRR.
//
// Without a display (no $DISPLAY, or the X server cannot be reached) GetDC(NULL) returns NULL
// with a last error, GetDeviceCaps(NULL, ...) returns 0, and memory DCs, bitmaps and everything
// drawn into them still work: the raster engine itself needs no display.
//
// Limits of this implementation, by design: bitmaps have 16, 24 or 32 bits per pixel (no
// palettes, no monochrome bitmaps); BitBlt and StretchBlt accept the copy raster operations
// (SRCCOPY and the constant ones: BLACKNESS, WHITENESS, DSTINVERT, PATCOPY); regions are unions
// of rectangles; pens wider than one pixel are drawn as rectangles along horizontal and vertical
// lines only. DCs and their objects may be used from any thread, but one DC from one thread at a
// time, as on the handheld.
#pragma once

#include "device/types.h"

// ---- Objects -------------------------------------------------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
HGDIOBJ GetStockObject(int object);

// Returns the object that was selected before, or NULL (with a last error) on failure. Selecting
// a region is SelectClipRgn and returns the region's complexity instead (cast to a pointer).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object that is selected into a DC; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// ---- Device contexts -------------------------------------------------------------------------------
// A memory DC starts with a 1x1 stock bitmap selected, the white brush, the black pen, the system
// font, black text on a white, opaque background.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// GetDC(NULL) is the whole screen (the root window of the display); GetDC(window) draws into that
// X window. Each drawing call on such a DC reaches the display before it returns.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// The window a window DC draws into; NULL for memory and screen DCs.
HWND WindowFromDC(HDC dc);

#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108
#define SHADEBLENDCAPS 120
#define DT_RASDISPLAY 1
#define RC_BITBLT 0x0001
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHBLT 0x0800
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
// NULL is the screen. Memory DCs answer for the screen when there is a display, and otherwise
// for the bitmap selected into them.
int GetDeviceCaps(HDC dc, int index);

// ---- Bitmaps and DIB sections ------------------------------------------------------------------------
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// bits, when given, holds rows aligned to 2 bytes, top row first.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// The format of the DC: the display's for a window or screen DC, the selected bitmap's for a
// memory DC (R5G6B5 while only the stock bitmap is selected).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// BI_RGB at 16, 24 or 32 bits, or BI_BITFIELDS with the masks of R5G6B5, X1R5G5B5 or X8R8G8B8.
// The pixels start black. section and offset must be NULL and 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Fills a BITMAP (any bitmap), a DIBSECTION (DIB sections), a LOGPEN, a LOGBRUSH or a LOGFONTW.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer) { return GetObjectW(object, size, buffer); }

// ---- Colours and modes ----------------------------------------------------------------------------
#define CLR_INVALID 0xFFFFFFFFu
#define TRANSPARENT 1
#define OPAQUE 2
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// ---- Blits, scaling and blending ------------------------------------------------------------------
#define SRCCOPY 0x00CC0020u
#define PATCOPY 0x00F00021u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define BILINEAR 5
// BILINEAR (and HALFTONE) filter bilinearly; the other modes take the nearest pixel.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
// With AlphaFormat 0 the source is opaque and SourceConstantAlpha weighs it against the
// destination; with AC_SRC_ALPHA the source is a 32-bit bitmap of premultiplied B,G,R,A pixels.
// Sizes that differ scale the source as StretchBlt does, in the destination's stretch mode.
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend);

// ---- Brushes and rectangles -----------------------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
HBRUSH CreateSolidBrush(COLORREF color);
// Fills left..right-1 by top..bottom-1, clipped, ignoring the raster operation as the handheld does.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outline with the pen and interior with the brush, both excluding right and bottom.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Pens, lines and raster operations ---------------------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
// Widths 0 and 1 draw one-pixel lines. A dashed pen draws 18 pixels and skips 6, the pattern
// starting again at the start of every line.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws from the current position up to, but not including, (x, y), which becomes the current
// position.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
// The mix applies to lines. It works on the stored pixel values: drawing a line twice with
// R2_XORPEN or R2_NOT restores what was there.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

// ---- Clipping and regions -----------------------------------------------------------------------------
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, LPRECT box);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// The DC keeps a copy of the region; NULL removes the clip.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip's bounding box, or the surface's bounds without a clip.
int GetClipBox(HDC dc, LPRECT rect);

// ---- Fonts and text ------------------------------------------------------------------------------------
#define LF_FACESIZE 32
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;
typedef LOGFONTW LOGFONT;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// The face name is resolved through fontconfig, which maps the handheld's faces to
// metric-compatible ones ("Courier" and "Courier New" to Liberation Mono, "Tahoma" to a sans).
// A positive height is the cell height (ascent plus descent), a negative one the character height
// (the em size). NONANTIALIASED_QUALITY draws hard-edged glyphs, every other quality antialiased.
HFONT CreateFontIndirectW(const LOGFONTW* font);
inline HFONT CreateFontIndirect(const LOGFONTW* font) { return CreateFontIndirectW(font); }

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
// Lines break at "\n", "\r\n" and "\r" (unless DT_SINGLELINE) and, with DT_WORDBREAK, between
// words that would cross the rectangle's right edge; a word wider than the rectangle stays whole.
// Every line is one font cell high. DT_VCENTER and DT_BOTTOM apply to single lines only.
// Without DT_NOPREFIX an ampersand is dropped and "&&" shows one ampersand. DT_CALCRECT draws
// nothing and sets the rectangle's right and bottom to the extent of the text. Returns the height
// of the text (with DT_VCENTER or DT_BOTTOM, the offset of its bottom from the rectangle's top),
// or 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
inline int DrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    return DrawTextW(dc, text, length, rect, format);
}
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int* dx);

// ---- Icons ---------------------------------------------------------------------------------------------
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define MAKEINTRESOURCE(id) MAKEINTRESOURCEW(id)
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// Loads the icon resource with that id or name from the program (see FindResourceW). Icons are
// held as premultiplied 32-bit colour with alpha.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name) { return LoadIconW(instance, name); }
// hbmColor is a 32-bit DIB section of premultiplied B,G,R,A; hbmMask a 32-bit bitmap, black
// where the icon is opaque. The caller deletes both.
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008
// Blends the icon over the DC at its natural size (width and height 0) or scaled bilinearly.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFreeBrush,
                UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Resources ------------------------------------------------------------------------------------------
// Resources are files compiled into the program by the CMake function taskreel_add_resources
// (device/gdi/Resources.cmake): each is registered before main() under a numeric id or a name and
// a type, and FindResourceW looks it up by (name or id, type). Types are a name (L"PNG") or a
// number (RT_GROUP_ICON for icons, whose data is a PNG image). Names and types compare without
// regard to case. Only programs carry resources: every module handle (NULL included) finds the
// program's own resources. Resource data stays valid for the life of the process and is read-only.
struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
inline HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceW(module, name, type); }
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
