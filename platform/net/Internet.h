#pragma once
// The platform's internet client: fetching an address over HTTP(S) with libcurl. It follows the
// system's proxy settings, which here are the usual environment variables (http_proxy, https_proxy,
// all_proxy, no_proxy), and redirects, as the system's internet session does.
//
// Thread-safe: each call uses a handle of its own; any thread may fetch.
#include "platform/Expected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct HttpResponse {
    long Status = 0;  // the HTTP status of the final answer
    std::string Body; // the bytes of the body, as sent
};

struct HttpOptions {
    // Milliseconds for the whole exchange, connecting and reading included.
    std::uint32_t TimeoutMs = 30'000;
    // A body longer than this is an error rather than memory spent on it.
    std::size_t MaxBodyBytes = 16 * 1024 * 1024;
};

// GETs the address. The address could not be opened (bad address, no answer, refused, time-out,
// broken transfer): an error. Any answer of the server, whatever its status, is a response.
Expected<HttpResponse> HttpGet(std::string_view address, const HttpOptions& options = {});

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"), so that a
// text can stand as one value of a query.
std::string PercentEncode(std::string_view bytes);

} // namespace plat
