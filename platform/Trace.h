#pragma once
// The debugger trace: fixed diagnostic lines that are never shown to the user. Off by default;
// `--trace` or a test turns it on. Lines are GBK, as the program writes them; the sink prints UTF-8.
#include <functional>
#include <string_view>

namespace plat {

void Trace(std::string_view gbkLine);

// Where trace lines go; an empty function turns the trace off. Thread-safe.
using TraceSink = std::function<void(std::string_view gbkLine)>;
void SetTraceSink(TraceSink sink);

// A sink that writes each line, converted to UTF-8, to standard error.
TraceSink StandardErrorTraceSink();

} // namespace plat
