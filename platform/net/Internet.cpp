/*
 * Performs a blocking HTTP GET through one libcurl easy handle per call, and percent-encodes text
 * for queries. HttpGet initialises libcurl once and sets up the request. It streams the body into
 * a Download through CollectBody until the size limit, then turns libcurl's result, the limit flag
 * and the final status into an Expected.
 */
#include "platform/net/Internet.h"

#include <curl/curl.h>

#include <memory>

namespace plat {
namespace {

// Lets unique_ptr free the easy handle on every return path of HttpGet.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Download {
    std::string Body;
    std::size_t Limit = 0;
    bool TooLong = false;
};

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    const std::size_t bytes = size * count;
    // With a Limit of 10 and 8 bytes held, a 4-byte chunk stops the transfer (12 > 10), while a
    // 2-byte one is kept.
    if (download->Body.size() + bytes > download->Limit) {
        download->TooLong = true;
        return 0; // makes libcurl end the transfer with an error
    }
    download->Body.append(data, bytes);
    return bytes;
}

// curl_global_init is not thread-safe on every build; once per process, before the first handle.
bool InitialiseCurl() {
    // The function-local static runs curl_global_init only once, even with concurrent first
    // callers. Its result is kept, so a failure is reported on every later call.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}

} // namespace

Expected<HttpResponse> HttpGet(std::string_view address, const HttpOptions& options) {
    if (!InitialiseCurl())
        return Error{"libcurl could not be initialised"};
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        return Error{"libcurl gave no handle"};
    const std::string url(address);
    Download download;
    download.Limit = options.MaxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    // NOSIGNAL stops libcurl from using signals for its timeouts, which matters because any thread
    // may call this. Redirects are followed for at most ten hops.
    const bool set =
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.TimeoutMs)) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CollectBody) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &download) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
    if (!set)
        return Error{"cannot set up the request for " + url};
    const CURLcode result = curl_easy_perform(h);
    // Checked first because CollectBody's 0 also makes perform fail, and the size message says
    // more than libcurl's write error.
    if (download.TooLong)
        return Error{url + ": the body is longer than " + std::to_string(options.MaxBodyBytes) + " bytes"};
    if (result != CURLE_OK)
        return Error{url + ": " + (errorText[0] != 0 ? std::string(errorText) : curl_easy_strerror(result))};
    HttpResponse response;
    // The status of the last answer after redirects. A 404 is still returned as a response.
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.Status) != CURLE_OK)
        return Error{url + ": no status"};
    response.Body = std::move(download.Body);
    return response;
}

std::string PercentEncode(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // The cast keeps bytes above 127 from being negative, so byte >> 4 stays within 0..15.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            // A space (0x20) becomes %20: the high nibble 2 and the low nibble 0 each index Hex.
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace plat
