#pragma once
// Values that cross the engine's HTTP layer (requests and responses) and the text helpers that
// build them: percent-encoding, URL normalisation, form parameters and multipart bodies.
// Everything here is a pure function of its arguments and may run on any thread.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lorimo {

class Stream;

using HTTPHeaders = std::unordered_map<std::string, std::string>;

inline constexpr int32_t kHTTPMethodGet = 0;
inline constexpr int32_t kHTTPMethodPost = 1;

// The status code exactly as received, or 999 when no HTTP answer arrived at all.
enum HTTPResponseCode : int32_t {
    HTTP_OK = 200,
    HTTP_NOT_FOUND = 404,
    HTTP_NO_RESPONSE = 999,
};

std::ostream& operator<<(std::ostream& os, HTTPResponseCode code);

struct HTTPRequest {
    std::string url;
    int32_t method = kHTTPMethodGet;
    HTTPHeaders headers;
    std::string body;  // bytes; only sent with a POST

    HTTPRequest() = default;
    HTTPRequest(std::string url, int32_t method, HTTPHeaders headers, std::string body)
        : url(std::move(url)), method(method), headers(std::move(headers)), body(std::move(body)) {}

    void SetMethod(int32_t m) { method = m; }
    void SetHeaders(const HTTPHeaders& h) {
        if (&h != &headers) headers = h;
    }

    // Stream form: url, method, header count, name/value pairs, body. Read is false, and leaves
    // the request unchanged, when the data ends early or holds an impossible length.
    bool Write(Stream& stream) const;
    bool Read(Stream& stream);
};

struct HTTPResponse {
    std::vector<uint8_t> body;
    HTTPResponseCode code = HTTP_NO_RESPONSE;

    HTTPResponse() = default;
    explicit HTTPResponse(HTTPResponseCode c) : code(c) {}
    explicit HTTPResponse(int32_t c) : code(static_cast<HTTPResponseCode>(c)) {}
    HTTPResponse(int32_t c, const void* data, uint32_t length);

    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

// "GET" for 0, "POST" for any other code.
const char* GetHTTPMethodName(int32_t method);

// Whether another attempt may succeed: 500-504, 511 and 999.
bool IsRetryableHTTPStatus(int32_t code);

// A name inside a quoted Content-Disposition parameter: quote, CR and LF would end the
// parameter or the header early, so they are percent-escaped as browsers do.
std::string EscapeDispositionName(const std::string& name);

// The fixed multipart boundary; a longer one is chosen when the data contains it.
inline constexpr const char* kMultipartBoundary = "0xKhTmLbOuNdArY";

// A POST whose body is multipart/form-data: every form field, then one file part.
// Field names and the file name are escaped (quote, CR, LF) so they cannot break the part
// headers, and the boundary is chosen so that it occurs nowhere in the data.
HTTPRequest CreateMultipartRequest(const std::string& url, const HTTPHeaders& fields, HTTPHeaders headers,
                                   const std::string& fileFieldName, const std::string& fileName,
                                   std::string_view fileBytes);

// Letters, digits and "-._~" stay; every other byte becomes %xx (lower case).
std::string URLEncode(std::string_view text);
// Decodes valid %xx escapes; anything else, "+" included, stays as it is.
std::string URLDecode(std::string_view text);
// Escapes what may not stand in a URL, keeps reserved characters and their escapes, and undoes
// needless escapes of unreserved characters.
std::string NormalizeURL(std::string_view url);

std::string EncodeFormParameters(const HTTPHeaders& params);
std::string JoinFormParameters(const HTTPHeaders& params);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace lorimo
