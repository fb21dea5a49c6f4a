/*
 * Decodes Base64 with OpenSSL's streaming EVP decoder. The text is fed in chunks, so that a fixed
 * buffer of 12288 bytes can hold the output of each call.
 */
#include "xml/Base64Decode.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>

plat::Expected<std::string> DecodeBase64(std::string_view text) {
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                            &EVP_ENCODE_CTX_free);
    if (!context)
        return plat::Error{"out of memory for the Base64 decoder"};
    EVP_DecodeInit(context.get());
    std::string bytes;
    unsigned char buffer[3 * 4096];
    std::size_t offset = 0;
    while (offset < text.size()) {
        // The decoder writes 3 bytes per 4 characters, of this chunk and of the up to 64 it held back.
        const std::size_t chunk = std::min<std::size_t>(text.size() - offset, 4 * 4096 - 128);
        int written = 0;
        const int rc = EVP_DecodeUpdate(context.get(), buffer, &written,
                                        reinterpret_cast<const unsigned char*>(text.data() + offset),
                                        static_cast<int>(chunk));
        if (rc < 0)
            return plat::Error{"not Base64 text"};
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
        offset += chunk;
    }
    int written = 0;
    // The final call writes out what the decoder still holds. A failure here is returned as an
    // error in place of the bytes.
    if (EVP_DecodeFinal(context.get(), buffer, &written) < 0)
        return plat::Error{"Base64 text ends in the middle of a group"};
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(written));
    return bytes;
}
