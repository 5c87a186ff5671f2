// Fonts and text. A LOGFONTW is resolved through fontconfig to a font file on first use; FreeType
// renders its glyphs (antialiased unless the font asks otherwise) into a8 masks that are cached
// per font. A line of text is assembled into one a8 mask and composited once in the text colour,
// so a window DC shows each line with one update rather than one per glyph.
//
// Sizes follow the handheld: a positive height is the cell height, which the font's Windows
// ascent and descent (OS/2 usWinAscent and usWinDescent) divide into ascent and descent, so a
// metric-compatible face lays out exactly as the original would. Every line is one cell high.
//
// FreeType and fontconfig are opened when the first font is (device/library.h). Without either,
// no font opens: text calls fail as for a font that does not resolve, and nothing is drawn.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

#include "Composite.h"
#include "device/host.h"
#include "device/library.h"

namespace device::gdi {

namespace {

#define DEVICE_GDI_FREETYPE_FUNCTIONS(X)                                                                     \
    X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Get_Sfnt_Table) X(FT_Set_Char_Size)              \
    X(FT_Get_Char_Index) X(FT_Load_Char) X(FT_Render_Glyph)
#define DEVICE_GDI_FONTCONFIG_FUNCTIONS(X)                                                                   \
    X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternCreate) X(FcPatternDestroy)       \
    X(FcPatternGetString) X(FcPatternGetInteger) X(FcPatternAddString) X(FcPatternAddInteger)                \
    X(FcPatternAddBool) X(FcPatternAddCharSet) X(FcWeightFromOpenType) X(FcCharSetCreate) X(FcCharSetDestroy) \
    X(FcCharSetAddChar)

DEVICE_LIBRARY(LibFreeType, DEVICE_GDI_FREETYPE_FUNCTIONS)
DEVICE_LIBRARY(LibFontconfig, DEVICE_GDI_FONTCONFIG_FUNCTIONS)

// Both libraries, opened and bound once; false when either cannot be used.
bool fontLibrariesBound() {
    return bindOnce<LibFreeType>(TASKREEL_FREETYPE_LIBRARY) != nullptr &&
           bindOnce<LibFontconfig>(TASKREEL_FONTCONFIG_LIBRARY) != nullptr;
}

// Every path to a FreeType or fontconfig call starts at openFace, which goes no further when
// fontLibrariesBound() is false, so these take the libraries as bound.
const LibFreeType& ft() { return *bindOnce<LibFreeType>(TASKREEL_FREETYPE_LIBRARY); }
const LibFontconfig& fc() { return *bindOnce<LibFontconfig>(TASKREEL_FONTCONFIG_LIBRARY); }

}  // namespace

struct Glyph {
    pixman_image_t* mask = nullptr;  // a8; NULL for blank glyphs
    int left = 0;                    // from the pen position to the mask's left edge
    int top = 0;                     // from the baseline up to the mask's top edge
    int width = 0;
    int height = 0;
    int advance = 0;
};

