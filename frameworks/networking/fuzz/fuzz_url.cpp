// URLs from servers (redirect locations, endpoints) and the JSON bodies of answers. The input is
// a reference, a newline and a base URL; the whole input is also read as a JSON answer. A URL
// that parses must write a text that parses back to the same URL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frameworks/networking/LOHTTPSessionManager.h"

using namespace lorimo::networking;

namespace {

void CheckRoundTrip(const std::optional<URL>& url) {
    if (!url) return;
    const std::optional<URL> again = URL::URLWithString(url->absoluteString());
    if (!again || again->absoluteString() != url->absoluteString()) std::abort();
    (void)url->host();
    (void)url->port();
    (void)url->logText();
    (void)LORequest::urlByChangingSchemeOfURL(*url, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string_view reference = text.substr(0, newline);
    const std::string_view baseText = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    const std::optional<URL> base = URL::URLWithString(baseText);
    CheckRoundTrip(base);
    CheckRoundTrip(URL::URLWithString(reference));
    CheckRoundTrip(URL::URLWithString(reference, base ? &*base : nullptr));

    HTTPURLResponse response;
    response.statusCode = 200;
    response.headers.add("Content-Type", "application/json; charset=utf-8");
    JSONResponseSerializer serializer;
    ResponseObject object;
    NetworkError error;
    serializer.responseObject(&response, std::vector<uint8_t>(data, data + size), object, error);
    return 0;
}
