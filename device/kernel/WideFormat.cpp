// The handheld's wide printf: "%s" takes a wide string and "%S" a narrow one in a wide format,
// which is the opposite of glibc's swprintf. Each conversion is parsed here; numbers are handed
// to the narrow snprintf one at a time and strings are padded by hand, so no wide format ever
// reaches glibc.
#include <cstring>
#include <cwchar>
#include <string>

#include "device/host.h"
#include "device/kernel.h"

namespace {

struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum class Size { Default, Short, Long, LongLong, SizeT, LongDouble } size = Size::Default;
    wchar_t type = 0;
};

int readNumberOrStar(const wchar_t*& p, va_list& args) {
    if (*p == L'*') {
        ++p;
        return va_arg(args, int);
    }
    int value = 0;
    bool any = false;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10 + (*p++ - L'0');
        any = true;
    }
    return any ? value : -1;
}

// Parses flags, width, precision and size after '%'; returns false on an unknown conversion.
bool parseConversion(const wchar_t*& p, va_list& args, Conversion& c) {
    while (*p && std::wcschr(L"-+ #0", *p)) c.flags += static_cast<char>(*p++);
    c.width = readNumberOrStar(p, args);
    if (c.width < -1) {  // a negative '*' width means left alignment
        c.flags += '-';
        c.width = -c.width;
    }
    if (*p == L'.') {
        ++p;
        c.precision = readNumberOrStar(p, args);
        if (c.precision < 0) c.precision = 0;
    }
    if (*p == L'h') {
        c.size = Conversion::Size::Short;
        ++p;
    } else if (*p == L'l') {
        ++p;
        c.size = Conversion::Size::Long;
        if (*p == L'l') {
            c.size = Conversion::Size::LongLong;
            ++p;
        }
    } else if (*p == L'I' && p[1] == L'6' && p[2] == L'4') {
        c.size = Conversion::Size::LongLong;
        p += 3;
    } else if (*p == L'z' || *p == L'I') {
        c.size = Conversion::Size::SizeT;
        ++p;
    } else if (*p == L'L') {
        c.size = Conversion::Size::LongDouble;
        ++p;
    }
    c.type = *p;
    if (c.type == 0 || !std::wcschr(L"diuxXoceEfgGsSCpn%", c.type)) return false;
    ++p;
    return true;
}

void appendPadded(std::wstring& out, std::wstring_view text, const Conversion& c) {
    if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) text = text.substr(0, c.precision);
    size_t pad = c.width > 0 && static_cast<size_t>(c.width) > text.size() ? c.width - text.size() : 0;
    bool left = c.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, L' ');
    out.append(text);
    if (left) out.append(pad, L' ');
}

std::string narrowSpec(const Conversion& c, const char* size, char type) {
    std::string pattern = "%" + c.flags;
    if (c.width >= 0) pattern += std::to_string(c.width);
    if (c.precision >= 0) pattern += "." + std::to_string(c.precision);
    return pattern + size + type;
}

template <typename T>
void appendNumber(std::wstring& out, const Conversion& c, const char* size, T value) {
    std::string pattern = narrowSpec(c, size, static_cast<char>(c.type));
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, pattern.c_str(), value);
    if (n < 0) return;
    size_t length = std::min(static_cast<size_t>(n), sizeof buffer - 1);
    for (size_t i = 0; i < length; ++i) out += static_cast<wchar_t>(static_cast<unsigned char>(buffer[i]));
}

void appendInteger(std::wstring& out, const Conversion& c, va_list& args) {
    bool isSigned = c.type == L'd' || c.type == L'i';
    switch (c.size) {
    case Conversion::Size::LongLong:
        if (isSigned) appendNumber(out, c, "ll", va_arg(args, long long));
        else appendNumber(out, c, "ll", va_arg(args, unsigned long long));
        break;
    case Conversion::Size::SizeT:
        if (isSigned) appendNumber(out, c, "z", va_arg(args, ptrdiff_t));
        else appendNumber(out, c, "z", va_arg(args, size_t));
        break;
    case Conversion::Size::Short:
        if (isSigned) appendNumber(out, c, "", static_cast<int>(static_cast<short>(va_arg(args, int))));
        else appendNumber(out, c, "", static_cast<unsigned>(static_cast<unsigned short>(va_arg(args, unsigned))));
        break;
    default:
        // On the handheld "%d" and "%ld" are both 32 bits: take an int either way.
        if (isSigned) appendNumber(out, c, "", va_arg(args, int));
        else appendNumber(out, c, "", va_arg(args, unsigned));
        break;
    }
}

