#pragma once
// GBK <-> UTF-8 at the edges of the program. Inside, texts are GBK bytes in std::string.
#include "platform/Expected.h"

#include <string>
#include <string_view>

namespace plat {

Expected<std::string> GbkToUtf8(std::string_view gbk);
Expected<std::string> Utf8ToGbk(std::string_view utf8);

// For logs and traces: never fails; bytes that do not convert are shown as \xNN.
std::string GbkToUtf8Lossy(std::string_view gbk);

} // namespace plat
