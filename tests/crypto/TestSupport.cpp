/*
 * Gives the cryptography tests hex and text conversions, runs a transform over a whole buffer in
 * one final call, and runs openssl enc over a temporary input file as an outside reference.
 */
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace CryptoTest {

ByteVector FromHex(std::string_view hex) {
    ByteVector bytes;
    // Reads two hex digits at a time. Empty text gives no bytes, and a lone last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::string ToHex(const ByteVector& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        // Writes the high nibble first in lowercase, the same form as the expected hex texts.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

ByteVector Bytes(std::string_view text) {
    return ByteVector(text.begin(), text.end());
}

ByteVector FinalBlock(const std::shared_ptr<Tessal::Security::Cryptography::ICryptoTransform>& transform,
                      const ByteVector& data) {
    return transform->TransformFinalBlock(data, 0, static_cast<int>(data.size()));
}

ByteVector OpenSslEnc(const std::string& arguments, const ByteVector& input) {
    // mkdtemp replaces XXXXXX so each run gets a folder of its own, which is removed again once
    // the output is read.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-crypto-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path in = folder / "in", out = folder / "out";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    // The legacy provider is loaded for the DES ciphers, and the paths are single-quoted.
    // openssl's error messages go to stdout along with the rest.
    const std::string command = "openssl enc " + arguments + " -provider legacy -provider default -in '" +
                                in.string() + "' -out '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // A failed command fails the test, but the output file is still read and may be empty.
    EXPECT_EQ(status, 0) << command;
    std::ifstream result(out, std::ios::binary);
    ByteVector output{std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(folder);
    return output;
}

} // namespace CryptoTest
