/*
 * Gives the two acknowledgement texts only when all four date keys occur in the link.
 */
#include "quote/PopupAcknowledgement.h"

#include <algorithm>

namespace quote {
namespace {

constexpr std::size_t AcknowledgedLength = 23;

} // namespace

PopupClosed PopupClosedTexts(std::string_view link) {
    for (const std::string_view key : {"date=", "date2=", "date3=", "date4="})
        if (link.find(key) == std::string_view::npos)
            return {};
    constexpr std::string_view third = "date3=";
    const std::size_t afterThird = link.find(third) + third.size();
    // tail is capped at the link's length, so a 10-character link gives all 10 characters as the
    // second text.
    const std::size_t tail = std::min(link.size(), AcknowledgedLength);
    return {std::string(link.substr(afterThird, AcknowledgedLength)),
            std::string(link.substr(link.size() - tail))};
}

} // namespace quote
