// The cipher of remembered credentials.
#include "crypto/CredentialCipher.h"
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

using Tessal::Security::Cryptography::CredentialCipher;
using namespace CryptoTest;

// Each plain text must encrypt to the same bytes as openssl aes-128-cbc with its default PKCS#7
// padding, and must decrypt back. The cipher text is a std::string of raw bytes, so Bytes(cipher)
// compares them byte for byte.
TEST(CredentialCipher, MatchesAes128CbcWithTheDigestKey) {
    // MD5("TeBaVu") = d0bc1a1bf5f9ebd8bfda6006f83af6c6, IV of zeros, PKCS#7.
    for (const std::string plain : {"user", "0123456789abcdef", "张三"}) {
        SCOPED_TRACE(plain);
        const std::string cipher = CredentialCipher::Encrypt(plain);
        const ByteVector expected = OpenSslEnc(
            "-e -aes-128-cbc -K d0bc1a1bf5f9ebd8bfda6006f83af6c6 -iv 00000000000000000000000000000000",
            Bytes(plain));
        EXPECT_EQ(Bytes(cipher), expected);
        EXPECT_EQ(CredentialCipher::Decrypt(cipher), plain);
    }
}

// Padding adds 1 to 16 bytes, so 15 bytes give 16 and 16 give 32. Empty input, however, gives
// empty cipher text rather than a padding block.
TEST(CredentialCipher, SizesAndLimits) {
    const std::pair<std::size_t, std::size_t> sizes[] = {{0, 0}, {1, 16}, {15, 16}, {16, 32}, {255, 256}};
    for (const auto& [in, out] : sizes) {
        SCOPED_TRACE(in);
        const std::string plain(in, 'p');
        const std::string cipher = CredentialCipher::Encrypt(plain);
        EXPECT_EQ(cipher.size(), out);
        EXPECT_EQ(CredentialCipher::Decrypt(cipher), plain);
    }
    // 256 bytes would need 272 bytes of cipher text.
    EXPECT_THROW(CredentialCipher::Encrypt(std::string(256, 'p')), std::invalid_argument);
}

// Every damaged or oversized input makes Decrypt return an empty string instead of throwing.
TEST(CredentialCipher, DamagedInputDecryptsToNothing) {
    const std::string cipher = CredentialCipher::Encrypt("remembered user");
    std::string badPadding = CredentialCipher::Encrypt(std::string(16, 'x'));
    // CBC lets the first block decrypt on its own, to sixteen 'x' bytes.
    badPadding.resize(16); // the first block alone ends in 'x' bytes: not valid padding
    const std::string cases[] = {
        cipher.substr(0, 15),  // not whole blocks
        cipher + "0",          //
        badPadding,            //
        std::string(272, 'c'), // longer than any credential
        std::string(),         //
    };
    for (const std::string& input : cases)
        EXPECT_EQ(CredentialCipher::Decrypt(input), "") << input.size();
}
