// The handheld's wide printf: "%s" takes a wide string and "%S" a narrow one in a wide format,
// which is the opposite of glibc's swprintf. Each conversion is parsed here; numbers are handed
// to the narrow snprintf one at a time and strings are padded by hand, so no wide format ever
// reaches glibc. Widths and precisions of any size are read without overflow (they saturate) and
// honoured; the text one call makes is cut at kMaxFormattedLength characters.
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

#include "device/host.h"
#include "device/kernel.h"

namespace {

// Widths and precisions above this go to snprintf only in part (see appendNumber); below it the
// C library handles them as they stand. No double has more than about 1100 significant decimal
// digits, so digits past this precision are zeros.
constexpr int kDirectLimit = 4096;

struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum class Size { Default, Short, Long, LongLong, SizeT, LongDouble } size = Size::Default;
    wchar_t type = 0;

    bool hasFlag(char flag) const { return flags.find(flag) != std::string::npos; }
};

// The text being formatted, cut at a limit: a width or precision in the millions must not make
// a string of gigabytes, only the part a caller can use.
struct Output {
    std::wstring text;
    size_t limit;
    bool complete = true;

    size_t room() const { return limit - text.size(); }
    void append(std::wstring_view part) {
        if (part.size() > room()) {
            part = part.substr(0, room());
            complete = false;
        }
        text.append(part);
    }
    void fill(size_t count, wchar_t ch) {
        if (count > room()) {
            count = room();
            complete = false;
        }
        text.append(count, ch);
    }
    void appendNarrow(std::string_view part) {
        for (char ch : part) {
            if (room() == 0) {
                complete = false;
                return;
            }
            text += static_cast<wchar_t>(static_cast<unsigned char>(ch));
        }
    }
};

// A decimal number in the format, or a '*' argument. The number saturates at INT_MAX: the
// handheld's printf reads any number of digits without wrapping.
int readNumberOrStar(const wchar_t*& p, device::FormatArguments& args, bool* given) {
    *given = true;
    if (*p == L'*') {
        ++p;
        return args.nextInt();
    }
    int value = 0;
    bool any = false;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        int digit = *p - L'0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
        any = true;
    }
    *given = any;
    return value;
}

void parseSize(const wchar_t*& p, Conversion& c) {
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
}

// Parses flags, width, precision and size after '%'; returns false on an unknown conversion.
bool parseConversion(const wchar_t*& p, device::FormatArguments& args, Conversion& c) {
    while (*p && std::wcschr(L"-+ #0", *p)) c.flags += static_cast<char>(*p++);
    bool given = false;
    c.width = readNumberOrStar(p, args, &given);
    if (!given) c.width = -1;
    if (c.width < -1 || (given && c.width == -1)) {  // a negative '*' width means left alignment
        c.flags += '-';
        c.width = c.width == INT_MIN ? INT_MAX : -c.width;
    }
    if (*p == L'.') {
        ++p;
        c.precision = readNumberOrStar(p, args, &given);
        if (!given) c.precision = 0;      // "." alone is a precision of 0
        if (c.precision < 0) c.precision = -1;  // a negative '*' precision counts as none
    }
    parseSize(p, c);
    c.type = *p;
    if (c.type == 0 || !std::wcschr(L"diuxXoceEfgGsSCpn%", c.type)) return false;
    ++p;
    return true;
}

void appendPadded(Output& out, std::wstring_view text, const Conversion& c) {
    if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) text = text.substr(0, c.precision);
    size_t pad = c.width > 0 && static_cast<size_t>(c.width) > text.size() ? c.width - text.size() : 0;
    bool left = c.hasFlag('-');
    if (!left) out.fill(pad, L' ');
    out.append(text);
    if (left) out.fill(pad, L' ');
}

std::string narrowSpec(const std::string& flags, int width, int precision, const char* size, char type) {
    std::string pattern = "%" + flags;
    if (width >= 0) pattern += std::to_string(width);
    if (precision >= 0) pattern += "." + std::to_string(precision);
    return pattern + size + type;
}

template <typename T>
std::string narrowFormatted(const std::string& pattern, T value) {
    int n = std::snprintf(nullptr, 0, pattern.c_str(), value);
    if (n < 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern.c_str(), value);
    text.resize(static_cast<size_t>(n));
    return text;
}

bool isIntegerType(wchar_t type) { return std::wcschr(L"diuxXo", type) != nullptr; }

