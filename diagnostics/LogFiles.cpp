// New diagnostic files named after the moment they were started, with a suffix only when a file
// of that name is already there.
#include "diagnostics/LogFiles.h"

#include "device/kernel.h"

namespace {

// Far more passes than can start within one second.
constexpr int kMaxSuffix = 10000;

}  // namespace

FILE* createLogFile(const ChCtring& sStem, ChCtring* pFileName) {
    for (int nSuffix = 1; nSuffix <= kMaxSuffix; ++nSuffix) {
        ChCtring sName = nSuffix == 1 ? sStem + L".txt" : ChCtring::format(L"%s_%d.txt", sStem.c_str(), nSuffix);
        if (FILE* pFile = _wfopen(sName.c_str(), L"wtx")) {
            *pFileName = sName;
            return pFile;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;  // a folder that takes no file at all
    }
    return nullptr;
}
