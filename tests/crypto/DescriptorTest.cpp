// Cipher descriptors: parsing, argument rules, key fitting, and the tokens of EncryptString and
// DecryptString, checked against the openssl command line.
#include "crypto/CipherDescriptor.h"
#include "crypto/DES.h"
#include "crypto/SystemCipher.h"
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace Tessal::Security::Cryptography;
using namespace CryptoTest;

namespace {

// Hex of the key text in SystemCipherDescriptor, for openssl's -K.
const std::string SystemKeyHex = ToHex(Bytes("58302614"));
// Hex of the IV text in SystemCipherDescriptor, for openssl's -iv.
const std::string SystemIVHex = ToHex(Bytes("TQBXTQBX"));

// The token that the openssl command line makes of plain with DES-CBC.
std::string OpenSslToken(const std::string& plain, const std::string& ivHex = SystemIVHex) {
    // The -a flag gives base64 wrapped every 64 characters. Only the final newline is cut, so the
    // line breaks inside long tokens stay and must match.
    const ByteVector out = OpenSslEnc("-e -a -des-cbc -K " + SystemKeyHex + " -iv " + ivHex, Bytes(plain));
    std::string token(out.begin(), out.end());
    if (!token.empty() && token.back() == '\n')
        token.pop_back();
    return token;
}

// Parses with direction true and expects exactly one item. An empty result yields a default item,
// so the test goes on after the failed expectation.
CipherDescriptorItem Item(const std::string& descriptor) {
    const CipherDescriptor parsed(true, descriptor);
    EXPECT_EQ(parsed.Items.size(), 1u) << descriptor;
    return parsed.Items.empty() ? CipherDescriptorItem{} : parsed.Items.front();
}

} // namespace

// A name is a run of letters, digits or underscores directly followed by '('. The hyphen in x-DES
// ends a word, so DES starts after it. Commas and semicolons both split arguments, and spaces and
// empty arguments stay. The first ')' ends the item, so a(b is one argument and c is lost. A space
// before '(' gives no item.
TEST(Descriptor, ItemsAreWordsFollowedByParenthesisedArguments) {
    using Items = std::vector<std::pair<std::string, std::vector<std::string>>>;
    const std::pair<const char*, Items> cases[] = {
        {"DES(58302614,TQBXTQBX)", {{"DES", {"58302614", "TQBXTQBX"}}}},
        {"x-DES(a;b,,c) + Aes256()", {{"DES", {"a", "b", "", "c"}}, {"Aes256", {""}}}},
        {"DES(a, b ,CBC)", {{"DES", {"a", " b ", "CBC"}}}},
        {"DES(a(b),c)", {{"DES", {"a(b"}}}},
        {"key_1(x)tail", {{"key_1", {"x"}}}},
        {"DES (a)", {}},
        {"no items here", {}},
        {"", {}},
    };
    for (const auto& [descriptor, items] : cases) {
        SCOPED_TRACE(descriptor);
        const CipherDescriptor parsed(false, descriptor);
        EXPECT_FALSE(parsed.Direction);
        Items got;
        for (const CipherDescriptorItem& item : parsed.Items)
            got.emplace_back(item.Name, item.Arguments);
        EXPECT_EQ(got, items);
    }
}

// The suffix is the trailing run of digits in the name, so A1B2 gives 2; -1 means there is none.
TEST(Descriptor, ModePaddingAndSuffixArguments) {
    EXPECT_EQ(Item("Aes256(k)").GetKeySizeSuffix(), 256);
    EXPECT_EQ(Item("DES(k)").GetKeySizeSuffix(), -1);
    EXPECT_EQ(Item("A1B2(k)").GetKeySizeSuffix(), 2);

    // The third argument chooses the mode whatever its letter case, and a missing one means CBC.
    // An unknown name, an empty argument or one with a leading space is refused.
    const std::pair<const char*, int> modes[] = {
        {"DES(k,i)", CipherMode::CBC},     {"DES(k,i,cbc)", CipherMode::CBC},
        {"DES(k,i,ECB)", CipherMode::ECB}, {"DES(k,i,Ofb)", CipherMode::OFB},
        {"DES(k,i,cFB)", CipherMode::CFB}, {"DES(k,i,CTS)", CipherMode::CTS}};
    for (const auto& [descriptor, mode] : modes)
        EXPECT_EQ(Item(descriptor).GetMode(), mode) << descriptor;
    for (const char* descriptor : {"DES(k,i,CTR)", "DES(k,i,)", "DES(k,i, CBC)"})
        ExpectThrowText<std::invalid_argument>([&] { Item(descriptor).GetMode(); },
                                               "GetMode() 的 mode 参数有误！");

    // The fourth argument chooses the padding the same way, with PKCS7 when it is missing; PKCS5
    // is not among the accepted names.
    const std::pair<const char*, int> paddings[] = {{"DES(k,i,CBC)", PaddingMode::PKCS7},
                                                    {"DES(k,i,CBC,none)", PaddingMode::None},
                                                    {"DES(k,i,CBC,PKCS7)", PaddingMode::PKCS7},
                                                    {"DES(k,i,CBC,zeros)", PaddingMode::Zeros},
                                                    {"DES(k,i,CBC,AnsiX923)", PaddingMode::ANSIX923},
                                                    {"DES(k,i,CBC,iso10126)", PaddingMode::ISO10126}};
    for (const auto& [descriptor, padding] : paddings)
        EXPECT_EQ(Item(descriptor).GetPadding(), padding) << descriptor;
    for (const char* descriptor : {"DES(k,i,CBC,PKCS5)", "DES(k,i,CBC,)"})
        ExpectThrowText<std::invalid_argument>([&] { Item(descriptor).GetPadding(); },
                                               "GetPadding() 的 padding 参数有误！");
}

