/*
 * Checks size changes against the expanded legal lists, and gives the parameterless transform
 * factories a fallback to a fresh AES algorithm.
 */
#include "crypto/SymmetricAlgorithm.h"

#include <boost/format.hpp>

#include <algorithm>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

bool IsLegal(const std::vector<KeySizes>& ranges, int bits) {
    const std::vector<int> sizes = ExpandKeySizes(ranges);
    // binary_search works because ExpandKeySizes returns the sizes sorted. For DES,
    // SetBlockSize(128) finds no 128 in {64}, so it throws and leaves BlockSize unchanged.
    return std::binary_search(sizes.begin(), sizes.end(), bits);
}

} // namespace

void SymmetricAlgorithm::SetBlockSize(int bits) {
    if (!IsLegal(LegalBlockSizes(), bits))
        throw std::invalid_argument((boost::format("不支持 %d 位的块大小！") % bits).str());
    BlockSize = bits;
}

void SymmetricAlgorithm::SetKeySize(int bits) {
    if (!IsLegal(LegalKeySizes(), bits))
        throw std::invalid_argument((boost::format("不支持 %d 位的密钥大小！") % bits).str());
    KeySize = bits;
}

std::shared_ptr<ICryptoTransform> SymmetricAlgorithm::CreateDecryptor() {
    // The transform comes from a separate, freshly created AES object, so this object's Key, IV,
    // mode and padding play no part.
    const std::shared_ptr<SymmetricAlgorithm> fallback = Create("Aes");
    return fallback ? fallback->CreateDecryptor() : nullptr;
}

std::shared_ptr<ICryptoTransform> SymmetricAlgorithm::CreateEncryptor() {
    const std::shared_ptr<SymmetricAlgorithm> fallback = Create("Aes");
    return fallback ? fallback->CreateEncryptor() : nullptr;
}

} // namespace Tessal::Security::Cryptography
