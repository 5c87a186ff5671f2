// The folder of the running program: the settings file, the report log and the profile live there.
#pragma once

#include "settings/ChCtring.h"

// The folder of the running program, without a trailing backslash ("" when it cannot be found).
ChCtring programFolder();