struct FontFace {
    ~FontFace() {
        for (auto& entry : glyphs)
            if (entry.second.mask != nullptr) pixman_image_unref(entry.second.mask);
        for (auto& entry : fallbacks)
            if (entry.second != nullptr) ft().FT_Done_Face(entry.second);
        if (face != nullptr) ft().FT_Done_Face(face);
    }
    FT_Face face = nullptr;
    FT_F26Dot6 emSize = 0;  // 26.6 pixels
    // Faces that supply characters this face lacks, by file, at the same size.
    std::unordered_map<std::string, FT_Face> fallbacks;
    int cellHeight = 0;
    int ascent = 0;
    int descent = 0;
    bool antialiased = true;
    std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

std::mutex g_textMutex;  // FreeType's library object is not thread-safe, and glyph caches are shared.
FT_Library g_library = nullptr;

bool ensureLibrary() {
    if (g_library != nullptr) return true;
    if (!fontLibrariesBound()) return false;
    if (ft().FT_Init_FreeType(&g_library) != 0) {
        g_library = nullptr;
        return false;
    }
    return true;
}

// The file of the installed font that fontconfig matches best to a pattern. Destroys the pattern.
bool matchFile(FcPattern* pattern, std::string* file, int* index) {
    fc().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc().FcFontMatch(nullptr, pattern, &result);
    fc().FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    bool ok = fc().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (fc().FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    fc().FcPatternDestroy(match);
    return ok;
}

// The font file fontconfig picks for a logical font. Its configuration carries the
// metric-compatible aliases (Courier to Liberation Mono and the like).
bool resolveFile(const LOGFONTW& logFont, std::string* file, int* index) {
    std::wstring face(logFont.lfFaceName, std::find(logFont.lfFaceName, logFont.lfFaceName + LF_FACESIZE, L'\0'));
    std::string family = face.empty() ? std::string("sans-serif") : toUtf8(face);
    FcPattern* pattern = fc().FcPatternCreate();
    if (pattern == nullptr) return false;
    fc().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const int weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(logFont.lfWeight);
    fc().FcPatternAddInteger(pattern, FC_WEIGHT, fc().FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    fc().FcPatternAddInteger(pattern, FC_SLANT, logFont.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if ((logFont.lfPitchAndFamily & 3) == FIXED_PITCH || (logFont.lfPitchAndFamily & 0xF0) == FF_MODERN)
        fc().FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    fc().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return matchFile(pattern, file, index);
}

FontFace* openFace(const LOGFONTW& logFont) {
    std::string file;
    int index = 0;
    if (!ensureLibrary() || !resolveFile(logFont, &file, &index)) return nullptr;
    auto* font = new FontFace;
    if (ft().FT_New_Face(g_library, file.c_str(), index, &font->face) != 0) {
        font->face = nullptr;
        delete font;
        return nullptr;
    }
    FT_Face face = font->face;
    double cellUnits = static_cast<double>(face->ascender - face->descender);
    double ascentUnits = face->ascender;
    if (auto* os2 = static_cast<TT_OS2*>(ft().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        cellUnits = os2->usWinAscent + os2->usWinDescent;
        ascentUnits = os2->usWinAscent;
    }
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    if (cellUnits <= 0) cellUnits = unitsPerEm;
    double emPixels = 0;
    if (logFont.lfHeight > 0) {
        font->cellHeight = logFont.lfHeight;
        emPixels = logFont.lfHeight * unitsPerEm / cellUnits;
    } else {
        emPixels = logFont.lfHeight < 0 ? -static_cast<double>(logFont.lfHeight) : 12.0;
        font->cellHeight = static_cast<int>(std::lround(emPixels * cellUnits / unitsPerEm));
    }
    font->cellHeight = std::clamp(font->cellHeight, 1, 2048);
    emPixels = std::clamp(emPixels, 1.0, 2048.0);
    font->ascent = static_cast<int>(std::lround(font->cellHeight * ascentUnits / cellUnits));
    font->descent = font->cellHeight - font->ascent;
    font->antialiased = logFont.lfQuality != NONANTIALIASED_QUALITY;
    font->emSize = static_cast<FT_F26Dot6>(std::lround(emPixels * 64));
    if (ft().FT_Set_Char_Size(face, 0, font->emSize, 72, 72) != 0) {
        delete font;
        return nullptr;
    }
    return font;
}

// A face that has the character, for text in scripts the chosen face does not cover (window
// titles can hold anything). fontconfig picks it by coverage; it is drawn at the same em size, so
// it sits on the same baseline. NULL when no installed font has the character.
FT_Face fallbackFace(FontFace& font, char32_t code) {
    FcCharSet* wanted = fc().FcCharSetCreate();
    FcPattern* pattern = fc().FcPatternCreate();
    if (wanted == nullptr || pattern == nullptr) {
        if (wanted != nullptr) fc().FcCharSetDestroy(wanted);
        if (pattern != nullptr) fc().FcPatternDestroy(pattern);
        return nullptr;
    }
    fc().FcCharSetAddChar(wanted, code);
    fc().FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    fc().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    std::string file;
    int index = 0;
    bool found = matchFile(pattern, &file, &index);
    fc().FcCharSetDestroy(wanted);
    FT_Face face = nullptr;
    if (found) {
        auto known = font.fallbacks.find(file);
        if (known != font.fallbacks.end()) {
            face = known->second;
        } else {
            if (ft().FT_New_Face(g_library, file.c_str(), index, &face) != 0 ||
                ft().FT_Set_Char_Size(face, 0, font.emSize, 72, 72) != 0) {
                if (face != nullptr) ft().FT_Done_Face(face);
                face = nullptr;
            }
            font.fallbacks.emplace(file, face);
        }
    }
    return face != nullptr && ft().FT_Get_Char_Index(face, code) != 0 ? face : nullptr;
}

const Glyph& glyphOf(FontFace& font, char32_t code) {
    auto found = font.glyphs.find(code);
    if (found != font.glyphs.end()) return found->second;
    Glyph glyph;
    FT_Face face = font.face;
    if (code >= 0x20 && ft().FT_Get_Char_Index(face, code) == 0)
        if (FT_Face other = fallbackFace(font, code)) face = other;
    const FT_Int32 loadFlags = FT_LOAD_DEFAULT | (font.antialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    if (ft().FT_Load_Char(face, code, loadFlags) == 0 &&
        ft().FT_Render_Glyph(face->glyph, font.antialiased ? FT_RENDER_MODE_LIGHT : FT_RENDER_MODE_MONO) == 0) {
        FT_GlyphSlot slot = face->glyph;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        if (glyph.width > 0 && glyph.height > 0) {
            glyph.mask = pixman_image_create_bits(PIXMAN_a8, glyph.width, glyph.height, nullptr, 0);
            if (glyph.mask != nullptr) {
                auto* to = reinterpret_cast<uint8_t*>(pixman_image_get_data(glyph.mask));
                const int stride = pixman_image_get_stride(glyph.mask);
                for (int y = 0; y < glyph.height; ++y) {
                    const uint8_t* from = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                    uint8_t* row = to + static_cast<ptrdiff_t>(y) * stride;
                    for (int x = 0; x < glyph.width; ++x) {
                        row[x] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? ((from[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF : 0)
                                     : from[x];
                    }
                }
            }
        }
    }
    return font.glyphs.emplace(code, glyph).first->second;
}

FontFace* faceOf(Font& font) {
    if (font.face == nullptr) font.face = openFace(font.logFont);
    return font.face;
}

int measure(FontFace& face, std::u32string_view text) {
    int width = 0;
    for (char32_t c : text) width += glyphOf(face, c).advance;
    return width;
}

// Draws one line with its cell's top-left corner at (x, y).
bool drawLine(DC& dc, FontFace& face, std::u32string_view text, int x, int y) {
    const int width = measure(face, text);
    if (width <= 0) return true;
    if (dc.bkMode == OPAQUE && !fillBox(dc, pixman_box32_t{x, y, x + width, y + face.cellHeight}, dc.bkColor))
        return false;
    // Glyphs may reach past their advance (italics, overhangs): give the mask a margin.
    const int margin = face.cellHeight;
    pixman_image_t* line = pixman_image_create_bits(PIXMAN_a8, width + 2 * margin, face.cellHeight, nullptr, 0);
    if (line == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    int pen = margin;
    for (char32_t c : text) {
        const Glyph& glyph = glyphOf(face, c);
        if (glyph.mask != nullptr)
            pixman_image_composite32(PIXMAN_OP_ADD, glyph.mask, nullptr, line, 0, 0, 0, 0, pen + glyph.left,
                                     face.ascent - glyph.top, glyph.width, glyph.height);
        pen += glyph.advance;
    }
    const bool ok = fillThroughMask(dc, dc.textColor, line, x - margin, y, width + 2 * margin, face.cellHeight);
    pixman_image_unref(line);
    return ok;
}

std::u32string toCodePoints(LPCWSTR text, int length) {
    if (length < 0) length = static_cast<int>(std::wcslen(text));
    // wchar_t is UTF-32 here; anything else the program stored is taken as it is.
    return std::u32string(reinterpret_cast<const char32_t*>(text), static_cast<size_t>(length));
}

// Without DT_NOPREFIX an ampersand marks the next character as a mnemonic: it is not drawn, and
// "&&" stands for one ampersand.
std::u32string stripPrefixes(const std::u32string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'&') {
            if (i + 1 < text.size() && text[i + 1] == U'&') out += U'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::u32string> splitParagraphs(const std::u32string& text, bool singleLine) {
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (singleLine) continue;
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            lines.emplace_back();
            continue;
        }
        lines.back() += c;
    }
    return lines;
}

// Tabs stop every eight characters with DT_EXPANDTABS; without it a tab is one space wide, so
// it never shows as the font's missing-glyph box.
std::u32string expandTabs(const std::u32string& line, bool expand) {
    std::u32string out;
    for (char32_t c : line) {
        if (c != U'\t') {
            out += c;
            continue;
        }
        do out += U' ';
        while (expand && out.size() % 8 != 0);
    }
    return out;
}

// Greedy word wrapping: a line takes words while they fit; the spaces where it breaks are
// dropped; a word wider than the box stays whole on a line of its own.
void wrap(FontFace& face, const std::u32string& paragraph, int maxWidth, std::vector<std::u32string>& out) {
    size_t start = 0;
    while (true) {
        size_t end = start, lastFit = std::u32string::npos;
        while (end <= paragraph.size()) {
            const size_t wordEnd = std::min(paragraph.find(U' ', end), paragraph.size());
            if (measure(face, std::u32string_view(paragraph).substr(start, wordEnd - start)) > maxWidth &&
                lastFit != std::u32string::npos)
                break;
            lastFit = wordEnd;
            if (wordEnd == paragraph.size()) break;
            end = wordEnd + 1;
        }
        out.push_back(paragraph.substr(start, lastFit - start));
        if (lastFit >= paragraph.size()) return;
        start = lastFit;
        while (start < paragraph.size() && paragraph[start] == U' ') ++start;
        if (start >= paragraph.size()) return;
    }
}

class ClipToRect {
public:
    ClipToRect(DC& dc, const RECT& rect, bool active) : m_dc(dc), m_active(active) {
        if (!m_active) return;
        m_hadClip = dc.hasClip;
        pixman_region32_init(&m_saved);
        pixman_region32_copy(&m_saved, &dc.clip);
        IntersectClipRect(reinterpret_cast<HDC>(&dc), rect.left, rect.top, rect.right, rect.bottom);
    }
    ~ClipToRect() {
        if (!m_active) return;
        pixman_region32_copy(&m_dc.clip, &m_saved);
        pixman_region32_fini(&m_saved);
        m_dc.hasClip = m_hadClip;
    }
    ClipToRect(const ClipToRect&) = delete;
    ClipToRect& operator=(const ClipToRect&) = delete;

private:
    DC& m_dc;
    bool m_active;
    bool m_hadClip = false;
    pixman_region32_t m_saved;
};

FontFace* selectedFace(HDC handle, DC** dcOut) {
    DC* dc = lookupDC(handle);
    if (dc == nullptr) return nullptr;
    *dcOut = dc;
    Font* font = dc->font;
    FontFace* face = font != nullptr ? faceOf(*font) : nullptr;
    if (face == nullptr) SetLastError(ERROR_NOT_SUPPORTED);
    return face;
}

}  // namespace

Font::~Font() { delete face; }

}  // namespace device::gdi

using namespace device::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (logFont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* font = new Font;
    font->logFont = *logFont;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    registerObject(font);
    return reinterpret_cast<HFONT>(font);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) {
    std::lock_guard lock(g_textMutex);
    DC* dc = nullptr;
    FontFace* face = selectedFace(handle, &dc);
    if (face == nullptr || metrics == nullptr) return FALSE;
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = face->cellHeight;
    metrics->tmAscent = face->ascent;
    metrics->tmDescent = face->descent;
    metrics->tmAveCharWidth = glyphOf(*face, U'x').advance;
    metrics->tmMaxCharWidth = glyphOf(*face, U'W').advance;
    metrics->tmWeight = dc->font->logFont.lfWeight;
    metrics->tmItalic = dc->font->logFont.lfItalic;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFD;
    metrics->tmDefaultChar = L'?';
    metrics->tmBreakChar = L' ';
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int length, LPSIZE size) {
    std::lock_guard lock(g_textMutex);
    DC* dc = nullptr;
    FontFace* face = selectedFace(handle, &dc);
    if (face == nullptr || size == nullptr || (text == nullptr && length != 0) || length < 0) {
        if (face != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size->cx = text == nullptr ? 0 : measure(*face, toCodePoints(text, length));
    size->cy = face->cellHeight;
    return TRUE;
}

int DrawTextW(HDC handle, LPCWSTR text, int length, LPRECT rect, UINT format) {
    std::lock_guard lock(g_textMutex);
    DC* dc = nullptr;
    FontFace* face = selectedFace(handle, &dc);
    if (face == nullptr) return 0;
    if (text == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u32string all = toCodePoints(text, length);
    if ((format & DT_NOPREFIX) == 0) all = stripPrefixes(all);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    std::vector<std::u32string> lines;
    for (std::u32string paragraph : splitParagraphs(all, singleLine)) {
        paragraph = expandTabs(paragraph, (format & DT_EXPANDTABS) != 0);
        if ((format & DT_WORDBREAK) != 0 && !paragraph.empty())
            wrap(*face, paragraph, rect->right - rect->left, lines);
        else
            lines.push_back(paragraph);
    }
    if (all.empty()) lines.clear();
    const int lineHeight = face->cellHeight;
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const std::u32string& line : lines) widest = std::max(widest, measure(*face, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    int y = rect->top;
    if (singleLine && (format & DT_VCENTER) != 0) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    if (singleLine && (format & DT_BOTTOM) != 0) y = rect->bottom - lineHeight;
    ClipToRect clip(*dc, *rect, (format & DT_NOCLIP) == 0);
    for (const std::u32string& line : lines) {
        const int width = measure(*face, line);
        int x = rect->left;
        if ((format & DT_CENTER) != 0) x = rect->left + (rect->right - rect->left - width) / 2;
        if ((format & DT_RIGHT) != 0) x = rect->right - width;
        if (!drawLine(*dc, *face, line, x, y)) return 0;
        y += lineHeight;
    }
    return singleLine && (format & (DT_VCENTER | DT_BOTTOM)) != 0 ? y - rect->top : textHeight;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const int*) {
    std::lock_guard lock(g_textMutex);
    DC* dc = nullptr;
    FontFace* face = selectedFace(handle, &dc);
    if (face == nullptr) return FALSE;
    if (rect != nullptr && (options & ETO_OPAQUE) != 0)
        fillBox(*dc, pixman_box32_t{rect->left, rect->top, rect->right, rect->bottom}, dc->bkColor);
    if (text == nullptr || length == 0) return TRUE;
    ClipToRect clip(*dc, rect != nullptr ? *rect : RECT{}, rect != nullptr && (options & ETO_CLIPPED) != 0);
    return drawLine(*dc, *face, toCodePoints(text, static_cast<int>(length)), x, y) ? TRUE : FALSE;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few hundred bytes while parsing its configuration files once per process.
// The leak is the library's, not ours: tell LeakSanitizer so that sanitised test runs stay
// meaningful for our own allocations.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
