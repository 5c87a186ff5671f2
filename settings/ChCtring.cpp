/*
 * Each object owns a buffer that ends in NUL, and its length is found by scanning for that NUL,
 * not stored. Copying constructors take their text through copyOf, while copy assignment and
 * appending fill the new buffer before they free the old one. A move hands the buffer over and
 * leaves null in the source, so a moved-from string may only be assigned to or destroyed.
 */
#include "ChCtring.h"

#include <locale.h>
#include <wctype.h>

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>

#include "device/kernel.h"

namespace {

wchar_t* copyOf(const wchar_t* sz, size_t nLength) {
    auto* buffer = new wchar_t[nLength + 1];
    std::wmemcpy(buffer, sz, nLength);
    buffer[nLength] = 0;
    return buffer;
}

// Lower-casing must not depend on the user's locale: the settings file's keys are compared
// lower-cased by both programs. The built-in C.UTF-8 locale lower-cases all of Unicode.
wchar_t lowerCase(wchar_t ch) {
    // Created on the first call and kept until the program ends. If the locale cannot be had,
    // towlower and the current locale decide instead.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return utf8 ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(ch), utf8)) : static_cast<wchar_t>(towlower(static_cast<wint_t>(ch)));
}

}  // namespace

ChCtring::ChCtring() : m_sz(copyOf(L"", 0)) {}

ChCtring::ChCtring(const wchar_t* sz) : m_sz(sz ? copyOf(sz, std::wcslen(sz)) : copyOf(L"", 0)) {}

ChCtring::ChCtring(const wchar_t* sz, size_t nLength) : m_sz(copyOf(sz, nLength)) {}

ChCtring::ChCtring(const ChCtring& other) : m_sz(copyOf(other.m_sz, other.length())) {}

ChCtring::ChCtring(ChCtring&& other) noexcept : m_sz(other.m_sz) { other.m_sz = nullptr; }

ChCtring::~ChCtring() { delete[] m_sz; }

ChCtring& ChCtring::operator=(const ChCtring& other) {
    if (this != &other) {
        wchar_t* copy = copyOf(other.m_sz, other.length());
        delete[] m_sz;
        m_sz = copy;
    }
    return *this;
}

ChCtring& ChCtring::operator=(ChCtring&& other) noexcept {
    if (this != &other) {
        delete[] m_sz;
        m_sz = other.m_sz;
        other.m_sz = nullptr;
    }
    return *this;
}

size_t ChCtring::length() const { return std::wcslen(m_sz); }

ChCtring ChCtring::operator+(const ChCtring& other) const {
    ChCtring result(*this);
    result += other;
    return result;
}

ChCtring& ChCtring::operator+=(const ChCtring& other) {
    size_t nMine = length();
    size_t nOther = other.length();
    auto* buffer = new wchar_t[nMine + nOther + 1];
    std::wmemcpy(buffer, m_sz, nMine);
    // The extra character is the terminating NUL. The old buffer is freed only after both copies,
    // so a string can be appended to itself.
    std::wmemcpy(buffer + nMine, other.m_sz, nOther + 1);
    delete[] m_sz;
    m_sz = buffer;
    return *this;
}

bool ChCtring::operator==(const ChCtring& other) const { return std::wcscmp(m_sz, other.m_sz) == 0; }

bool ChCtring::operator<(const ChCtring& other) const {
    const wchar_t* a = m_sz;
    const wchar_t* b = other.m_sz;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // The casts keep the order unsigned even where wchar_t is signed. A prefix sorts first because
    // its NUL is 0: "Log" comes before "Logs".
    return static_cast<unsigned>(*a) < static_cast<unsigned>(*b);
}

ChCtring ChCtring::toLower() const {
    ChCtring result(*this);
    for (wchar_t* p = result.m_sz; *p; ++p) *p = lowerCase(*p);
    return result;
}

void ChCtring::trimRight() {
    size_t n = length();
    while (n > 0 && std::wcschr(L"\t\n\r ", m_sz[n - 1])) m_sz[--n] = 0;
}

ChCtring ChCtring::fileName() const {
    const wchar_t* slash = std::wcsrchr(m_sz, L'\\');
    return ChCtring(slash ? slash + 1 : m_sz);
}

bool ChCtring::contains(const ChCtring& part) const { return std::wcsstr(m_sz, part.m_sz) != nullptr; }

ChCtring ChCtring::format(const wchar_t* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    va_list counting;
    va_copy(counting, args);
    // Counting uses up its own copy of the arguments, which leaves args fresh for the real print.
    // A negative count, a failed format, ends as an empty string.
    int nLength = _vscwprintf(szFormat, counting);
    va_end(counting);
    std::wstring text(static_cast<size_t>(nLength > 0 ? nLength : 0) + 1, L'\0');
    _vsnwprintf(text.data(), text.size(), szFormat, args);
    va_end(args);
    return ChCtring(text.c_str(), text.size() - 1);
}
