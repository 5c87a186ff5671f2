// The start-up shortcut's text for any program path: its length prefix counts what follows, and
// reading the quoted path back by the rules of a command line gives the path itself, followed by
// exactly the switcher's start-up arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/StartupShortcut.h"

namespace {

void fail(const char* what, const std::wstring& text) {
    std::fprintf(stderr, "startup shortcut fuzzer: %s in \"%ls\"\n", what, text.c_str());
    std::abort();
}

// Reads one quoted argument at `p`: 2n backslashes before a quote give n backslashes, 2n+1 give n
// and a literal quote; other backslashes are themselves. Returns the position after the argument.
size_t readQuoted(const std::wstring& text, size_t p, std::wstring* argument) {
    if (p >= text.size() || text[p] != L'"') return std::wstring::npos;
    for (++p; p < text.size();) {
        size_t backslashes = 0;
        while (p < text.size() && text[p] == L'\\') ++backslashes, ++p;
        if (p < text.size() && text[p] == L'"') {
            argument->append(backslashes / 2, L'\\');
            ++p;
            if (backslashes % 2 == 0) return p;
            *argument += L'"';
        } else {
            argument->append(backslashes, L'\\');
            if (p < text.size()) *argument += text[p++];
        }
    }
    return std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A device path is text without terminators; every byte is one character.
    std::wstring path;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0) path += static_cast<wchar_t>(data[i]);
    ChCtring text = startupShortcutText(ChCtring(path.c_str()));
    std::wstring shortcut(text.c_str(), text.length());

    size_t digits = shortcut.find_first_not_of(L"0123456789");
    if (digits == 0 || digits == std::wstring::npos) fail("no length prefix", shortcut);
    if (std::stoul(shortcut.substr(0, digits)) != shortcut.size() - digits) fail("a length prefix that does not count the rest", shortcut);
    if (shortcut[digits] != L'#') fail("no '#' after the length", shortcut);
    std::wstring readBack;
    size_t end = readQuoted(shortcut, digits + 1, &readBack);
    if (end == std::wstring::npos) fail("an unterminated quoted path", shortcut);
    if (readBack != path) fail("a path that reads back differently", shortcut);
    if (shortcut.substr(end) != L" -hidden -startup") fail("arguments other than -hidden -startup", shortcut);
    return 0;
}
