// Which OpenSSL cipher a parameter set uses: published known answers, the openssl command line as
// reference for every tabled combination, and the refused combinations.
#include "crypto/Aes.h"
#include "crypto/DES.h"
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

using namespace Tessal::Security::Cryptography;
using namespace CryptoTest;

namespace {

// Builds a provider by name and sets mode and padding before any transform is made. Padding
// defaults to None, so a whole-block plain text encrypts to exactly its own length, which the
// known answers and the -nopad openssl runs depend on.
std::shared_ptr<SymmetricAlgorithm> Algorithm(const char* name, int mode, int padding = PaddingMode::None) {
    std::shared_ptr<SymmetricAlgorithm> algorithm = SymmetricAlgorithm::Create(name);
    algorithm->SetMode(mode);
    algorithm->SetPadding(padding);
    return algorithm;
}

} // namespace

// Each vector is checked both ways with one algorithm object: the plain hex must encrypt to the
// cipher hex, and the cipher hex must decrypt back. The third case is named Aes128, yet its
// 32-byte key must give the AES-256 answer, so the key's length picks the cipher, not the name.
TEST(CipherSelection, PublishedKnownAnswers) {
    struct Case {
        const char* name;
        int mode;
        const char *key, *iv, *plain, *cipher;
    };
    // Twenty-four bytes make three DES blocks, so the ECB and CBC answers both run to 48 hex
    // digits.
    const char* nowIsTheTime = "4e6f77206973207468652074696d6520666f7220616c6c20";
    const Case cases[] = {
        // FIPS 197, appendix C; an AES provider's KeySize (256) does not decide: the key's length does.
        {"Aes", CipherMode::ECB, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"Aes", CipherMode::ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"Aes128", CipherMode::ECB, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        // The classic DES example, and FIPS 81's ECB and CBC examples.
        {"DES", CipherMode::ECB, "133457799bbcdff1", "", "0123456789abcdef", "85e813540f0ab405"},
        {"DES", CipherMode::ECB, "0123456789abcdef", "", nowIsTheTime,
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
        {"DES", CipherMode::CBC, "0123456789abcdef", "1234567890abcdef", nowIsTheTime,
         "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cipher);
        auto algorithm = Algorithm(c.name, c.mode);
        // ECB cases give an empty IV text, which FromHex turns into an empty vector.
        const ByteVector key = FromHex(c.key), iv = FromHex(c.iv);
        EXPECT_EQ(ToHex(FinalBlock(algorithm->CreateEncryptor(key, iv), FromHex(c.plain))), c.cipher);
        EXPECT_EQ(ToHex(FinalBlock(algorithm->CreateDecryptor(key, iv), FromHex(c.cipher))), c.plain);
    }
}

// For each name, mode and key length, the output must equal openssl enc run with the matching
// cipher name, key and IV. Block sizes are checked too: 8 for the DES family and 16 for AES in CBC
// and ECB, but 1 in OFB and CFB, which run as stream modes.
TEST(CipherSelection, EveryTabledCipherMatchesTheOpensslCommandLine) {
    struct Case {
        const char* name;
        int mode;
        std::size_t keyBytes;
        const char* openssl;
        int blockSize;
    };
    const Case cases[] = {
        {"DES", CipherMode::CBC, 8, "des-cbc", 8},        {"DES", CipherMode::ECB, 8, "des-ecb", 8},
        {"DES", CipherMode::OFB, 8, "des-ofb", 1},        {"DES", CipherMode::CFB, 8, "des-cfb", 1},
        {"DESX", CipherMode::CBC, 24, "desx-cbc", 8},     {"2DES", CipherMode::CBC, 16, "des-ede-cbc", 8},
        {"2DES", CipherMode::ECB, 16, "des-ede", 8},      {"2DES", CipherMode::OFB, 16, "des-ede-ofb", 1},
        {"2DES", CipherMode::CFB, 16, "des-ede-cfb", 1},  {"3DES", CipherMode::CBC, 24, "des-ede3-cbc", 8},
        {"3DES", CipherMode::ECB, 24, "des-ede3", 8},     {"3DES", CipherMode::OFB, 24, "des-ede3-ofb", 1},
        {"3DES", CipherMode::CFB, 24, "des-ede3-cfb", 1}, {"Aes", CipherMode::CBC, 16, "aes-128-cbc", 16},
        {"Aes", CipherMode::ECB, 16, "aes-128-ecb", 16},  {"Aes", CipherMode::OFB, 16, "aes-128-ofb", 1},
        {"Aes", CipherMode::CFB, 16, "aes-128-cfb", 1},   {"Aes", CipherMode::CBC, 24, "aes-192-cbc", 16},
        {"Aes", CipherMode::ECB, 24, "aes-192-ecb", 16},  {"Aes", CipherMode::OFB, 24, "aes-192-ofb", 1},
        {"Aes", CipherMode::CFB, 24, "aes-192-cfb", 1},   {"Aes", CipherMode::CBC, 32, "aes-256-cbc", 16},
        {"Aes", CipherMode::ECB, 32, "aes-256-ecb", 16},  {"Aes", CipherMode::OFB, 32, "aes-256-ofb", 1},
        {"Aes", CipherMode::CFB, 32, "aes-256-cfb", 1},
    };
    // Thirty-two bytes is a whole number of both 8- and 16-byte blocks, so no case needs padding.
    const ByteVector plain = Bytes("thirty-two bytes of plain text!!");
    const ByteVector keyMaterial = Bytes("0123456789abcdefFEDCBA9876543210");
    // The algorithm always gets all 16 IV bytes, while openssl gets only the first 8 for the DES
    // family, so a match shows that those ciphers read no further than 8.
    const ByteVector iv = Bytes("initialisationIV");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openssl);
        auto algorithm = Algorithm(c.name, c.mode);
        // Takes the first keyBytes bytes, for example 16 for 2DES and 24 for DESX or 3DES.
        const ByteVector key(keyMaterial.begin(),
                             keyMaterial.begin() + static_cast<std::ptrdiff_t>(c.keyBytes));
        auto encryptor = algorithm->CreateEncryptor(key, iv);
        EXPECT_EQ(encryptor->InputBlockSize(), c.blockSize);
        EXPECT_EQ(encryptor->OutputBlockSize(), c.blockSize);
        const ByteVector cipher = FinalBlock(encryptor, plain);
        // Only the name Aes has a 16-byte block; DES, DESX, 2DES and 3DES all have 8-byte blocks.
        const std::size_t ivBytes = std::string(c.name) == "Aes" ? 16 : 8;
        // openssl takes no IV for ECB; otherwise the IV goes as 2 * ivBytes hex digits, for
        // example 16 digits for des-cbc.
        const std::string ivArgument =
            c.mode == CipherMode::ECB ? "" : " -iv " + ToHex(iv).substr(0, 2 * ivBytes);
        EXPECT_EQ(ToHex(cipher),
                  ToHex(OpenSslEnc(std::string("-e -nopad -") + c.openssl + " -K " + ToHex(key) + ivArgument,
                                   plain)));
        EXPECT_EQ(FinalBlock(algorithm->CreateDecryptor(key, iv), cipher), plain);
    }
}

// Each case must be refused with exactly its invalid_argument text by both CreateEncryptor and
// CreateDecryptor. The AES case with CTS and a 20-byte key reports the mode, not the key, so the
// mode is checked first. The ECB case with no key and no IV reports only the key, because ECB asks
// for no IV.
TEST(CipherSelection, ParameterSetsWithoutACipherAreRefused) {
    struct Case {
        const char* name;
        int mode;
        std::size_t keyBytes, ivBytes;
        const char* text;
    };
    const Case cases[] = {
        {"DES", CipherMode::CTS, 8, 8, "DES 不支持 CTS 模式！"},
        {"3DES", CipherMode::CTS, 24, 8, "DES 不支持 CTS 模式！"},
        {"Aes", CipherMode::CTS, 16, 16, "AES 不支持 CTS 模式！"},
        {"Aes", CipherMode::CTS, 20, 16, "AES 不支持 CTS 模式！"},
        {"DESX", CipherMode::ECB, 24, 8, "DESX 只支持 CBC 模式！"},
        {"DESX", CipherMode::CFB, 24, 8, "DESX 只支持 CBC 模式！"},
        {"DES", 0, 8, 8, "DES 不支持 0 号模式！"},
        {"DES", 6, 8, 8, "DES 不支持 6 号模式！"},
        {"Aes", 6, 16, 16, "AES 不支持 6 号模式！"},
        {"Aes", CipherMode::CBC, 20, 16, "AES 不支持 20 字节的密钥！"},
        {"Aes", CipherMode::ECB, 0, 0, "AES 不支持 0 字节的密钥！"},
        // OpenSSL would read past key and IV vectors shorter than the cipher needs.
        {"DES", CipherMode::CBC, 5, 8, "DES-CBC 需要 8 字节的密钥，只有 5 字节！"},
        {"DES", CipherMode::CBC, 0, 8, "DES-CBC 需要 8 字节的密钥，只有 0 字节！"},
        {"DES", CipherMode::CBC, 8, 3, "DES-CBC 需要 8 字节的初始化向量，只有 3 字节！"},
        {"DES", CipherMode::CFB, 8, 0, "DES-CFB 需要 8 字节的初始化向量，只有 0 字节！"},
        {"2DES", CipherMode::CBC, 8, 8, "DES-EDE-CBC 需要 16 字节的密钥，只有 8 字节！"},
        {"3DES", CipherMode::OFB, 16, 8, "DES-EDE3-OFB 需要 24 字节的密钥，只有 16 字节！"},
        {"DESX", CipherMode::CBC, 8, 8, "DESX-CBC 需要 24 字节的密钥，只有 8 字节！"},
        {"Aes", CipherMode::CBC, 16, 8, "AES-128-CBC 需要 16 字节的初始化向量，只有 8 字节！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto algorithm = Algorithm(c.name, c.mode);
        const ByteVector key(c.keyBytes, 0x41), iv(c.ivBytes, 0x42);
        ExpectThrowText<std::invalid_argument>([&] { algorithm->CreateEncryptor(key, iv); }, c.text);
        ExpectThrowText<std::invalid_argument>([&] { algorithm->CreateDecryptor(key, iv); }, c.text);
    }
    // DesVariant is set through a cast to DESCryptoServiceProvider, and the refusal must come from
    // the CreateEncryptor overload that takes no key and no IV.
    auto desVariant = std::dynamic_pointer_cast<DESCryptoServiceProvider>(Algorithm("DES", CipherMode::CBC));
    desVariant->DesVariant = 4;
    ExpectThrowText<std::invalid_argument>([&] { desVariant->CreateEncryptor(); }, "DES 没有第 4 种变体！");
}

// ECB accepts an empty IV. A 10-byte key with a 1-byte IV gives the same known answer as the exact
// 8-byte key, since only the first 8 key bytes are read.
TEST(CipherSelection, EcbNeedsNoIVAndLongerKeysAreReadOnlyAsFarAsNeeded) {
    auto des = Algorithm("DES", CipherMode::ECB);
    const ByteVector plain = FromHex("0123456789abcdef");
    EXPECT_EQ(ToHex(FinalBlock(des->CreateEncryptor(FromHex("133457799bbcdff1"), {}), plain)),
              "85e813540f0ab405");
    EXPECT_EQ(ToHex(FinalBlock(des->CreateEncryptor(FromHex("133457799bbcdff1ffff"), FromHex("ff")), plain)),
              "85e813540f0ab405");
}

// The threadsafe death-test style runs the block in a freshly started process. OPENSSL_MODULES is
// therefore set before that process asks for any cipher, and the parent's environment is left
// alone.
TEST(CipherSelection, MissingLegacyProviderIsReportedClearly) {
    // The child process finds no provider modules, so single DES cannot be had.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("OPENSSL_MODULES", "/nonexistent-quillon-modules", 1);
            std::string message = "no error";
            try {
                // Single DES needs the legacy provider, which cannot load from the missing folder,
                // so creating the encryptor is expected to throw.
                Algorithm("DES", CipherMode::CBC)->CreateEncryptor();
            } catch (const std::runtime_error& e) {
                // The error text is printed to stderr, where the parent matches it against
                // legacy.*DES-CBC. If nothing is thrown, "no error" is printed and the match
                // fails. std::_Exit then ends the child with code 3 without running destructors.
                message = e.what();
            }
            std::fprintf(stderr, "%s\n", message.c_str());
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "legacy.*DES-CBC");
}
