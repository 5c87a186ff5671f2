// The programs' wide string: one heap-allocated, NUL-terminated buffer, copied deeply.
#pragma once

#include <cstddef>

class ChCtring {
public:
    ChCtring();
    ChCtring(const wchar_t* sz);  // NOLINT: converts implicitly, like a literal
    ChCtring(const wchar_t* sz, size_t nLength);
    ChCtring(const ChCtring& other);
    ChCtring(ChCtring&& other) noexcept;
    ~ChCtring();
    ChCtring& operator=(const ChCtring& other);
    ChCtring& operator=(ChCtring&& other) noexcept;

    const wchar_t* c_str() const { return m_sz; }
    size_t length() const;
    bool isEmpty() const { return m_sz[0] == 0; }

    ChCtring operator+(const ChCtring& other) const;
    ChCtring& operator+=(const ChCtring& other);
    // Exact comparison of the code units.
    bool operator==(const ChCtring& other) const;
    bool operator!=(const ChCtring& other) const { return !(*this == other); }
    // Code-unit order, the order of the settings file's sections and keys.
    bool operator<(const ChCtring& other) const;

    ChCtring toLower() const;
    // Removes trailing TAB, LF, CR and blank.
    void trimRight();
    // The part after the last backslash (the whole text when there is none).
    ChCtring fileName() const;
    bool contains(const ChCtring& part) const;

    static ChCtring format(const wchar_t* szFormat, ...);

private:
    wchar_t* m_sz;
};
