#pragma once
// The machine's identity as the guest login sees it: the hardware address of the first network adapter
// and the host name.
#include "platform/Expected.h"

#include <array>
#include <cstdint>
#include <string>

namespace plat {

using HardwareAddress = std::array<std::uint8_t, 6>;

// The 6-byte hardware address of the network interface with the lowest index that has one, loopback
// excluded; all zero when there is none. An error when the interfaces cannot be listed.
Expected<HardwareAddress> FirstHardwareAddress();

// The host name (ASCII in practice); an error when the system does not give one.
Expected<std::string> HostName();

} // namespace plat
