/*
 * Reads the machine's identity from the system. getifaddrs lists the interfaces; among the
 * link-layer entries that are not loopback and have a 6-byte address, the one with the lowest
 * interface index is kept. gethostname supplies the host name.
 */
#include "platform/system/Network.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <unistd.h>

namespace plat {

Expected<HardwareAddress> FirstHardwareAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return Error{std::string("cannot list the network interfaces: ") + std::strerror(errno)};
    HardwareAddress first{};
    // Starting at INT_MAX lets the first candidate win; a later one replaces it only with a
    // smaller index. With no candidate, the address stays all zero.
    int firstIndex = INT_MAX;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != first.size() || link->sll_ifindex >= firstIndex)
            continue;
        firstIndex = link->sll_ifindex;
        std::memcpy(first.data(), link->sll_addr, first.size());
    }
    ::freeifaddrs(list);
    return first;
}

Expected<std::string> HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps the zeroed last byte as a terminator even if the
    // name is cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return Error{std::string("cannot get the host name: ") + std::strerror(errno)};
    return std::string(name);
}

} // namespace plat
