#pragma once
// Page addresses of the service's web site and their page token ("v"): the ticket of the last web
// session check and the time on the server's clock, encrypted with the system's cipher, so that the
// site can tie a request to the logged-in user and to the moment it was made.
#include <cstdint>
#include <string>
#include <string_view>

// What a page token is made of, held by the configuration (the web domain), the client panel (the
// ticket) and the login dialog (the clock offset).
struct PageTokenInputs {
    std::string WebDomain;             // ends with "/"
    std::string PageTicket;            // may be empty
    std::int64_t ServerTimeOffset = 0; // seconds: the client's clock minus the server's
};

// Two upper-case hexadecimal digits per byte.
std::string HexEncode(std::string_view bytes);

// The server's local time now as month, day, hour and minute ("%02d%02d%02d%02d"). A time that
// cannot be converted gives month 0, day 0, hour -1 and minute -1.
std::string ClockStamp(std::int64_t serverTimeOffset);

// A relative address (not beginning with exactly "http://") is put after the web domain and gets the
// page token as "v" ("?v=" or, when it has a query already, "&v="); an absolute one is returned as
// it is. Throws what the cipher throws.
std::string BuildPageAddress(std::string_view address, const PageTokenInputs& inputs);
