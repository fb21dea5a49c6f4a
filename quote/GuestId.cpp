/*
 * Builds the guest id from the adapter address, falling back to the host name when every hex digit
 * is zero.
 */
#include "quote/GuestId.h"

namespace quote {

std::string GuestIdOf(const plat::Expected<plat::HardwareAddress>& address,
                      const plat::Expected<std::string>& hostName) {
    if (!address)
        return {};
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string id;
    for (const std::uint8_t byte : *address) {
        id += Hex[byte >> 4];
        id += Hex[byte & 0x0F];
    }
    if (id != std::string(GuestIdLength, '0'))
        return id;
    if (!hostName)
        return {};
    // Example: host name "ws1" becomes "ws1000000000"; a longer name keeps its first 12
    // characters.
    id = hostName->substr(0, GuestIdLength);
    id.resize(GuestIdLength, '0');
    return id;
}

std::string GuestUserName(const std::string& guestId) {
    return "~" + guestId + "~";
}

} // namespace quote
