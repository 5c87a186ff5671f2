// The settings file: where it lives, the reader's grammar and the normalised writer.
#include "settings/Config.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "device/kernel.h"

namespace {

// Section names, keys and values hold at most this many characters; the rest is cut.
constexpr size_t kMaxTextLength = 999;

bool isWhitespace(int ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' '; }

bool isLineEnd(int ch) { return ch == '\r' || ch == '\n'; }

// Bytes read from the file become text through the ANSI code page.
// A text of the file ends at a NUL byte, as the programs' strings do: kept inside a name or value,
// it would hide the rest when the text is written back.
ChCtring fromBytes(std::string bytes) {
    bytes.resize(std::strlen(bytes.c_str()));
    int nLength = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(nLength), L'\0');
    if (nLength > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), nLength);
    return ChCtring(text.c_str(), text.size());
}

void appendByte(std::string& buffer, int ch) {
    if (buffer.size() < kMaxTextLength) buffer += static_cast<char>(ch & 0xFF);
}

}  // namespace

ChCtring programFolder() {
    wchar_t szPath[1000];
    DWORD nLength = GetModuleFileNameW(nullptr, szPath, 1000);
    if (nLength == 0) return ChCtring();
    ChCtring sPath(szPath);
    // Cut the full path at the first backslash that is followed by the program's file name.
    ChCtring sSeparatorAndName = ChCtring(L"\\") + sPath.fileName();
    const wchar_t* pFound = std::wcsstr(sPath.c_str(), sSeparatorAndName.c_str());
    if (pFound == nullptr) return ChCtring();
    return ChCtring(sPath.c_str(), static_cast<size_t>(pFound - sPath.c_str()));
}

bool IniFile::hasKey(const ChCtring& sSection, const ChCtring& sKey) const {
    auto section = m_mSections.find(sSection);
    return section != m_mSections.end() && section->second.count(sKey) != 0;
}

const ChCtring& IniFile::value(const ChCtring& sSection, const ChCtring& sKey) const {
    static const ChCtring sEmpty;
    auto section = m_mSections.find(sSection);
    if (section == m_mSections.end()) return sEmpty;
    auto key = section->second.find(sKey);
    return key == section->second.end() ? sEmpty : key->second;
}

void IniFile::setValue(const ChCtring& sSection, const ChCtring& sKey, const ChCtring& sValue) {
    m_mSections[sSection][sKey] = sValue;
}

void IniFile::nextChar() { m_nCurrentChar = std::fgetc(static_cast<FILE*>(m_pFile)); }

void IniFile::readFile() {
    FILE* pFile = _wfopen(m_sSettingsPath.c_str(), L"rb");
    if (pFile == nullptr) return;
    m_pFile = pFile;
    nextChar();
    while (m_nCurrentChar != EOF && parseSection()) {
    }
    m_sCurrentSection = ChCtring();
    std::fclose(pFile);
    m_pFile = nullptr;
}

// Parses one section header and its key lines; false when the end of the file ended the parse.
bool IniFile::parseSection() {
    while (m_nCurrentChar != EOF && m_nCurrentChar != '[') nextChar();
    if (m_nCurrentChar == EOF) return false;
    std::string name;
    for (nextChar(); m_nCurrentChar != EOF && m_nCurrentChar != ']'; nextChar()) appendByte(name, m_nCurrentChar);
    if (m_nCurrentChar == EOF) return false;
    m_sCurrentSection = fromBytes(name);
    while (m_nCurrentChar != EOF && !isLineEnd(m_nCurrentChar)) nextChar();
    if (m_nCurrentChar == EOF) return false;
    while (m_nCurrentChar != EOF && m_nCurrentChar != '[') parseKeyLine();
    m_sCurrentSection = ChCtring();
    return true;
}