// Where zeros go in a formatted number: after its sign and "0x" for the width's '0' flag and an
// integer's precision; before the exponent (or at the end) for a fraction's precision.
size_t signAndPrefixLength(const std::string& core) {
    size_t n = !core.empty() && (core[0] == '-' || core[0] == '+' || core[0] == ' ') ? 1 : 0;
    if (core.size() >= n + 2 && core[n] == '0' && (core[n + 1] == 'x' || core[n + 1] == 'X')) n += 2;
    return n;
}

// A number whose width or precision is beyond what the C library is handed: the library formats
// it with both cut to kDirectLimit, and the missing zeros and padding are added here (cut at the
// output's limit, so a width of two billion costs nothing).
void appendLargeNumber(Output& out, const Conversion& c, const std::string& core, int precisionUsed) {
    bool finite = core.find_first_of("0123456789") != std::string::npos;
    bool integer = isIntegerType(c.type) || c.type == L'p';
    size_t extraZeros = 0;
    size_t zerosAt = 0;
    if (finite && c.precision > precisionUsed && (integer || c.type == L'f' || c.type == L'e' || c.type == L'E' || c.hasFlag('#'))) {
        extraZeros = static_cast<size_t>(c.precision - precisionUsed);
        size_t exponent = core.find_first_of("eE", signAndPrefixLength(core));
        zerosAt = integer ? signAndPrefixLength(core) : exponent == std::string::npos ? core.size() : exponent;
    }
    size_t length = core.size() + extraZeros;
    size_t pad = c.width > 0 && static_cast<size_t>(c.width) > length ? c.width - length : 0;
    bool left = c.hasFlag('-');
    bool zeroPad = !left && c.hasFlag('0') && finite && !(integer && c.precision >= 0);
    size_t prefix = signAndPrefixLength(core);
    if (!left && !zeroPad) out.fill(pad, L' ');
    if (zeroPad) {
        out.appendNarrow(std::string_view(core).substr(0, prefix));
        out.fill(pad, L'0');
        out.appendNarrow(std::string_view(core).substr(prefix, zerosAt >= prefix ? zerosAt - prefix : 0));
    } else {
        out.appendNarrow(std::string_view(core).substr(0, zerosAt));
    }
    out.fill(extraZeros, L'0');
    out.appendNarrow(std::string_view(core).substr(std::max(zerosAt, zeroPad ? prefix : 0)));
    if (left) out.fill(pad, L' ');
}

template <typename T>
void appendNumber(Output& out, const Conversion& c, const char* size, T value) {
    char type = static_cast<char>(c.type);
    if (c.width <= kDirectLimit && c.precision <= kDirectLimit) {
        out.appendNarrow(narrowFormatted(narrowSpec(c.flags, c.width, c.precision, size, type), value));
        return;
    }
    int precisionUsed = std::min(c.precision, kDirectLimit);
    std::string flags = c.flags;
    flags.erase(std::remove(flags.begin(), flags.end(), '0'), flags.end());
    flags.erase(std::remove(flags.begin(), flags.end(), '-'), flags.end());
    appendLargeNumber(out, c, narrowFormatted(narrowSpec(flags, -1, precisionUsed, size, type), value), precisionUsed);
}

void appendInteger(Output& out, const Conversion& c, device::FormatArguments& args) {
    bool isSigned = c.type == L'd' || c.type == L'i';
    switch (c.size) {
    case Conversion::Size::LongLong:
        if (isSigned) appendNumber(out, c, "ll", args.nextLongLong());
        else appendNumber(out, c, "ll", static_cast<unsigned long long>(args.nextLongLong()));
        break;
    case Conversion::Size::SizeT:
        if (isSigned) appendNumber(out, c, "z", static_cast<ptrdiff_t>(args.nextLongLong()));
        else appendNumber(out, c, "z", static_cast<size_t>(args.nextLongLong()));
        break;
    case Conversion::Size::Short:
        if (isSigned) appendNumber(out, c, "", static_cast<int>(static_cast<short>(args.nextInt())));
        else appendNumber(out, c, "", static_cast<unsigned>(static_cast<unsigned short>(args.nextInt())));
        break;
    default:
        // On the handheld "%d" and "%ld" are both 32 bits: take an int either way.
        if (isSigned) appendNumber(out, c, "", args.nextInt());
        else appendNumber(out, c, "", static_cast<unsigned>(args.nextInt()));
        break;
    }
}

