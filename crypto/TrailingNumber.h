#pragma once
#include <optional>
#include <string_view>

namespace Tessal::Security::Cryptography {

// The number formed by the longest run of decimal digits that ends text ("Aes192" gives 192), or
// nothing when text does not end in a digit. Throws std::out_of_range when it does not fit an int.
std::optional<int> TrailingNumber(std::string_view text);

} // namespace Tessal::Security::Cryptography
