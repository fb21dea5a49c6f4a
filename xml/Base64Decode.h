#pragma once
// Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding) to bytes; line breaks and other white space
// are skipped. Any other character, or text that ends in the middle of a group, is an error.
#include "platform/Expected.h"

#include <string>
#include <string_view>

plat::Expected<std::string> DecodeBase64(std::string_view text);
