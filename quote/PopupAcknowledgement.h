#pragma once
// The two texts of the pop-up acknowledgement (DataType 17), taken from the pop-up's link.
#include "quote/Packets.h"

#include <string_view>

namespace quote {

// When the link holds each of "date=", "date2=", "date3=" and "date4=": the 23 characters after the
// first "date3=" and the link's last 23 characters (fewer when the link is shorter). Otherwise two
// empty texts.
PopupClosed PopupClosedTexts(std::string_view link);

} // namespace quote
