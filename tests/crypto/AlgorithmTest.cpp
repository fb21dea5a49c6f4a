// Algorithm objects: initial values, legal sizes, and the factory by name.
#include "crypto/Aes.h"
#include "crypto/DES.h"
#include "crypto/Exception.h"
#include "crypto/SymmetricTransform.h"
#include "tests/crypto/TestSupport.h"

#include <boost/exception/errinfo_type_info_name.hpp>
#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <climits>

using namespace Tessal::Security::Cryptography;
using CryptoTest::ExpectThrowText;

// Each row lists sizes in bits and the matching key and IV lengths in bytes, one byte per eight
// bits: 64 bits gives 8 bytes, 256 bits gives 32 bytes and 128 bits gives 16 bytes; every fresh
// provider also starts with an 8-bit feedback size, CBC mode and PKCS7 padding.
TEST(Algorithm, FreshProvidersHaveTheirInitialValues) {
    struct Case {
        std::shared_ptr<SymmetricAlgorithm> algorithm;
        int blockSize, keySize;
        std::size_t keyBytes, ivBytes;
    };
    const Case cases[] = {{std::make_shared<DESCryptoServiceProvider>(), 64, 64, 8, 8},
                          {std::make_shared<AesCryptoServiceProvider>(), 128, 256, 32, 16}};
    for (const Case& c : cases) {
        // The block size differs between the two rows, so it is enough to tell a failing row
        // apart.
        SCOPED_TRACE(c.blockSize);
        EXPECT_EQ(c.algorithm->GetBlockSize(), c.blockSize);
        EXPECT_EQ(c.algorithm->GetKeySize(), c.keySize);
        EXPECT_EQ(c.algorithm->GetFeedbackSize(), 8);
        EXPECT_EQ(c.algorithm->GetMode(), CipherMode::CBC);
        EXPECT_EQ(c.algorithm->GetPadding(), PaddingMode::PKCS7);
        EXPECT_EQ(c.algorithm->GetKey().size(), c.keyBytes);
        EXPECT_EQ(c.algorithm->GetIV().size(), c.ivBytes);
    }
    EXPECT_EQ(DESCryptoServiceProvider().DesVariant, DesVariants::SingleDES);
    // Generated in the same second, the key and IV still differ: the random source is not the clock.
    AesCryptoServiceProvider aes;
    // Only the first 16 of the 32 key bytes are compared with the 16-byte IV, because vectors of
    // different lengths would differ anyway.
    EXPECT_NE(ByteVector(aes.GetKey().begin(), aes.GetKey().begin() + 16), aes.GetIV());
    // A second provider must get a key of its own, not a copy of the first one's.
    EXPECT_NE(AesCryptoServiceProvider().GetKey(), aes.GetKey());
}

// A rejected size throws and leaves the stored size as it was, as the checks that follow show.
TEST(Algorithm, SizesAreCheckedAgainstTheLegalSizes) {
    DESCryptoServiceProvider des;
    const ByteVector key = des.GetKey();
    ExpectThrowText<std::invalid_argument>([&] { des.SetKeySize(128); }, "不支持 128 位的密钥大小！");
    ExpectThrowText<std::invalid_argument>([&] { des.SetBlockSize(128); }, "不支持 128 位的块大小！");
    EXPECT_EQ(des.GetKeySize(), 64);
    EXPECT_EQ(des.GetBlockSize(), 64);
    des.SetKeySize(64);
    des.SetBlockSize(64);
    EXPECT_EQ(des.GetKey(), key); // setting a size does not regenerate the key

    AesCryptoServiceProvider aes;
    aes.SetKeySize(192);
    EXPECT_EQ(aes.GetKeySize(), 192);
    aes.SetKeySize(512); // AES stores its key size unchecked
    EXPECT_EQ(aes.GetKeySize(), 512);
    // The key is generated from the stored key size, so 512 bits gives a key of 512 / 8 = 64
    // bytes.
    aes.GenerateKey();
    EXPECT_EQ(aes.GetKey().size(), 64u);
    aes.SetKey({1, 2, 3}); // and a key of any length is kept as given
    EXPECT_EQ(aes.GetKeySize(), 512);
    // The AES block size is still checked, even though its key size is not.
    ExpectThrowText<std::invalid_argument>([&] { aes.SetBlockSize(64); }, "不支持 64 位的块大小！");
    EXPECT_EQ(aes.GetBlockSize(), 128);
}