// Keys and IVs longer than the legal size are cut. A suffixed name pads a short key with zeros, so
// DES64 turns 12345 into eight bytes, while plain DES leaves it at five. DES, DES128 and 3DES all
// end at 8 key bytes. Unsuffixed Aes cuts a 35-byte key to 32 but keeps a 24-byte one. An empty or
// missing argument leaves the algorithm's own key or IV.
TEST(Descriptor, KeysAndIVsAreFittedToTheLegalSizes) {
    using namespace std::string_literals;
    struct Case {
        const char* descriptor;
        std::optional<std::string> key; // nothing: the algorithm's own key
        std::optional<std::string> iv;  // nothing: the algorithm's own IV
    };
    const Case cases[] = {
        {"DES(123456789012,ABCDEFGH)", "12345678", "ABCDEFGH"},
        {"DES64(12345,ABCDEFGH)", "12345\0\0\0"s, "ABCDEFGH"},
        {"DES128(1234567890123456,ABCDEFGH)", "12345678", "ABCDEFGH"}, // DES keeps its 64-bit key size
        {"DES(12345,ABC)", "12345", "ABC"},                            // short ones are left short
        {"DES(12345678, TQBXTQBX)", "12345678", " TQBXTQB"},
        {"3DES(123456789012345678901234,ABCDEFGH)", "12345678", "ABCDEFGH"},
        {"DES(,ABCDEFGH)", std::nullopt, "ABCDEFGH"},
        {"DES(12345678,)", "12345678", std::nullopt},
        {"DES(12345678)", "12345678", std::nullopt},
        {"Aes128(0123456789abcdefXYZ,0123456789abcdefXYZ)", "0123456789abcdef", "0123456789abcdef"},
        {"Aes(0123456789abcdef0123456789abcdefXYZ,iv)", "0123456789abcdef0123456789abcdef", "iv"},
        {"Aes(0123456789abcdef01234567,iv)", "0123456789abcdef01234567", "iv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const CipherDescriptorItem item = Item(c.descriptor);
        const std::shared_ptr<SymmetricAlgorithm> algorithm = SymmetricAlgorithm::Create(item.Name);
        ASSERT_NE(algorithm, nullptr);
        EXPECT_EQ(item.GetKey(*algorithm), c.key ? Bytes(*c.key) : algorithm->GetKey());
        EXPECT_EQ(item.GetIV(*algorithm), c.iv ? Bytes(*c.iv) : algorithm->GetIV());
    }
}

// The default token must equal both the openssl output and EncryptString given
// SystemCipherDescriptor explicitly. It must also decrypt back, even for a string holding a NUL
// byte.
TEST(Descriptor, SystemTokensMatchTheOpensslCommandLine) {
    EXPECT_STREQ(SystemCipherDescriptor, "DES(58302614,TQBXTQBX)");
    // Even empty input gives one padded block, and so a 12-character token.
    EXPECT_EQ(EncryptString(""), "MwOG9GgpU9g=");
    EXPECT_EQ(DecryptString("MwOG9GgpU9g="), "");
    const std::string plains[] = {"a",
                                  "1234567",
                                  "12345678",
                                  std::string(47, 'x'),
                                  std::string(48, 'y'),
                                  "用户名|密码|2024-05-06 12:00:00",
                                  std::string("nul\0inside", 10),
                                  std::string(100, 'z')};
    for (const std::string& plain : plains) {
        SCOPED_TRACE(plain);
        const std::string token = EncryptString(plain);
        EXPECT_EQ(token, OpenSslToken(plain));
        EXPECT_EQ(token, EncryptString(plain, SystemCipherDescriptor));
        EXPECT_EQ(DecryptString(token), plain);
        // PKCS7 always adds 1 to 8 bytes, so 47 bytes become 48 and 48 become 56.
        const std::size_t cipherBytes = 8 * (plain.size() / 8 + 1);
        // In base64, 48 bytes give 64 characters and 56 bytes give 4 * 19 = 76.
        const std::size_t chars = 4 * ((cipherBytes + 2) / 3);
        // There is one newline per full 64-character line except at the very end: 64 characters
        // get none, and 76 get one, for 77 in all.
        EXPECT_EQ(token.size(), chars + (chars - 1) / 64);
        EXPECT_EQ(token.find('\n') != std::string::npos, plain.size() >= 48);
    }
}

// Every spelling must give the same token both ways: any letter case in the name, ';' as
// separator, text around the item, explicit CBC and PKCS7, an ignored fifth argument, size
// suffixes fitted back to 8 bytes, an overlong key and IV, and an unknown algorithm item before
// DES, which is skipped.
TEST(Descriptor, SpellingsOfTheSameDescriptorGiveTheSameToken) {
    const std::string plain = "same token";
    const std::string token = EncryptString(plain);
    for (const char* descriptor :
         {"des(58302614,TQBXTQBX)", "DES(58302614;TQBXTQBX)", "cipher: DES(58302614,TQBXTQBX); end",
          "DES(58302614,TQBXTQBX,CBC,PKCS7)", "Des(58302614,TQBXTQBX,cbc,pkcs7,ignored)",
          "DES64(58302614,TQBXTQBX)", "DES128(58302614,TQBXTQBX)", "DES(58302614abcd,TQBXTQBXabcd)",
          "Rijndael(1,2) DES(58302614,TQBXTQBX)"}) {
        SCOPED_TRACE(descriptor);
        EXPECT_EQ(EncryptString(plain, descriptor), token);
        EXPECT_EQ(DecryptString(token, descriptor), plain);
    }
    // A space after the comma is the IV's first byte; the nine bytes are cut to eight.
    EXPECT_EQ(EncryptString(plain, "DES(58302614, TQBXTQBX)"), OpenSslToken(plain, ToHex(Bytes(" TQBXTQB"))));
}

// Under ECB two different IVs give equal output while CBC differs, and the ECB bytes match openssl
// des-ecb with its default padding.
TEST(Descriptor, ModeAndPaddingArgumentsReachTheCipher) {
    const ByteVector plain = Bytes("ECB ignores the IV");
    const ByteVector ecb = EncryptBytes(plain, "DES(58302614,AAAAAAAA,ECB)");
    EXPECT_EQ(EncryptBytes(plain, "DES(58302614,BBBBBBBB,ECB)"), ecb);
    EXPECT_NE(EncryptBytes(plain, "DES(58302614,AAAAAAAA,CBC)"), ecb);
    EXPECT_EQ(ecb, OpenSslEnc("-e -des-ecb -K " + SystemKeyHex, plain));

    // Zeros padding turns abc into one block ending in five zero bytes, which matches openssl
    // -nopad over that block written out; decrypting strips the zeros again.
    const ByteVector zeros = EncryptBytes(Bytes("abc"), "DES(58302614,TQBXTQBX,CBC,Zeros)");
    EXPECT_EQ(zeros, OpenSslEnc("-e -nopad -des-cbc -K " + SystemKeyHex + " -iv " + SystemIVHex,
                                FromHex("6162630000000000")));
    EXPECT_EQ(DecryptBytes(zeros, "DES(58302614,TQBXTQBX,CBC,Zeros)"), Bytes("abc"));

    // These are round trips through other modes, paddings and AES sizes. The lengths straddle both
    // 8- and 16-byte blocks, and the OFB case with None works at every length because OFB has a
    // one-byte block.
    for (const char* descriptor :
         {"DES(58302614,TQBXTQBX,OFB,ANSIX923)", "DES(58302614,TQBXTQBX,CFB,ISO10126)",
          "Aes256(0123456789abcdef0123456789abcdef,0123456789abcdef,ECB)",
          "Aes192(0123456789abcdef01234567,0123456789abcdef,OFB,None)"}) {
        SCOPED_TRACE(descriptor);
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 64u}) {
            const std::string text(length, static_cast<char>('A' + length % 26));
            EXPECT_EQ(DecryptString(EncryptString(text, descriptor), descriptor), text);
        }
    }
}