void appendString(std::wstring& out, const Conversion& c, va_list& args) {
    bool wide = (c.type == L's' && c.size != Conversion::Size::Short) || (c.type == L'S' && c.size == Conversion::Size::Long);
    if (wide) {
        const wchar_t* text = va_arg(args, const wchar_t*);
        appendPadded(out, text ? std::wstring_view(text) : std::wstring_view(L"(null)"), c);
    } else {
        const char* text = va_arg(args, const char*);
        // Narrow strings in the programs are ANSI text (OpenGL strings, file contents).
        appendPadded(out, device::fromAnsi(text ? std::string_view(text) : std::string_view("(null)")), c);
    }
}

void appendCharacter(std::wstring& out, const Conversion& c, va_list& args) {
    int value = va_arg(args, int);
    bool wide = (c.type == L'c' && c.size != Conversion::Size::Short) || (c.type == L'C' && c.size == Conversion::Size::Long);
    wchar_t ch = wide ? static_cast<wchar_t>(value) : device::fromAnsi(std::string(1, static_cast<char>(value)))[0];
    appendPadded(out, std::wstring_view(&ch, 1), Conversion{c.flags, c.width, -1, c.size, c.type});
}

void appendConversion(std::wstring& out, const Conversion& c, va_list& args) {
    switch (c.type) {
    case L'%': out += L'%'; break;
    case L's':
    case L'S': appendString(out, c, args); break;
    case L'c':
    case L'C': appendCharacter(out, c, args); break;
    case L'p': appendNumber(out, c, "", va_arg(args, void*)); break;
    case L'n': (void)va_arg(args, int*); break;  // never write through a format's pointer
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G':
        if (c.size == Conversion::Size::LongDouble) appendNumber(out, c, "L", va_arg(args, long double));
        else appendNumber(out, c, "", va_arg(args, double));
        break;
    default: appendInteger(out, c, args); break;
    }
}

}  // namespace

namespace device {

std::wstring formatWide(const wchar_t* format, va_list args) {
    std::wstring out;
    if (format == nullptr) return out;
    va_list ap;
    va_copy(ap, args);
    for (const wchar_t* p = format; *p;) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        const wchar_t* start = p++;
        Conversion c;
        if (!parseConversion(p, ap, c)) {
            out.append(start, p);  // an unknown conversion is copied as it stands
            if (*p) out += *p++;
            continue;
        }
        appendConversion(out, c, ap);
    }
    va_end(ap);
    return out;
}

}  // namespace device

int _vsnwprintf(wchar_t* buf, size_t count, const wchar_t* format, va_list args) {
    std::wstring text = device::formatWide(format, args);
    if (buf == nullptr || count == 0) return text.size() == 0 ? 0 : -1;
    size_t n = std::min(text.size(), count - 1);
    std::wmemcpy(buf, text.data(), n);
    buf[n] = 0;
    return n == text.size() ? static_cast<int>(n) : -1;
}

int _vscwprintf(const wchar_t* format, va_list args) { return static_cast<int>(device::formatWide(format, args).size()); }

int _snwprintf(wchar_t* buf, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buf, count, format, args);
    va_end(args);
    return n;
}

int _vfwprintf(FILE* stream, const wchar_t* format, va_list args) {
    if (stream == nullptr) return -1;
    std::wstring text = device::formatWide(format, args);
    std::string bytes = device::toAnsi(text);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return -1;
    return static_cast<int>(text.size());
}

int _fwprintf(FILE* stream, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vfwprintf(stream, format, args);
    va_end(args);
    return n;
}

void OutputDebugStringW(LPCWSTR text) {
    if (text == nullptr) return;
    std::string bytes = device::toUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}
