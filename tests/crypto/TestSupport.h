#pragma once
// Helpers of the cryptography tests: hex texts and the openssl command line as an outside reference.
#include "crypto/Bytes.h"
#include "crypto/ICryptoTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace CryptoTest {

using Tessal::Security::Cryptography::ByteVector;

ByteVector FromHex(std::string_view hex);
std::string ToHex(const ByteVector& bytes);
ByteVector Bytes(std::string_view text);

// The whole of data through one TransformFinalBlock call.
ByteVector FinalBlock(const std::shared_ptr<Tessal::Security::Cryptography::ICryptoTransform>& transform,
                      const ByteVector& data);

// Runs `openssl enc <arguments> -provider legacy -provider default` over input and returns its
// output; fails the running test when the command fails.
ByteVector OpenSslEnc(const std::string& arguments, const ByteVector& input);

// Expects action to throw exactly E (or a type derived from it) with that text.
template <class E, class Action> void ExpectThrowText(Action action, const std::string& text) {
    try {
        action();
        ADD_FAILURE() << "no exception; expected one with the text " << ToHex(Bytes(text));
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

} // namespace CryptoTest
