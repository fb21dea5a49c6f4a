/*
 * Expands size ranges into a sorted list of distinct legal sizes in bits.
 */
#include "crypto/KeySizes.h"

#include <algorithm>
#include <cstdint>

namespace Tessal::Security::Cryptography {

std::vector<int> ExpandKeySizes(const std::vector<KeySizes>& ranges) {
    std::vector<int> sizes;
    for (const KeySizes& range : ranges) {
        // {128, 256, 64} gives 128, 192 and 256. A range with no positive step counts only when
        // its minimum equals its maximum, as {64, 64, 0} gives 64.
        if (range.SkipSize > 0) {
            // 64-bit steps, so that a range ending near INT_MAX cannot wrap around.
            for (std::int64_t size = range.MinSize; size <= range.MaxSize; size += range.SkipSize)
                sizes.push_back(static_cast<int>(size));
        } else if (range.MinSize == range.MaxSize) {
            sizes.push_back(range.MinSize);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

} // namespace Tessal::Security::Cryptography
