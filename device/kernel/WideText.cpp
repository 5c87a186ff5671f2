// Conversions between the programs' wide strings (UTF-32 in wchar_t), Linux's UTF-8, and the
// device's ANSI code page, Windows-1252.
#include <algorithm>
#include <array>
#include <string>

#include "device/host.h"
#include "device/kernel.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<wchar_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

wchar_t ansiToWide(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        wchar_t mapped = kHighControls[byte - 0x80];
        // Undefined bytes pass through as the C1 control of the same value, as the handheld does.
        return mapped ? mapped : static_cast<wchar_t>(byte);
    }
    return static_cast<wchar_t>(byte);
}

int wideToAnsi(wchar_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch || (kHighControls[i] == 0 && ch == static_cast<wchar_t>(0x80 + i)))
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input yields U+FFFD.
char32_t decodeUtf8(std::string_view text, size_t& i) {
    auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) return 0xFFFD;
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// Whether every byte belongs to a well-formed UTF-8 sequence (an encoded U+FFFD is one).
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        if (decodeUtf8(text, i) == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

std::string_view sourceView(LPCSTR source, int length) {
    return length < 0 ? std::string_view(source) : std::string_view(source, static_cast<size_t>(length));
}

std::wstring_view sourceView(LPCWSTR source, int length) {
    return length < 0 ? std::wstring_view(source) : std::wstring_view(source, static_cast<size_t>(length));
}

// Copies a converted text to a caller's buffer with the handheld's contract: the size needed when
// the buffer size is 0, otherwise the units written, 0 with ERROR_INSUFFICIENT_BUFFER if short.
template <typename Char>
int deliver(const std::basic_string<Char>& converted, bool terminate, Char* dest, int destLength) {
    size_t needed = converted.size() + (terminate ? 1 : 0);
    if (destLength == 0) return static_cast<int>(needed);
    if (dest == nullptr || destLength < 0 || needed > static_cast<size_t>(destLength)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), dest);
    if (terminate) dest[converted.size()] = 0;
    return static_cast<int>(needed);
}

}  // namespace

namespace device {

std::string toUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) appendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

std::wstring fromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out += static_cast<wchar_t>(decodeUtf8(text, i));
    return out;
}

std::string toAnsi(std::wstring_view text, bool* lostCharacters) {
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    for (wchar_t ch : text) {
        int byte = wideToAnsi(ch);
        if (byte < 0) {
            lost = true;
            byte = '?';
        }
        out += static_cast<char>(byte);
    }
    if (lostCharacters) *lostCharacters = lost;
    return out;
}

std::wstring fromAnsi(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char byte : bytes) out += ansiToWide(static_cast<unsigned char>(byte));
    return out;
}

}  // namespace device

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR dest, int destLength) {
    if (source == nullptr || (codePage != CP_ACP && codePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view text = sourceView(source, sourceLength);
    if (codePage == CP_UTF8 && (flags & MB_ERR_INVALID_CHARS) != 0 && !isUtf8(text)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::wstring converted = codePage == CP_UTF8 ? device::fromUtf8(text) : device::fromAnsi(text);
    return deliver(converted, sourceLength < 0, dest, destLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR dest, int destLength, LPCSTR,
                        BOOL* usedDefaultChar) {
    if (source == nullptr || (codePage != CP_ACP && codePage != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring_view text = sourceView(source, sourceLength);
    bool lost = false;
    std::string converted = codePage == CP_UTF8 ? device::toUtf8(text) : device::toAnsi(text, &lost);
    if (usedDefaultChar) *usedDefaultChar = lost ? TRUE : FALSE;
    return deliver(converted, sourceLength < 0, dest, destLength);
}
