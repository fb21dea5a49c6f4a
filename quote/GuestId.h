#pragma once
// The id an anonymous (guest) login is named after: the machine's first network adapter address, or
// its host name when that address is all zero.
#include "platform/Expected.h"
#include "platform/system/Network.h"

#include <string>

namespace quote {

inline constexpr std::size_t GuestIdLength = 12;

// The hardware address as 12 upper-case hexadecimal digits; when those are all "0", the host name cut
// to 12 characters or padded on the right with "0" to 12. Empty when the address or the needed host
// name is not available.
std::string GuestIdOf(const plat::Expected<plat::HardwareAddress>& address,
                      const plat::Expected<std::string>& hostName);

// "~", the id and "~": the user name of a guest login.
std::string GuestUserName(const std::string& guestId);

} // namespace quote
