// The settings file: where it lives, the reader's grammar and the normalised writer.
#include "settings/Config.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "device/kernel.h"

namespace {

// Section names, keys and values hold at most this many characters; the rest is cut.
constexpr size_t kMaxTextLength = 999;
// The largest file read as settings: far above any real one (10,000 list entries take 170 KB),
// and a bound on what a wrong file can cost.
constexpr DWORD kMaxFileSize = 4 * 1024 * 1024;
// The settings writer's temporary files are "Tas<hex>.tmp" beside the settings file.
constexpr const wchar_t* kTemporaryPrefix = L"Taskreel";

bool isWhitespace(int ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' '; }

bool isLineEnd(int ch) { return ch == '\r' || ch == '\n'; }

// The file's bytes as text: UTF-8 when they are UTF-8, else the old single-byte form.
std::wstring decoded(const char* pBytes, int nSize) {
    UINT nCodePage = CP_UTF8;
    int nLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pBytes, nSize, nullptr, 0);
    if (nLength == 0 && nSize > 0) {
        nCodePage = CP_ACP;
        nLength = MultiByteToWideChar(CP_ACP, 0, pBytes, nSize, nullptr, 0);
    }
    std::wstring text(static_cast<size_t>(nLength), L'\0');
    if (nLength > 0) MultiByteToWideChar(nCodePage, 0, pBytes, nSize, text.data(), nLength);
    return text;
}

std::string encoded(const std::wstring& text) {
    int nSize = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(nSize), '\0');
    if (nSize > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), nSize, nullptr, nullptr);
    return bytes;
}

// A text of the file ends at a NUL character, as the programs' strings do: kept inside a name or
// value, it would hide the rest when the text is written back.
ChCtring fromCollected(const std::wstring& collected) { return ChCtring(collected.c_str()); }

void appendChar(std::wstring& buffer, int ch) {
    if (buffer.size() < kMaxTextLength) buffer += static_cast<wchar_t>(ch);
}

// Reads the whole file into pBytes, which holds kMaxFileSize bytes.
IniFile::FileState readBytes(const ChCtring& sPath, char* pBytes, DWORD& nSize) {
    if (ReadFileContentW(sPath.c_str(), pBytes, kMaxFileSize, &nSize)) return IniFile::FileState::Read;
    DWORD dwError = GetLastError();
    return dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND ? IniFile::FileState::Missing : IniFile::FileState::Unusable;
}

// Room for a whole settings file; only the pages a file fills are ever touched.
std::unique_ptr<char[]> fileBuffer() { return std::unique_ptr<char[]>(new char[kMaxFileSize]); }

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

void IniFile::nextChar() { m_nCurrentChar = m_nPosition < m_pText->size() ? static_cast<int>((*m_pText)[m_nPosition++]) : EOF; }

IniFile::FileState IniFile::readFile() {
    std::unique_ptr<char[]> pBytes = fileBuffer();
    DWORD nSize = 0;
    FileState eState = readBytes(m_sSettingsPath, pBytes.get(), nSize);
    if (eState != FileState::Read) return eState;
    std::wstring text = decoded(pBytes.get(), static_cast<int>(nSize));
    pBytes.reset();
    m_pText = &text;
    m_nPosition = 0;
    nextChar();
    while (m_nCurrentChar != EOF && parseSection()) {
    }
    m_sCurrentSection = ChCtring();
    m_pText = nullptr;
    return FileState::Read;
}

// Parses one section header and its key lines; false when the end of the file ended the parse.
bool IniFile::parseSection() {
    while (m_nCurrentChar != EOF && m_nCurrentChar != '[') nextChar();
    if (m_nCurrentChar == EOF) return false;
    std::wstring name;
    for (nextChar(); m_nCurrentChar != EOF && m_nCurrentChar != ']'; nextChar()) appendChar(name, m_nCurrentChar);
    if (m_nCurrentChar == EOF) return false;
    m_sCurrentSection = fromCollected(name);
    while (m_nCurrentChar != EOF && !isLineEnd(m_nCurrentChar)) nextChar();
    if (m_nCurrentChar == EOF) return false;
    while (m_nCurrentChar != EOF && m_nCurrentChar != '[') parseKeyLine();
    m_sCurrentSection = ChCtring();
    return true;
}

void IniFile::parseKeyLine() {
    while (isWhitespace(m_nCurrentChar)) nextChar();
    if (m_nCurrentChar == EOF || m_nCurrentChar == '[') return;
    std::wstring key;
    for (; m_nCurrentChar != EOF && m_nCurrentChar != '='; nextChar()) appendChar(key, m_nCurrentChar);
    if (m_nCurrentChar == EOF) return;
    m_sCurrentKey = fromCollected(key);
    m_sCurrentKey.trimRight();
    // Past "=" and any blanks; an empty value runs on to the next line that has text.
    do {
        nextChar();
    } while (isWhitespace(m_nCurrentChar));
    if (m_nCurrentChar == EOF) return;
    std::wstring value;
    for (; m_nCurrentChar != EOF && !isLineEnd(m_nCurrentChar); nextChar()) appendChar(value, m_nCurrentChar);
    // A last line without a line end is lost, as it always was.
    if (m_nCurrentChar == EOF) return;
    m_sCurrentValue = fromCollected(value);
    m_sCurrentValue.trimRight();
    m_mSections[m_sCurrentSection][m_sCurrentKey] = m_sCurrentValue;
    m_sCurrentKey = ChCtring();
    m_sCurrentValue = ChCtring();
}

std::wstring IniFile::text() const {
    std::wstring text;
    for (const auto& [sSection, mKeys] : m_mSections) {
        text.append(L"[").append(sSection.c_str()).append(L"]\n");
        for (const auto& [sKey, sValue] : mKeys) text.append(sKey.c_str()).append(L" = ").append(sValue.c_str()).append(L"\n");
        text.append(L"\n");
    }
    return text;
}

bool IniFile::writeFile() {
    // Something that is there but is not a settings file to read stays exactly as it is.
    DWORD nSize = 0;
    if (readBytes(m_sSettingsPath, fileBuffer().get(), nSize) == FileState::Unusable) return false;
    std::string bytes = encoded(text());
    return WriteFileContentW(m_sSettingsPath.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), kTemporaryPrefix) != FALSE;
}

bool IniFile::fitsInFile(const ChCtring& sText) { return sText.length() <= kMaxTextLength; }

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