// Each item encrypts the output of the item before it. The expected bytes are therefore the
// openssl DES-CBC output fed into openssl AES-128-CBC, and decryption undoes the items in reverse
// order.
TEST(Descriptor, ChainsEncryptInOrderAndDecryptInReverse) {
    const std::string chain = "DES(58302614,TQBXTQBX) Aes(0123456789abcdef,fedcba9876543210)";
    const ByteVector plain = Bytes("first DES, then AES");
    const ByteVector afterDes = OpenSslEnc("-e -des-cbc -K " + SystemKeyHex + " -iv " + SystemIVHex, plain);
    const ByteVector expected = OpenSslEnc("-e -aes-128-cbc -K " + ToHex(Bytes("0123456789abcdef")) +
                                               " -iv " + ToHex(Bytes("fedcba9876543210")),
                                           afterDes);
    EXPECT_EQ(EncryptBytes(plain, chain), expected);
    EXPECT_EQ(DecryptBytes(expected, chain), plain);
    EXPECT_EQ(DecryptString(EncryptString("round trip", chain), chain), "round trip");
}

// An unknown name, an empty descriptor or a name without parentheses gives no cipher, so the token
// is just the base64 of the plain text.
TEST(Descriptor, NoAlgorithmLeavesPlainBase64) {
    for (const char* descriptor : {"Rijndael(k,i)", "", "DES"}) {
        SCOPED_TRACE(descriptor);
        EXPECT_EQ(EncryptString("hello", descriptor), "aGVsbG8=");
        EXPECT_EQ(DecryptString("aGVsbG8=", descriptor), "hello");
    }
}

