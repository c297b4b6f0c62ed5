#pragma once
// The request convention of the document service clients: one LORequest per operation, its
// answer kept as bytes and decoded as the operation's record, every failure a ServiceFailure.
// Success and failure reach the caller on the main thread (dropped when the client is gone by
// then); a request the network session refuses completes at once, on the calling thread, before
// the operation returns.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/services/JSONCoding.h"
#include "app/services/MainThread.h"
#include "app/services/ServiceError.h"
#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/LORequest.h"

namespace lorimo::services {

template <class T>
using ServiceResult = std::variant<T, ServiceFailure>;

template <class T>
using ServiceCompletion = std::function<void(ServiceResult<T>)>;

// The oid (or any caller's text) as one path segment: everything but the unreserved characters
// percent-encoded, so "/" or "?" cannot change which resource is asked for.
std::string PathSegment(const std::string& text);

// GET of the endpoint on the host, HTTPS, cookies, no CSRF token, the answer kept as bytes.
networking::LORequestPtr MakeServiceRequest(const ServiceHostProtocol& host, const std::string& endpoint);

// Installs the handlers and enqueues. `decode` turns the answer's bytes into the record (nothing:
// bad response). Returns false when the session refused the request (completion already called).
template <class T>
bool SendServiceRequest(networking::LONetworkSessionProtocol& session, const networking::LORequestPtr& request,
                        std::weak_ptr<const void> owner,
                        std::function<std::optional<T>(const std::vector<uint8_t>&)> decode,
                        ServiceCompletion<T> completion) {
    auto shared = std::make_shared<ServiceCompletion<T>>(std::move(completion));
    request->setOnSuccess([owner, decode, shared](const std::shared_ptr<const networking::HTTPURLResponse>&,
                                                  const networking::ResponseObject& result) {
        const auto* bytes = std::get_if<std::vector<uint8_t>>(&result);
        std::optional<T> record = bytes ? decode(*bytes) : std::nullopt;
        ServiceResult<T> outcome = record ? ServiceResult<T>(std::move(*record))
                                          : ServiceResult<T>(ServiceFailure(ServiceError::badResponse));
        PostToMainThread(owner, [shared, outcome = std::move(outcome)]() mutable { (*shared)(std::move(outcome)); });
    });
    request->setOnError([owner, shared](const std::shared_ptr<const networking::HTTPURLResponse>&,
                                        const networking::NetworkError& error) {
        ServiceResult<T> outcome = ServiceFailure(ServiceErrorCodeMapper::error(error.code));
        PostToMainThread(owner, [shared, outcome = std::move(outcome)]() mutable { (*shared)(std::move(outcome)); });
    });
    if (session.enqueueRequest(request, nullptr)) return true;
    // The handlers hold the completion too; they never run for a refused request.
    request->setOnSuccess({});
    request->setOnError({});
    (*shared)(ServiceFailure(NetworkSessionError::unableToPerformRequest));
    return false;
}

// Reads T from a JSON answer with the strict record reader.
template <class T>
std::optional<T> DecodeJSONAnswer(const std::vector<uint8_t>& bytes) {
    Json::Value json;
    if (!ParseJSONBody(bytes, json)) return std::nullopt;
    return DecodeRecord<T>(json);
}

}  // namespace lorimo::services
