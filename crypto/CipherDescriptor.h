#pragma once
// Cipher descriptors: a text such as "DES(key,iv,CBC,PKCS7)" naming a chain of ciphers. Every item is
// a run of word characters followed by "(arguments)"; any other text is ignored.
#include "crypto/Bytes.h"
#include "crypto/ICryptoTransform.h"
#include "crypto/SymmetricAlgorithm.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessal::Security::Cryptography {

class CipherDescriptorItem {
public:
    std::string Name;
    // Split at every "," and ";": empty pieces are kept and nothing is trimmed.
    std::vector<std::string> Arguments;

    // The number that ends Name ("Aes256" gives 256), or -1.
    int GetKeySizeSuffix() const;
    // Argument 0, fitted to the algorithm's key size; the algorithm's own Key when it is empty.
    ByteVector GetKey(const SymmetricAlgorithm& algorithm) const;
    // Argument 1, fitted to the algorithm's block size; the algorithm's own IV when it is empty or
    // absent.
    ByteVector GetIV(const SymmetricAlgorithm& algorithm) const;
    // Argument 2 ("CBC", "ECB", "OFB", "CFB", "CTS"); CBC when absent.
    int GetMode() const;
    // Argument 3 ("None", "PKCS7", "Zeros", "ANSIX923", "ISO10126"); PKCS7 when absent.
    int GetPadding() const;
    // Empty when Name names no algorithm.
    std::shared_ptr<ICryptoTransform> CreateTransform(bool encrypt) const;
};

class CipherDescriptor {
public:
    CipherDescriptor(bool encrypt, const std::string& descriptor);

    // The transforms of the items that name an algorithm, in the order of the items.
    std::vector<std::shared_ptr<ICryptoTransform>> CreateTransforms() const;

    bool Direction; // true when built for encrypting
    std::vector<CipherDescriptorItem> Items;
};

} // namespace Tessal::Security::Cryptography
