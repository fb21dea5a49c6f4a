#pragma once
// A range of legal sizes in bits, and the expansion of a list of ranges into the sorted set of sizes.
#include <cstdint>
#include <vector>

namespace Tessal::Security::Cryptography {

struct KeySizes {
    std::int32_t MinSize;
    std::int32_t MaxSize;
    std::int32_t SkipSize;
};

// Sorted ascending, without duplicates.
std::vector<int> ExpandKeySizes(const std::vector<KeySizes>& ranges);

} // namespace Tessal::Security::Cryptography
