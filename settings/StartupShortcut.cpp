#include "settings/StartupShortcut.h"

#include <cstdio>

#include "device/kernel.h"
#include "device/shell.h"

namespace {

// A path is quoted the way command lines are read: a double quote in it becomes \" (with the
// backslashes before it doubled), and backslashes at its end are doubled before the closing quote,
// so a strange folder name can never end the quoted path early or make the closing quote part
// of the path and the rest of the line with it.
ChCtring quotedPath(const ChCtring& sPath) {
    ChCtring sQuoted(L"\"");
    size_t nBackslashes = 0;
    for (const wchar_t* p = sPath.c_str(); *p; ++p) {
        if (*p == L'"') {
            for (size_t i = 0; i < nBackslashes; ++i) sQuoted += L"\\";
            sQuoted += L"\\\"";
        } else {
            sQuoted += ChCtring(p, 1);
        }
        nBackslashes = *p == L'\\' ? nBackslashes + 1 : 0;
    }
    for (size_t i = 0; i < nBackslashes; ++i) sQuoted += L"\\";
    return sQuoted + L"\"";
}

bool shortcutExists(const ChCtring& sPath) {
    FILE* pFile = _wfopen(sPath.c_str(), L"rt");
    if (pFile == nullptr) return false;
    std::fclose(pFile);
    return true;
}

bool deleteShortcut(const ChCtring& sPath, const LogSink& log) {
    log(ChCtring::format(L"Deleting startup file...\n"));
    BOOL bDeleted = DeleteFileW(sPath.c_str());
    log(ChCtring::format(L"DeleteFile %s, %s, GetLastError: %d\n", sPath.c_str(), bDeleted ? L"OK" : L"failure", GetLastError()));
    return bDeleted != FALSE;
}

bool writeShortcut(const ChCtring& sPath, const ChCtring& sTargetPath, const LogSink& log) {
    log(ChCtring::format(L"Writing startup file...\n"));
    FILE* pFile = _wfopen(sPath.c_str(), L"wt");
    if (pFile == nullptr) {
        log(ChCtring::format(L"Can't open startup file %s for writing\n", sPath.c_str()));
        return false;
    }
    const bool bWritten = _fwprintf(pFile, L"%s", startupShortcutText(sTargetPath).c_str()) >= 0;
    // A full disk shows itself only when the buffered text reaches the file.
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bWritten || !bClosed) {
        // A part of a shortcut would stay for good: an existing shortcut is never rewritten.
        DeleteFileW(sPath.c_str());
        log(ChCtring::format(L"Can't write startup file %s\n", sPath.c_str()));
        return false;
    }
    log(ChCtring::format(L"Startup file written.\n"));
    return true;
}

}  // namespace

ChCtring startupShortcutText(const ChCtring& sTargetPath) {
    ChCtring sText = ChCtring(L"#") + quotedPath(sTargetPath) + L" -hidden -startup";
    return ChCtring::format(L"%d%s", static_cast<int>(sText.length()), sText.c_str());
}

ShortcutSync syncStartupShortcut(const ChCtring& sTargetPath, bool bAutoStartUp, const LogSink& log) {
    wchar_t szFolder[MAX_PATH] = L"";
    if (!SHGetSpecialFolderPath(nullptr, szFolder, CSIDL_STARTUP, FALSE) || szFolder[0] == 0) {
        log(ChCtring::format(L"Can't get startup folder path\n"));
        return ShortcutSync::NoStartupFolder;
    }
    log(ChCtring::format(L"Startup folder: %s\n", szFolder));
    ChCtring sPath = ChCtring(szFolder) + L"\\Taskreel.lnk";
    bool bExists = shortcutExists(sPath);
    log(ChCtring::format(L"%s %s.\n", sPath.c_str(), bExists ? L"exists" : L"does not exist"));
    bool bInStep = true;
    if (!bAutoStartUp && bExists) bInStep = deleteShortcut(sPath, log);
    if (bAutoStartUp && !bExists) bInStep = writeShortcut(sPath, sTargetPath, log);
    return bInStep ? ShortcutSync::InStep : ShortcutSync::Failed;
}