void appendString(Output& out, const Conversion& c, device::FormatArguments& args) {
    bool wide = (c.type == L's' && c.size != Conversion::Size::Short) || (c.type == L'S' && c.size == Conversion::Size::Long);
    if (wide) {
        const wchar_t* text = args.nextWideString();
        appendPadded(out, text ? std::wstring_view(text) : std::wstring_view(L"(null)"), c);
    } else {
        const char* text = args.nextNarrowString();
        // Narrow strings in the programs are ANSI text (OpenGL strings, file contents).
        appendPadded(out, device::fromAnsi(text ? std::string_view(text) : std::string_view("(null)")), c);
    }
}

void appendCharacter(Output& out, const Conversion& c, device::FormatArguments& args) {
    int value = args.nextInt();
    bool wide = (c.type == L'c' && c.size != Conversion::Size::Short) || (c.type == L'C' && c.size == Conversion::Size::Long);
    wchar_t ch = wide ? static_cast<wchar_t>(value) : device::fromAnsi(std::string(1, static_cast<char>(value)))[0];
    appendPadded(out, std::wstring_view(&ch, 1), Conversion{c.flags, c.width, -1, c.size, c.type});
}

void appendConversion(Output& out, const Conversion& c, device::FormatArguments& args) {
    switch (c.type) {
    case L'%': out.append(L"%"); break;
    case L's':
    case L'S': appendString(out, c, args); break;
    case L'c':
    case L'C': appendCharacter(out, c, args); break;
    case L'p': appendNumber(out, c, "", args.nextPointer()); break;
    case L'n': (void)args.nextPointer(); break;  // never write through a format's pointer
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G':
        if (c.size == Conversion::Size::LongDouble) appendNumber(out, c, "L", args.nextLongDouble());
        else appendNumber(out, c, "", args.nextDouble());
        break;
    default: appendInteger(out, c, args); break;
    }
}

// The arguments of a C variable argument list.
class VaListArguments : public device::FormatArguments {
public:
    explicit VaListArguments(va_list args) { va_copy(m_args, args); }
    ~VaListArguments() override { va_end(m_args); }
    int nextInt() override { return va_arg(m_args, int); }
    long long nextLongLong() override { return va_arg(m_args, long long); }
    double nextDouble() override { return va_arg(m_args, double); }
    long double nextLongDouble() override { return va_arg(m_args, long double); }
    const wchar_t* nextWideString() override { return va_arg(m_args, const wchar_t*); }
    const char* nextNarrowString() override { return va_arg(m_args, const char*); }
    void* nextPointer() override { return va_arg(m_args, void*); }

private:
    va_list m_args;
};

}  // namespace

namespace device {

std::wstring formatWide(const wchar_t* format, FormatArguments& args, size_t limit, bool* complete) {
    Output out{std::wstring(), limit};
    for (const wchar_t* p = format; p != nullptr && *p;) {
        if (*p != L'%') {
            out.append(std::wstring_view(p++, 1));
            continue;
        }
        const wchar_t* start = p++;
        Conversion c;
        if (!parseConversion(p, args, c)) {
            out.append(std::wstring_view(start, static_cast<size_t>(p - start)));  // an unknown conversion is copied as it stands
            if (*p) out.append(std::wstring_view(p++, 1));
            continue;
        }
        appendConversion(out, c, args);
    }
    if (complete) *complete = out.complete;
    return std::move(out.text);
}

std::wstring formatWide(const wchar_t* format, va_list args, size_t limit, bool* complete) {
    VaListArguments arguments(args);
    return formatWide(format, arguments, limit, complete);
}

}  // namespace device

int _vsnwprintf(wchar_t* buf, size_t count, const wchar_t* format, va_list args) {
    // One character more than fits tells a text that fits from one that does not.
    bool complete = true;
    std::wstring text = device::formatWide(format, args, count, &complete);
    if (buf == nullptr || count == 0) return text.size() == 0 && complete ? 0 : -1;
    size_t n = std::min(text.size(), count - 1);
    std::wmemcpy(buf, text.data(), n);
    buf[n] = 0;
    return n == text.size() && complete ? static_cast<int>(n) : -1;
}

int _vscwprintf(const wchar_t* format, va_list args) {
    bool complete = true;
    std::wstring text = device::formatWide(format, args, device::kMaxFormattedLength, &complete);
    return complete ? static_cast<int>(text.size()) : -1;
}

int _snwprintf(wchar_t* buf, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buf, count, format, args);
    va_end(args);
    return n;
}

int _vfwprintf(FILE* stream, const wchar_t* format, va_list args) {
    if (stream == nullptr) return -1;
    bool complete = true;
    std::wstring text = device::formatWide(format, args, device::kMaxFormattedLength, &complete);
    std::string bytes = device::toAnsi(text);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || !complete) return -1;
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
