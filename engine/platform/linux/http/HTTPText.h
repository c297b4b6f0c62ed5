#pragma once
// Text rules the application's HTTP clients over libcurl share: header fields that may be sent,
// header lines as received, redirect codes, and the header list handed to curl.

#include <curl/curl.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorimo::platform {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A name that is no token, or a value that would end its line early, could smuggle other headers
// or a second request into the connection.
bool IsValidHeaderName(std::string_view name);
bool IsValidHeaderValue(std::string_view value);

// A received header line without surrounding blanks and its line end.
std::string_view TrimHeaderLine(std::string_view line);

// 301, 302, 303, 307 and 308.
bool IsRedirectStatus(long status);

// Appends to `list` one line per field, "Name: value" ("Name;" for an empty value, curl's way of
// sending one), leaving out fields that may not be sent; then "Cookie: <cookies>" when no field
// is a Cookie and `cookieHeader` (may be empty) gives some; then "Expect:" unless a field sets
// it, so that large bodies go without a 100-continue round trip. False when curl takes no more.
bool AppendCurlHeaderLines(const std::vector<std::pair<std::string, std::string>>& fields,
                           const std::function<std::string()>& cookieHeader, curl_slist*& list);

}  // namespace lorimo::platform
