/*
 * Builds the addresses of the web site's pages. A relative address gets the domain in front and a
 * v parameter. That parameter is the hex form of the ticket and a server-clock stamp, joined by
 * '|' and encrypted.
 */
#include "web/PageAddress.h"

#include "crypto/SystemCipher.h"
#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

std::string HexEncode(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

std::string ClockStamp(std::int64_t serverTimeOffset) {
    const std::time_t server =
        static_cast<std::time_t>(plat::GetClock().WallTime() / 1000 - serverTimeOffset);
    std::tm local{};
    int month = 0, day = 0, hour = -1, minute = -1;
    if (::localtime_r(&server, &local) != nullptr) {
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
    }
    char stamp[32];
    // For example, 5 March at 09:07 gives 03050907.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d", month, day, hour, minute);
    return stamp;
}

std::string BuildPageAddress(std::string_view address, const PageTokenInputs& inputs) {
    if (address.starts_with("http://"))
        return std::string(address);
    std::string full = inputs.WebDomain + std::string(address);
    const std::string plain = inputs.PageTicket + "|" + ClockStamp(inputs.ServerTimeOffset);
    const std::string token = HexEncode(Tessal::Security::Cryptography::EncryptString(plain));
    full += full.find('?') == std::string::npos ? "?v=" : "&v=";
    return full + token;
}
