#pragma once
// What every client of the maker's web services shares: the host of an endpoint family, the errors
// the clients report, the mapping from a failed request's code to those errors, and the retry
// policy of the clients that repeat failed requests.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "frameworks/networking/LORequestIO.h"
#include "frameworks/networking/URL.h"

namespace lorimo::services {

// The error of every service client. The raw value is the error code.
enum class ServiceError : int { unknown = -1, badResponse = 0, notConnected = 1, serverOutage = 2, unauthorized = 3 };

inline constexpr const char* kServiceErrorDomain = "com.lorimo.ServiceError";

// -1 to 3; nothing for any other value.
std::optional<ServiceError> ServiceErrorFromRawValue(int rawValue);
// The fixed English text of the case ("Not connected to internet").
const char* ServiceErrorMessage(ServiceError error);

// The error a client reports when the network session refuses to take its request.
enum class NetworkSessionError : int { unableToPerformRequest = -1 };

inline constexpr const char* kNetworkSessionErrorDomain = "com.lorimo.NetworkSessionError";

// What a client's completion receives on failure: one of the two errors above.
class ServiceFailure {
public:
    ServiceFailure(ServiceError error) : error_(error) {}                // NOLINT(google-explicit-constructor)
    ServiceFailure(NetworkSessionError error) : error_(error) {}         // NOLINT(google-explicit-constructor)

    std::optional<ServiceError> serviceError() const;
    bool isUnableToPerformRequest() const { return std::holds_alternative<NetworkSessionError>(error_); }

    // The error as the platform's error value: domain, code and description.
    std::string domain() const;
    int64_t code() const;
    std::string localizedDescription() const;

    bool operator==(const ServiceFailure& other) const = default;

private:
    std::variant<ServiceError, NetworkSessionError> error_;
};

// The code of a failed request (whatever its domain) to a service error: 3840 bad response,
// -1011 server outage, -1009 not connected, anything else unknown.
class ServiceErrorCodeMapper {
public:
    ServiceErrorCodeMapper() = delete;
    static ServiceError error(int64_t code);
};

class ServiceHostProtocol {
public:
    virtual ~ServiceHostProtocol() = default;
    virtual const networking::URL& url() const = 0;
};

// The base URL of one endpoint family; never changes once made.
class ServiceHost final : public ServiceHostProtocol {
public:
    // Nothing when the text is not a URL or is a file URL.
    static std::shared_ptr<ServiceHost> init(const std::string& string);
    const networking::URL& url() const override { return url_; }

private:
    explicit ServiceHost(networking::URL url) : url_(std::move(url)) {}
    networking::URL url_;
};

class RetryStrategyProtocol {
public:
    virtual ~RetryStrategyProtocol() = default;
    virtual int maxRetryCount() const = 0;
    // Seconds to wait before the attempt that leaves `remaining` attempts.
    virtual double retryDelay(int remaining) const = 0;
};

// 5 attempts at most, waiting 10, 20, 40 and 80 seconds between them (capped at 180).
class ExponentialBackoffRetryStrategy final : public RetryStrategyProtocol {
public:
    static constexpr int kMaxRetryCount = 5;
    static constexpr double kStartingRetryDelay = 10;
    static constexpr double kRetryDelayTreshold = 180;

    int maxRetryCount() const override { return kMaxRetryCount; }
    // `remaining` is clamped to 0...maxRetryCount (callers never pass another).
    double retryDelay(int remaining) const override;
};

// The request body of a JSON object (or array); nothing for a value that is no JSON document.
networking::LORequestInputPtr JSONInput(const Json::Value& object);

}  // namespace lorimo::services
