#pragma once
// Small text helpers of the application shell.
#include "platform/Expected.h"

#include <string>
#include <string_view>

// The text without leading and trailing white space (space, tab, line ends, vertical tab, form feed).
std::string TrimWhiteSpace(std::string_view text);

// Writes a trace line: the GBK prefix followed by the error's (UTF-8) message.
void TraceError(std::string_view gbkPrefix, const plat::Error& error);
