#include "app/services/ServiceError.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace lorimo::services {

std::optional<ServiceError> ServiceErrorFromRawValue(int rawValue) {
    if (rawValue < -1 || rawValue > 3) return std::nullopt;
    return static_cast<ServiceError>(rawValue);
}

const char* ServiceErrorMessage(ServiceError error) {
    switch (error) {
        case ServiceError::unknown: return "Unknown service error";
        case ServiceError::badResponse: return "Bad response";
        case ServiceError::notConnected: return "Not connected to internet";
        case ServiceError::serverOutage: return "Server outage";
        case ServiceError::unauthorized: return "Unauthorized";
    }
    return "Unknown service error";
}

std::optional<ServiceError> ServiceFailure::serviceError() const {
    if (const ServiceError* error = std::get_if<ServiceError>(&error_)) return *error;
    return std::nullopt;
}

std::string ServiceFailure::domain() const {
    return isUnableToPerformRequest() ? kNetworkSessionErrorDomain : kServiceErrorDomain;
}

int64_t ServiceFailure::code() const {
    return std::visit([](auto error) { return static_cast<int64_t>(error); }, error_);
}

std::string ServiceFailure::localizedDescription() const {
    if (const ServiceError* error = std::get_if<ServiceError>(&error_)) return ServiceErrorMessage(*error);
    // The platform's generic text for an error without a description of its own.
    return "The operation couldn\u2019t be completed. (com.lorimo.NetworkSessionError error -1.)";
}

ServiceError ServiceErrorCodeMapper::error(int64_t code) {
    // Built once; a function-local static is safe against concurrent first use.
    static const std::unordered_map<int64_t, ServiceError> table = {
        {3840, ServiceError::badResponse},
        {-1011, ServiceError::serverOutage},
        {-1009, ServiceError::notConnected},
    };
    const auto found = table.find(code);
    return found == table.end() ? ServiceError::unknown : found->second;
}

std::shared_ptr<ServiceHost> ServiceHost::init(const std::string& string) {
    std::optional<networking::URL> url = networking::URL::URLWithString(string);
    if (!url || url->scheme() == "file") return nullptr;
    return std::shared_ptr<ServiceHost>(new ServiceHost(std::move(*url)));
}

double ExponentialBackoffRetryStrategy::retryDelay(int remaining) const {
    remaining = std::clamp(remaining, 0, kMaxRetryCount);
    const int attempt = kMaxRetryCount - remaining;
    if (attempt == 0) return 0;
    return std::min(kStartingRetryDelay * std::pow(2.0, attempt - 1), kRetryDelayTreshold);
}

networking::LORequestInputPtr JSONInput(const Json::Value& object) {
    return networking::LORequestInput::inputWithJSON(object, nullptr);
}

}  // namespace lorimo::services
