/*
 * Draws random bytes from OpenSSL's generator for keys, IVs and padding filler.
 */
#include "crypto/Random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

ByteVector RandomBytes(std::size_t count) {
    ByteVector bytes(count);
    // A count of zero returns an empty vector without calling RAND_bytes, whose length argument is
    // an int.
    if (count > static_cast<std::size_t>(INT_MAX) ||
        (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1))
        throw std::runtime_error("无法生成随机字节！");
    return bytes;
}

ByteVector RandomBytesForBits(int bits) {
    return RandomBytes(static_cast<std::size_t>(std::max(bits, 0) / 8));
}

} // namespace Tessal::Security::Cryptography