// Each bad descriptor must raise the same invalid_argument text from EncryptString and from
// DecryptString given a valid token. Aes512 is fitted to 64 key bytes and refused.
TEST(Descriptor, ErrorsReachTheCaller) {
    struct Case {
        const char* descriptor;
        const char* text;
    };
    const Case cases[] = {
        {"DES(58302614,TQBXTQBX,XYZ)", "GetMode() 的 mode 参数有误！"},
        {"DES(58302614,TQBXTQBX,CBC,PKCS5)", "GetPadding() 的 padding 参数有误！"},
        {"DES(58302614,TQBXTQBX,CTS)", "DES 不支持 CTS 模式！"},
        {"Aes(0123456789abcdef,0123456789abcdef,CTS)", "AES 不支持 CTS 模式！"},
        {"DES(12345,TQBXTQBX)", "DES-CBC 需要 8 字节的密钥，只有 5 字节！"},
        {"DES(58302614,TQB)", "DES-CBC 需要 8 字节的初始化向量，只有 3 字节！"},
        {"Aes(short,0123456789abcdef)", "AES 不支持 5 字节的密钥！"},
        {"Aes512(0123456789abcdef,0123456789abcdef)", "AES 不支持 64 字节的密钥！"},
        // The 64-bit fitting never gives the triple-DES and DESX variants the keys they need.
        {"3DES(123456789012345678901234,TQBXTQBX)", "DES-EDE3-CBC 需要 24 字节的密钥，只有 8 字节！"},
        {"DESX(123456789012345678901234,TQBXTQBX)", "DESX-CBC 需要 24 字节的密钥，只有 8 字节！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        ExpectThrowText<std::invalid_argument>([&] { EncryptString("x", c.descriptor); }, c.text);
        ExpectThrowText<std::invalid_argument>([&] { DecryptString("MwOG9GgpU9g=", c.descriptor); }, c.text);
    }
}

// A 15-byte plain text gives 16 cipher bytes and a 24-character token, and character 12 encodes
// part of byte 9, in the last block. The garbled block fails the padding check with one error text
// or the other, depending on its last byte.
TEST(Descriptor, DamagedTokens) {
    const std::string token = EncryptString("a damaged token");
    std::string flipped = token;
    flipped[12] = flipped[12] == 'A' ? 'B' : 'A'; // inside the last cipher block
    try {
        const std::string result = DecryptString(flipped);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(std::string(e.what()) == "最后一字节填充数据有误" ||
                    std::string(e.what()) == "填充数据有误");
    }
    EXPECT_EQ(DecryptString("YWJj"), ""); // three bytes: not whole blocks
    EXPECT_EQ(DecryptString("!!!!"), ""); // nothing decodable
    // A trailing newline on the token is ignored.
    EXPECT_EQ(DecryptString(token + "\n"), "a damaged token");
}

// In CBC, decrypting any block after the first depends only on the cipher block before it. So from
// byte 8 on, the text comes back even though encryption and decryption drew different IVs.
TEST(Descriptor, KeyWithoutIVUsesTheAlgorithmsOwnIV) {
    // Each call draws a fresh IV, so only the first block of a round trip differs.
    const std::string plain = "0123456789abcdef";
    const std::string back = DecryptString(EncryptString(plain, "DES(58302614)"), "DES(58302614)");
    ASSERT_EQ(back.size(), plain.size());
    EXPECT_EQ(back.substr(8), plain.substr(8));
}

// Four threads each run 50 default round trips at the same time; wrong counts mismatches
// atomically and must stay zero.
TEST(Descriptor, ThreadsShareNothingButTheCiphers) {
    // The first cipher request of the process may come from several threads at once.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 50; ++i) {
                const std::string plain = "thread " + std::to_string(t) + " call " + std::to_string(i);
                if (DecryptString(EncryptString(plain)) != plain)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
