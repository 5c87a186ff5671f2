// Where the settings code hands its log lines. The settings know nothing of the report log: the
// program that keeps one passes a sink that writes each line there, one message per line.
#pragma once

#include <functional>

#include "settings/ChCtring.h"

// Takes one finished message, line end included.
using LogSink = std::function<void(const ChCtring& sLine)>;