void IniFile::parseKeyLine() {
    while (isWhitespace(m_nCurrentChar)) nextChar();
    if (m_nCurrentChar == EOF || m_nCurrentChar == '[') return;
    std::string key;
    for (; m_nCurrentChar != EOF && m_nCurrentChar != '='; nextChar()) appendByte(key, m_nCurrentChar);
    if (m_nCurrentChar == EOF) return;
    m_sCurrentKey = fromBytes(key);
    m_sCurrentKey.trimRight();
    // Past "=" and any blanks; an empty value runs on to the next line that has text.
    do {
        nextChar();
    } while (isWhitespace(m_nCurrentChar));
    if (m_nCurrentChar == EOF) return;
    std::string value;
    for (; m_nCurrentChar != EOF && !isLineEnd(m_nCurrentChar); nextChar()) appendByte(value, m_nCurrentChar);
    // A last line without a line end is lost, as it always was.
    if (m_nCurrentChar == EOF) return;
    m_sCurrentValue = fromBytes(value);
    m_sCurrentValue.trimRight();
    m_mSections[m_sCurrentSection][m_sCurrentKey] = m_sCurrentValue;
    m_sCurrentKey = ChCtring();
    m_sCurrentValue = ChCtring();
}

bool IniFile::writeText(FILE* pFile) const {
    bool bWritten = true;
    for (const auto& [sSection, mKeys] : m_mSections) {
        bWritten = _fwprintf(pFile, L"[%s]\n", sSection.c_str()) >= 0 && bWritten;
        for (const auto& [sKey, sValue] : mKeys) bWritten = _fwprintf(pFile, L"%s = %s\n", sKey.c_str(), sValue.c_str()) >= 0 && bWritten;
        bWritten = _fwprintf(pFile, L"\n") >= 0 && bWritten;
    }
    return std::fclose(pFile) == 0 && bWritten;
}

bool IniFile::writeFile() {
    // A file its owner made read-only stays exactly as it is.
    DWORD dwAttributes = GetFileAttributesW(m_sSettingsPath.c_str());
    bool bExists = dwAttributes != INVALID_FILE_ATTRIBUTES;
    if (bExists && (dwAttributes & FILE_ATTRIBUTE_READONLY) != 0) return false;

    // A full disk or a crash must not leave the settings half written: the text goes to a new file
    // of its own name beside the settings file (so two programs writing at once never share one),
    // which takes the settings file's place only when every byte got there. Replacing keeps the
    // file's permissions and writes through a symbolic link to its target.
    const wchar_t* pLastSeparator = std::wcsrchr(m_sSettingsPath.c_str(), L'\\');
    size_t nFolderLength = pLastSeparator == nullptr ? 0 : static_cast<size_t>(pLastSeparator - m_sSettingsPath.c_str()) + 1;
    ChCtring sFolder(m_sSettingsPath.c_str(), nFolderLength);
    wchar_t szTemporary[MAX_PATH];
    if (GetTempFileNameW(sFolder.c_str(), L"Taskreel", 0, szTemporary) == 0) {
        // A folder that takes no new file, but may hold a file we may write: write it in place.
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
        FILE* pFile = _wfopen(m_sSettingsPath.c_str(), L"wt");
        return pFile != nullptr && writeText(pFile);
    }
    FILE* pFile = _wfopen(szTemporary, L"wt");
    bool bWritten = pFile != nullptr && writeText(pFile);
    if (bWritten) {
        bWritten = bExists ? ReplaceFileW(m_sSettingsPath.c_str(), szTemporary, nullptr, 0, nullptr, nullptr)
                           : MoveFileExW(szTemporary, m_sSettingsPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (!bWritten) DeleteFileW(szTemporary);
    return bWritten;
}

void IniFile::dumpToLog(const LogSink& log) const {
    log(L"Program config:\n");
    for (const auto& [sSection, mKeys] : m_mSections) {
        log(ChCtring::format(L"[%s]\n", sSection.c_str()));
        for (const auto& [sKey, sValue] : mKeys) log(ChCtring::format(L"%s = %s\n", sKey.c_str(), sValue.c_str()));
        log(L"\n");
    }
}

void IniFile::unload() {
    m_mSections.clear();
    m_sSettingsPath = ChCtring();
}
