// quillon-tool encrypt / decrypt: the system's token cipher on the command line. Texts are UTF-8 on
// the terminal and GBK inside, as the client holds them.
#include "crypto/SystemCipher.h"
#include "platform/Text.h"
#include "tools/quillon-tool/ToolCommand.h"

#include <boost/exception/errinfo_type_info_name.hpp>
#include <boost/exception/get_error_info.hpp>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace crypto = Tessal::Security::Cryptography;

namespace {

// Options of one encrypt or decrypt run: the descriptor keeps the system's default unless
// --descriptor replaces it, and once Parse has filled them both fields hold GBK bytes.
struct Arguments {
    std::string Descriptor = crypto::SystemCipherDescriptor;
    std::string Text;
};

// [--descriptor D] TEXT, both converted to GBK.
std::optional<Arguments> Parse(const char* command, std::span<const std::string> args) {
    Arguments parsed;
    std::size_t next = 0;
    // Only two shapes are taken: exactly one argument, or exactly three with --descriptor first.
    // Two arguments, or --descriptor in any other place, end in the usage line.
    if (args.size() == 3 && args[0] == "--descriptor") {
        auto descriptor = plat::Utf8ToGbk(args[1]);
        if (!descriptor) {
            std::fprintf(stderr, "quillon-tool %s: descriptor: %s\n", command,
                         descriptor.GetError().Message.c_str());
            return std::nullopt;
        }
        parsed.Descriptor = *descriptor;
        // The text is then the third argument, after the option and its value.
        next = 2;
    } else if (args.size() != 1) {
        // A nullopt return means a message is already on standard error, and both callers turn it
        // into exit code 2.
        std::fprintf(stderr, "usage: quillon-tool %s [--descriptor D] %s\n", command,
                     std::string(command) == "encrypt" ? "TEXT" : "TOKEN");
        return std::nullopt;
    }
    auto text = plat::Utf8ToGbk(args[next]);
    if (!text) {
        std::fprintf(stderr, "quillon-tool %s: %s\n", command, text.GetError().Message.c_str());
        return std::nullopt;
    }
    parsed.Text = *text;
    return parsed;
}

int Fail(const char* command, const std::exception& e) {
    // The exception text is taken as GBK and turned into UTF-8 by GbkToUtf8Lossy, which gives a
    // string rather than an error, so a message is printed in any case. When the exception carries
    // the error's type name, it follows in parentheses.
    std::string message = plat::GbkToUtf8Lossy(e.what());
    if (const std::string* family = boost::get_error_info<boost::errinfo_type_info_name>(e))
        message += " (" + *family + ")";
    std::fprintf(stderr, "quillon-tool %s: %s\n", command, message.c_str());
    return 1;
}

int Encrypt(std::span<const std::string> args) {
    const std::optional<Arguments> parsed = Parse("encrypt", args);
    if (!parsed)
        return 2;
    try {
        // A token is Base64 text: ASCII, the same in GBK and UTF-8.
        std::printf("%s\n", crypto::EncryptString(parsed->Text, parsed->Descriptor).c_str());
        return 0;
    } catch (const std::exception& e) {
        return Fail("encrypt", e);
    }
}

int Decrypt(std::span<const std::string> args) {
    const std::optional<Arguments> parsed = Parse("decrypt", args);
    if (!parsed)
        return 2;
    std::string plain;
    try {
        // Only the decryption is inside the try. The GBK conversion below reports its own failure,
        // also with exit code 1.
        plain = crypto::DecryptString(parsed->Text, parsed->Descriptor);
    } catch (const std::exception& e) {
        return Fail("decrypt", e);
    }
    auto utf8 = plat::GbkToUtf8(plain);
    if (!utf8) {
        std::fprintf(stderr, "quillon-tool decrypt: the decrypted bytes are not GBK text: %s\n",
                     plat::GbkToUtf8Lossy(plain).c_str());
        return 1;
    }
    // fwrite with the size writes every byte, a NUL inside the text included, where printf's %s
    // would stop at the first one.
    std::fwrite(utf8->data(), 1, utf8->size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

const ToolCommandRegistrar encryptCommand{
    {"encrypt", "encrypt [--descriptor D] TEXT   token of TEXT (default: the system's descriptor)", Encrypt}};
const ToolCommandRegistrar decryptCommand{
    {"decrypt", "decrypt [--descriptor D] TOKEN  text of TOKEN (default: the system's descriptor)", Decrypt}};

} // namespace
