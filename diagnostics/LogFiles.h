// New diagnostic files (report logs, profiles) that never replace an earlier one.
#pragma once

#include <cstdio>

#include "settings/ChCtring.h"

// Creates a new file "<stem>.txt" for writing; when that name is taken (a pass that started in
// the same second), "<stem>_2.txt", "<stem>_3.txt" and so on. The file is created exclusively,
// so two programs racing for one name never share a file and no existing file is ever opened.
// Returns the open stream and puts its path in *pFileName; null when the folder takes no file.
FILE* createLogFile(const ChCtring& sStem, ChCtring* pFileName);