// Each KeySizes row is read as minimum, maximum and step; the expected sets show how a zero or
// negative step and a maximum the step misses are handled.
TEST(Algorithm, KeySizeRangesExpandToSortedSets) {
    struct Case {
        std::vector<KeySizes> ranges;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {{{128, 256, 64}}, {128, 192, 256}},
        {{{64, 64, 0}}, {64}},
        {{{64, 128, 0}}, {}},                                // no step and no single value
        {{{10, 10, -1}}, {10}},                              //
        {{{192, 256, 64}, {128, 192, 64}}, {128, 192, 256}}, // sorted, duplicates dropped
        {{{128, 200, 64}}, {128, 192}},                      // the step does not reach the maximum
        {{{INT_MAX - 1, INT_MAX, 1}}, {INT_MAX - 1, INT_MAX}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandKeySizes(c.ranges), c.sizes);
}

TEST(Algorithm, CreateChoosesTheFamilyByName) {
    struct Case {
        const char* name;
        const char* family; // "DES", "AES" or nullptr
        int variantOrKeySize;
    };
    // Every name that contains DES in any letter case gives a DES provider; only desx, 3DES and
    // 2des choose a variant other than SingleDES. AES names take their key size from trailing
    // digits and default to 256, and names of neither family give a null pointer.
    const Case cases[] = {
        {"DES", "DES", DesVariants::SingleDES},
        {"des", "DES", DesVariants::SingleDES},
        {"desx", "DES", DesVariants::DESX},
        {"DESX", "DES", DesVariants::DESX},
        {"3DES", "DES", DesVariants::ThreeKeyTripleDES},
        {"2des", "DES", DesVariants::TwoKeyTripleDES},
        {"DES3", "DES", DesVariants::SingleDES},
        {"TripleDES", "DES", DesVariants::SingleDES},
        {"DES128", "DES", DesVariants::SingleDES},
        {"AesDES", "DES", DesVariants::SingleDES}, // DES wins over Aes
        {"Aes", "AES", 256},
        {"AES128", "AES", 128},
        {"aes192", "AES", 192},
        {"Aes192", "AES", 192},
        {"AesCryptoServiceProvider", "AES", 256},
        {"Rijndael", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<SymmetricAlgorithm> algorithm = SymmetricAlgorithm::Create(c.name);
        if (c.family == nullptr) {
            EXPECT_EQ(algorithm, nullptr);
        } else if (std::string(c.family) == "DES") {
            auto des = std::dynamic_pointer_cast<DESCryptoServiceProvider>(algorithm);
            ASSERT_NE(des, nullptr);
            EXPECT_EQ(des->DesVariant, c.variantOrKeySize);
            // Every DES variant reports a 64-bit key size, whatever its name.
            EXPECT_EQ(des->GetKeySize(), 64);
        } else {
            ASSERT_NE(std::dynamic_pointer_cast<AesCryptoServiceProvider>(algorithm), nullptr);
            EXPECT_EQ(algorithm->GetKeySize(), c.variantOrKeySize);
        }
    }
    // A digit suffix too large for an int throws instead of giving a provider.
    EXPECT_THROW(SymmetricAlgorithm::Create("Aes99999999999"), std::out_of_range);
}

TEST(Algorithm, ProvidersEncryptWithTheirOwnKeyAndIV) {
    DESCryptoServiceProvider des;
    const ByteVector plain = CryptoTest::Bytes("own key and IV");
    // The encryptor made without arguments must give the same ciphertext as one made with the
    // provider's own key and IV; 14 is the length of the plaintext.
    EXPECT_EQ(des.CreateEncryptor()->TransformFinalBlock(plain, 0, 14),
              des.CreateEncryptor(des.GetKey(), des.GetIV())->TransformFinalBlock(plain, 0, 14));
    const ByteVector cipher = des.CreateEncryptor()->TransformFinalBlock(plain, 0, 14);
    // Decrypting the ciphertext with the same provider's key and IV gives the plaintext back.
    EXPECT_EQ(des.CreateDecryptor()->TransformFinalBlock(cipher, 0, static_cast<int>(cipher.size())), plain);
}

TEST(Algorithm, BaseDefaultTransformsComeFromAes) {
    // An algorithm that leaves the key-less operations to the base gets AES transforms.
    struct Bare : SymmetricAlgorithm {
        Bare() : SymmetricAlgorithm(64, 64) {}
        const std::vector<KeySizes>& LegalBlockSizes() const override { return Sizes; }
        const std::vector<KeySizes>& LegalKeySizes() const override { return Sizes; }
        // The keyed overrides return null, so any non-null transform below can only come from the
        // base class's parameterless versions.
        std::shared_ptr<ICryptoTransform> CreateDecryptor(const ByteVector&, const ByteVector&) override {
            return nullptr;
        }
        std::shared_ptr<ICryptoTransform> CreateEncryptor(const ByteVector&, const ByteVector&) override {
            return nullptr;
        }
        using SymmetricAlgorithm::CreateDecryptor;
        using SymmetricAlgorithm::CreateEncryptor;
        void GenerateIV() override {}
        void GenerateKey() override {}
        // One fixed 64-bit entry serves as both the legal block sizes and the legal key sizes.
        std::vector<KeySizes> Sizes{{64, 64, 0}};
    } bare;
    EXPECT_NE(std::dynamic_pointer_cast<AesCryptoTransform>(bare.CreateEncryptor()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AesCryptoTransform>(bare.CreateDecryptor()), nullptr);
}

TEST(Algorithm, CommonExceptionCarriesBoostErrorInfo) {
    // With both bases, a handler that catches std::exception can still read the boost error info
    // attached with operator<<.
    static_assert(std::is_base_of_v<std::exception, Tessal::Common::Exception>);
    static_assert(std::is_base_of_v<boost::exception, Tessal::Common::Exception>);
    try {
        throw Tessal::Common::Exception() << boost::errinfo_type_info_name("DES");
    } catch (const std::exception& e) {
        // The lookup returns null when no value of that type was attached, so the test asserts
        // before it dereferences.
        const std::string* family = boost::get_error_info<boost::errinfo_type_info_name>(e);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(*family, "DES");
    }
}
