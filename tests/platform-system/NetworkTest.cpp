/*
 * Compares the platform's network queries with what the kernel exposes under /sys and /proc, read
 * here without the code under test.
 */
#include "platform/system/Network.h"

#include "platform/system/AtomicFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <net/if.h>

namespace {

// Reads a sysfs or procfs file without its trailing newlines; an unreadable file gives an empty
// string.
std::string FileText(const std::filesystem::path& file) {
    auto text = plat::ReadWholeFile(file);
    std::string value = text ? *text : "";
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

// The kernel's own account of the interfaces, read independently of the code under test.
TEST(Network, FirstHardwareAddressIsThatOfTheLowestNonLoopbackInterface) {
    int lowest = INT_MAX;
    std::string expected = "00:00:00:00:00:00";
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        // The flags file holds hexadecimal text, hence base 16.
        unsigned flags = static_cast<unsigned>(std::stoul(FileText(entry.path() / "flags"), nullptr, 16));
        int index = std::stoi(FileText(entry.path() / "ifindex"));
        // Loopback interfaces, addresses that are not 6 bytes long and any interface not lower in
        // index than the one kept are skipped, leaving the lowest index.
        if ((flags & IFF_LOOPBACK) || FileText(entry.path() / "addr_len") != "6" || index >= lowest)
            continue;
        lowest = index;
        expected = FileText(entry.path() / "address");
    }
    auto address = plat::FirstHardwareAddress();
    ASSERT_TRUE(address) << address.GetError().Message;
    // 17 characters for six hex pairs and five colons, plus the terminating NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", (*address)[0], (*address)[1],
                  (*address)[2], (*address)[3], (*address)[4], (*address)[5]);
    EXPECT_EQ(text, expected);
}

TEST(Network, HostName) {
    auto name = plat::HostName();
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, FileText("/proc/sys/kernel/hostname"));
}

} // namespace
