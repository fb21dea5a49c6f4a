/*
 * Reads the decimal number that ends a string by scanning back over its trailing digits.
 */
#include "crypto/TrailingNumber.h"

#include <boost/format.hpp>

#include <charconv>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

std::optional<int> TrailingNumber(std::string_view text) {
    std::size_t start = text.size();
    // Walks back while digits remain: for "Aes192", start stops at 3.
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    if (start == text.size())
        return std::nullopt;
    int number = 0;
    const char* last = text.data() + text.size();
    // The range holds only digits, so from_chars fails here only when the value overflows an int.
    if (std::from_chars(text.data() + start, last, number).ec != std::errc())
        throw std::out_of_range((boost::format("%s 末尾的数字太大！") % text).str());
    return number;
}

} // namespace Tessal::Security::Cryptography
