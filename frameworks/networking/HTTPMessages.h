#pragma once
// The values an HTTP exchange is made of: header fields, the URL request being built and sent,
// the HTTP response received, body streams, progress and errors. Values except the streams;
// any thread.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "frameworks/networking/URL.h"

namespace lorimo::networking {

class LORequest;

// Header fields in the order they were set. Names compare without case; setting a name replaces
// every field of that name.
class HTTPHeaderFields {
public:
    void set(const std::string& name, const std::string& value);
    void add(const std::string& name, const std::string& value);
    void remove(std::string_view name);
    // The first field of the name.
    std::optional<std::string> value(std::string_view name) const;
    // Every field of the name, in order (a response may set several cookies).
    std::vector<std::string> values(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }
    bool empty() const { return fields_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// A body read piece by piece while it is sent.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Up to `size` bytes into `buffer`: the count, 0 at the end, -1 when reading failed.
    virtual int64_t read(uint8_t* buffer, size_t size) = 0;
    // The whole length when known, -1 otherwise (the body then goes in chunks).
    virtual int64_t length() const { return -1; }
    virtual std::string description() const = 0;
};

// A stream over a file, opened at its first read (a file that cannot be opened fails the read).
std::shared_ptr<InputStream> MakeFileInputStream(const std::string& path);

// The request handed to the HTTP client: built by the session manager, one hop at a time
// rewritten by redirects.
struct URLRequest {
    URL url;
    std::string HTTPMethod = "GET";
    HTTPHeaderFields headers;
    std::optional<std::vector<uint8_t>> HTTPBody;
    std::shared_ptr<InputStream> HTTPBodyStream;  // used when there is no HTTPBody
    // Whether the client's own cookie handling (when it has a store) sends cookies with this
    // request; cookies in its responses are stored either way.
    bool HTTPShouldHandleCookies = true;

    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const { return headers.value(name); }
    void setValueForHTTPHeaderField(const std::string& value, const std::string& name) { headers.set(name, value); }
};

struct HTTPURLResponse {
    URL url;  // of the hop that answered
    int64_t statusCode = 0;
    HTTPHeaderFields headers;

    // The media type of "Content-Type" without parameters, lower case; empty when none.
    std::string MIMEType() const;
};

struct Progress {
    int64_t totalUnitCount = -1;  // -1 while unknown
    int64_t completedUnitCount = 0;
    double fractionCompleted() const {
        return totalUnitCount > 0 ? static_cast<double>(completedUnitCount) / static_cast<double>(totalUnitCount)
                                  : 0.0;
    }
};

// What a request hands its success block: nothing (nil), bytes, text (or a file path) or JSON.
using ResponseObject = std::variant<std::monostate, std::vector<uint8_t>, std::string, Json::Value>;

struct NetworkError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;

    // User information the framework adds; empty when absent.
    std::shared_ptr<const HTTPURLResponse> response;  // under kLORequestErrorResponseKey
    std::optional<ResponseObject> responseData;       // under kLORequestErrorResponseDataKey
    std::shared_ptr<LORequest> request;               // under "request"
};

// Errors of the HTTP client. Codes of the URL loading system, so callers can tell a cancelled
// request (-999) or a time-out (-1001) apart from other failures.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr int64_t kURLErrorCancelled = -999;
inline constexpr int64_t kURLErrorBadURL = -1000;
inline constexpr int64_t kURLErrorTimedOut = -1001;
inline constexpr int64_t kURLErrorUnsupportedURL = -1002;
inline constexpr int64_t kURLErrorCannotFindHost = -1003;
inline constexpr int64_t kURLErrorCannotConnectToHost = -1004;
inline constexpr int64_t kURLErrorNetworkConnectionLost = -1005;
inline constexpr int64_t kURLErrorHTTPTooManyRedirects = -1007;
// A failed name lookup or connection while the machine has no network (NetworkAvailability.h).
inline constexpr int64_t kURLErrorNotConnectedToInternet = -1009;
inline constexpr int64_t kURLErrorBadServerResponse = -1011;
inline constexpr int64_t kURLErrorCannotDecodeContentData = -1016;
inline constexpr int64_t kURLErrorSecureConnectionFailed = -1200;
inline constexpr int64_t kURLErrorServerCertificateUntrusted = -1202;
inline constexpr int64_t kURLErrorCannotCreateFile = -3000;
inline constexpr int64_t kURLErrorCannotWriteToFile = -3003;
inline constexpr int64_t kURLErrorRequestBodyStreamExhausted = -1021;
inline constexpr int64_t kURLErrorUnknown = -1;

// Answers the client refuses (a status outside 200-299, a JSON body of another content type).
inline constexpr const char* kResponseSerializationErrorDomain = "com.lorimo.error.serialization.response";
// Bodies that do not parse as JSON.
inline constexpr const char* kJSONErrorDomain = "NSCocoaErrorDomain";
inline constexpr int64_t kJSONErrorCorrupt = 3840;

}  // namespace lorimo::networking
