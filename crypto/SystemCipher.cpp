/*
 * Runs data through the chain of transforms that a cipher descriptor creates. Encryption applies
 * them first to last and decryption last to first, so each step undoes its partner. The string
 * forms wrap the byte forms with Base64: the encoding is added after encrypting and removed before
 * decrypting.
 */
#include "crypto/SystemCipher.h"

#include "crypto/Base64Transform.h"
#include "crypto/CipherDescriptor.h"

namespace Tessal::Security::Cryptography {

ByteVector EncryptBytes(ByteVector data, const std::string& descriptor) {
    for (const auto& transform : CipherDescriptor(true, descriptor).CreateTransforms())
        ApplyTransform(data, transform);
    return data;
}

ByteVector DecryptBytes(ByteVector data, const std::string& descriptor) {
    const auto transforms = CipherDescriptor(false, descriptor).CreateTransforms();
    // Reverse order, so that the last transform applied when encrypting is undone first.
    for (auto transform = transforms.rbegin(); transform != transforms.rend(); ++transform)
        ApplyTransform(data, *transform);
    return data;
}

std::string EncryptString(const std::string& plain, const std::string& descriptor) {
    ByteVector text = EncryptBytes(ByteVector(plain.begin(), plain.end()), descriptor);
    ApplyTransform(text, std::make_shared<ToBase64Transform>());
    return std::string(text.begin(), text.end());
}

std::string DecryptString(const std::string& text, const std::string& descriptor) {
    ByteVector data(text.begin(), text.end());
    ApplyTransform(data, std::make_shared<FromBase64Transform>());
    data = DecryptBytes(std::move(data), descriptor);
    return std::string(data.begin(), data.end());
}

} // namespace Tessal::Security::Cryptography
