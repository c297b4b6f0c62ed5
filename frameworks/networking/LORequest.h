#pragma once
// The request object every service client uses to describe an HTTP call: where it goes, with
// which method, headers, parameters and body, whether it carries cookies and the CSRF token, what
// becomes of the answer, and which blocks hear of progress, success and failure. A description
// until it is enqueued; the running task keeps it alive until its completion has run.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "frameworks/networking/HTTPClientSession.h"
#include "frameworks/networking/LONetworkConstants.h"
#include "frameworks/networking/LORequestIO.h"

namespace lorimo::networking {

// The application's service token: where a call goes, with which method and "Authorization".
class LOServiceTokenProtocol {
public:
    virtual ~LOServiceTokenProtocol() = default;
    virtual URL url() const = 0;
    virtual uint64_t method() const = 0;  // a method code of LORequest
    virtual std::string header() const = 0;
};

// The response is null when no HTTP answer arrived.
using LORequestSuccessBlock =
    std::function<void(const std::shared_ptr<const HTTPURLResponse>& response, const ResponseObject& result)>;
using LORequestErrorBlock =
    std::function<void(const std::shared_ptr<const HTTPURLResponse>& response, const NetworkError& error)>;

class LORequest {
public:
    enum Method : uint64_t { GET = 0, POST = 1, PUT = 2, DELETE = 3, HEAD = 4, OPTIONS = 5, PATCH = 6 };
    enum SSLPolicy : uint64_t { unchanged = 0, secure = 1, insecure = 2 };

    static std::shared_ptr<LORequest> init() { return std::make_shared<LORequest>(); }

    bool sendsCSRFToken = false;
    bool attachCookies = true;
    std::optional<URL> baseURL;
    std::optional<std::string> endpoint;
    uint64_t method = GET;
    std::map<std::string, std::string> headers;
    // Handed to the request serialisation: an object (null for none). For GET, HEAD and DELETE
    // it becomes the query, otherwise a form body.
    Json::Value parameters;
    uint64_t sslPolicy = secure;
    uint64_t priority = 0;
    uint64_t kind = 0;  // for the caller; the framework does not read it
    std::optional<std::string> tag;
    LORequestInputPtr input;
    LOResponseOutputPtr output = LOResponseOutput::outputToMemoryWithFormat(LOResponseOutput::string);

    // The blocks may be replaced while an earlier task of the request completes on the HTTP
    // client's thread, so they are read and written under a lock.
    LORequestErrorBlock onError() const;
    void setOnError(LORequestErrorBlock block);
    LORequestSuccessBlock onSuccess() const;
    void setOnSuccess(LORequestSuccessBlock block);
    ProgressBlock onUploadProgress() const;
    void setOnUploadProgress(ProgressBlock block);
    ProgressBlock onDownloadProgress() const;
    void setOnDownloadProgress(ProgressBlock block);

    // The endpoint resolved against the base URL (RFC 3986; an absolute endpoint wins), with the
    // scheme the policy asks for. Nothing when neither gives a URL or the endpoint is no URL.
    std::optional<URL> completeURL() const;
    // The URL with everything before its first ":" replaced by "https" or "http".
    static std::optional<URL> urlByChangingSchemeOfURL(const URL& url, bool toSecure);
    // Method code to method text: the seven codes 0 to 6.
    static const std::map<uint64_t, std::string>& methodMap();

    // A GET to the service with a JSON answer.
    static std::shared_ptr<LORequest> requestGetJSONFromLorimoEndpoint(const std::string& endpoint);
    // A POST of JSON to the service with a JSON answer, the CSRF token and the service as
    // Referer; nothing when the object is no JSON document.
    static std::shared_ptr<LORequest> requestPostToLorimoEndpoint(const std::string& endpoint, const Json::Value& json,
                                                                  NetworkError* error);
    static std::shared_ptr<LORequest> requestPostToLorimoEndpointWithJSONDictionary(const std::string& endpoint,
                                                                                    const Json::Value& dictionary,
                                                                                    NetworkError* error);
    // A call described by a service token. Its scheme is kept, except that plain http to another
    // machine becomes https: the token is never sent in the clear.
    static std::shared_ptr<LORequest> requestWithToken(const LOServiceTokenProtocol& token);

private:
    mutable std::mutex blocksMutex_;
    LORequestErrorBlock onError_;
    LORequestSuccessBlock onSuccess_;
    ProgressBlock onUploadProgress_;
    ProgressBlock onDownloadProgress_;
};

using LORequestPtr = std::shared_ptr<LORequest>;

}  // namespace lorimo::networking
