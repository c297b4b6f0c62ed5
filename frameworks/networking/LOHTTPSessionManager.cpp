#include "frameworks/networking/LOHTTPSessionManager.h"

#include <charconv>

#include "engine/platform/linux/http/HTTPText.h"
#include "foundation/Config.h"
#include "foundation/HTTPRequest.h"
#include "foundation/Log.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo::networking {

namespace {

// Form text of a parameter value: strings as they are, numbers in their shortest decimal form,
// booleans as 1 and 0.
std::string ParameterText(const Json::Value& value) {
    switch (value.type()) {
        case Json::stringValue: return value.asString();
        case Json::intValue: return std::to_string(value.asInt64());
        case Json::uintValue: return std::to_string(value.asUInt64());
        case Json::booleanValue: return value.asBool() ? "1" : "0";
        case Json::realValue: {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value.asDouble());
            return std::string(buffer, result.ptr);
        }
        default: return {};
    }
}

// "key=value" pairs of a parameter tree: "a[b]=1" for nested objects, "a[]=1" for arrays, a bare
// key for null. Object members come in ascending key order.
void AppendPairs(const std::string& key, const Json::Value& value, std::vector<std::string>& pairs) {
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames())
            AppendPairs(key.empty() ? name : key + "[" + name + "]", value[name], pairs);
    } else if (value.isArray()) {
        for (const Json::Value& item : value) AppendPairs(key + "[]", item, pairs);
    } else if (value.isNull()) {
        pairs.push_back(URLEncode(key));
    } else {
        pairs.push_back(URLEncode(key) + "=" + URLEncode(ParameterText(value)));
    }
}

std::string QueryString(const Json::Value& parameters) {
    std::vector<std::string> pairs;
    AppendPairs({}, parameters, pairs);
    return JoinStrings(pairs, "&");
}

// Plain http to another machine, where anything sent can be read on the way.
bool IsCleartextToAnotherMachine(const URL& url) {
    return url.scheme() == "http" && !platform::IsLoopbackHost(url.host());
}

bool IsServiceHost(const URL& url) {
    const std::optional<URL> service = URL::URLWithString(kLOServiceBaseURL());
    return service && !service->host().empty() && url.host() == service->host();
}

bool IsWhitespaceOnly(const std::vector<uint8_t>& body) {
    for (uint8_t b : body) {
        if (b != ' ' && b != '\t' && b != '\r' && b != '\n') return false;
    }
    return true;
}

}  // namespace

bool JSONResponseSerializer::responseObject(const HTTPURLResponse* response, const std::vector<uint8_t>& body,
                                            ResponseObject& out, NetworkError& error) const {
    out = std::monostate{};
    if (response) {
        const std::string type = response->MIMEType();
        if (!acceptableContentTypes.count(type) && !(type.empty() && body.empty())) {
            error.domain = kResponseSerializationErrorDomain;
            error.code = kURLErrorCannotDecodeContentData;
            error.localizedDescription = "Request failed: unacceptable content-type: " + type;
            return false;
        }
    }
    if (IsWhitespaceOnly(body)) return true;
    Json::Value value;
    const char* begin = reinterpret_cast<const char*>(body.data());
    if (!ParseJsonText(begin, begin + body.size(), value) || !(value.isObject() || value.isArray())) {
        error.domain = kJSONErrorDomain;
        error.code = kJSONErrorCorrupt;
        error.localizedDescription = "The data couldn't be read because it isn't in the correct format.";
        return false;
    }
    out = std::move(value);
    return true;
}

LOHTTPSessionManager::LOHTTPSessionManager(std::shared_ptr<LOCookieStorageProtocol> cookieStorage,
                                           std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager,
                                           uint64_t maximumConnectionPerHost, double requestTimeoutInterval,
                                           std::string userAgent)
    : userAgent_(std::move(userAgent)),
      cookieStorage_(std::move(cookieStorage)),
      csrfTokenManager_(std::move(csrfTokenManager)),
      maxConnectionPerHost_(maximumConnectionPerHost),
      timeoutInterval_(requestTimeoutInterval) {
    jsonResponseSerializer_.acceptableContentTypes.insert("text/plain");
}

std::shared_ptr<LOHTTPSessionManager> LOHTTPSessionManager::Make(
    std::shared_ptr<LOCookieStorageProtocol> cookieStorage, std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager,
    uint64_t maximumConnectionPerHost, double requestTimeoutInterval, std::string userAgent) {
    std::shared_ptr<LOHTTPSessionManager> manager(
        new LOHTTPSessionManager(std::move(cookieStorage), std::move(csrfTokenManager), maximumConnectionPerHost,
                                 requestTimeoutInterval, std::move(userAgent)));
    manager->recreateSessionManager();
    return manager;
}

std::shared_ptr<LOHTTPSessionManager> LOHTTPSessionManager::init() {
    return Make(nullptr, nullptr, 0, 0, "LONetworking");
}

std::shared_ptr<LOHTTPSessionManager> LOHTTPSessionManager::initWithCookieStorage(
    std::shared_ptr<LOCookieStorageProtocol> cookieStorage, std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager,
    uint64_t maximumConnectionPerHost, double requestTimeoutInterval, const std::string& userAgent) {
    return Make(std::move(cookieStorage), std::move(csrfTokenManager), maximumConnectionPerHost,
                requestTimeoutInterval, userAgent);
}

LOHTTPSessionManager::~LOHTTPSessionManager() = default;

std::shared_ptr<LOHTTPSessionManagerDelegate> LOHTTPSessionManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void LOHTTPSessionManager::setDelegate(const std::shared_ptr<LOHTTPSessionManagerDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::shared_ptr<HTTPClientSession> LOHTTPSessionManager::sessionManager() const {
    std::lock_guard lock(mutex_);
    return sessionManager_;
}

void LOHTTPSessionManager::setSessionManager(std::shared_ptr<HTTPClientSession> session) {
    std::shared_ptr<HTTPClientSession> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(sessionManager_, std::move(session));
    }
    // A replaced session ends here, outside the lock: its completions may call back.
}

void LOHTTPSessionManager::recreateSessionManager() {
    HTTPClientConfiguration configuration = HTTPClientConfiguration::defaultSessionConfiguration();
    configuration.HTTPMaximumConnectionsPerHost = maxConnectionPerHost_;
    if (timeoutInterval_ > 0) configuration.timeoutIntervalForRequest = timeoutInterval_;
    configuration.TLSMinimumSupportedProtocolVersion = TLSProtocolVersion::TLSv1_2;
    if (cookieStorage_) {
        // Cookies are handled by the given storage only.
        configuration.HTTPCookieStorage = nullptr;
        configuration.HTTPShouldSetCookies = false;
    }
    std::shared_ptr<HTTPClientSession> session = HTTPClientSession::create(configuration);
    std::weak_ptr<LOHTTPSessionManager> weak = weak_from_this();
    session->setRedirectHook(
        [weak](const HTTPClientTask&, const HTTPURLResponse& response, URLRequest proposed) -> std::optional<URLRequest> {
            if (std::shared_ptr<LOHTTPSessionManager> manager = weak.lock())
                return manager->followRedirect(response, std::move(proposed));
            return proposed;
        });
    setSessionManager(std::move(session));
}

std::optional<URLRequest> LOHTTPSessionManager::followRedirect(const HTTPURLResponse& response, URLRequest proposed) {
    updateCookiesFromResponse(response);
    if (!IsServiceHost(proposed.url) || IsCleartextToAnotherMachine(proposed.url)) {
        proposed.headers.remove(kLOCSRFTokenHeaderField);
        proposed.headers.remove("Referer");
    }
    if (cookieStorage_ && proposed.HTTPShouldHandleCookies) {
        // The next hop carries the storage's cookies for its own URL, those the redirect just set
        // included.
        proposed.headers.remove("Cookie");
        cookieStorage_->attachCookiesToRequest(proposed);
    }
    return proposed;
}

std::vector<std::shared_ptr<HTTPClientTask>> LOHTTPSessionManager::tasks() const {
    std::shared_ptr<HTTPClientSession> session = sessionManager();
    return session ? session->tasks() : std::vector<std::shared_ptr<HTTPClientTask>>{};
}

void LOHTTPSessionManager::cancelAllTasks() {
    if (std::shared_ptr<HTTPClientSession> session = sessionManager()) session->invalidateAndCancel();
    recreateSessionManager();
}

void LOHTTPSessionManager::updateCookiesFromResponse(const HTTPURLResponse& response) {
    std::shared_ptr<LOHTTPSessionManagerDelegate> d = delegate();
    if (d) d->httpSessionManagerWillUpdateCookiesFromResponse(*this, response);
    if (cookieStorage_) cookieStorage_->readCookiesFromResponse(response);
    if (d) d->httpSessionManagerDidUpdateCookiesFromResponse(*this, response);
}

std::optional<std::string> LOHTTPSessionManager::stringFromMethod(uint64_t method) {
    const auto& map = LORequest::methodMap();
    const auto found = map.find(method);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

std::optional<URLRequest> LOHTTPSessionManager::urlRequestWithRequest(const LORequest& request) const {
    const std::optional<URL> url = request.completeURL();
    const std::optional<std::string> method = stringFromMethod(request.method);
    if (!url || !url->isHTTP() || !method) return std::nullopt;

    // Request serialisation: parameters go into the query of GET, HEAD and DELETE and into a
    // form body otherwise.
    URLRequest built;
    built.HTTPMethod = *method;
    built.url = *url;
    if (!request.parameters.isNull()) {
        if (!request.parameters.isObject()) return std::nullopt;
        const std::string query = QueryString(request.parameters);
        if (*method == "GET" || *method == "HEAD" || *method == "DELETE") {
            if (!query.empty()) {
                const std::string& text = url->absoluteString();
                const size_t fragment = text.find('#');
                std::string withQuery = text.substr(0, fragment);
                withQuery += (url->hasQuery() ? "&" : "?") + query;
                if (fragment != std::string::npos) withQuery += text.substr(fragment);
                std::optional<URL> queried = URL::URLWithString(withQuery);
                if (!queried) return std::nullopt;
                built.url = *queried;
            }
        } else {
            built.headers.set("Content-Type", "application/x-www-form-urlencoded");
            built.HTTPBody = std::vector<uint8_t>(query.begin(), query.end());
        }
    }

    built.headers.set("User-Agent", userAgent_);
    const bool cleartext = IsCleartextToAnotherMachine(built.url);
    const bool ownHost = !request.baseURL || request.baseURL->host() == built.url.host();
    const bool serviceHost = IsServiceHost(built.url);
    for (const auto& [name, value] : request.headers) {
        if (!platform::IsValidHeaderName(name) || !platform::IsValidHeaderValue(value)) {
            LogFormat(LOG_ERROR, "LOHTTPSessionManager: request to %s refused: header \"%s\" cannot be sent",
                      built.url.logText(), platform::IsValidHeaderName(name) ? name : std::string("(invalid name)"));
            return std::nullopt;
        }
        if (platform::EqualsIgnoreCase(name, "Authorization") && (!ownHost || cleartext)) {
            LogFormat(LOG_WARN, "LOHTTPSessionManager: Authorization withheld from %s", built.url.logText());
            continue;
        }
        if (platform::EqualsIgnoreCase(name, "Referer") && (!serviceHost || cleartext)) continue;
        built.headers.set(name, value);
    }

    if (request.input && !request.input->attachToURLRequest(built, nullptr)) return std::nullopt;

    built.HTTPShouldHandleCookies = request.attachCookies;
    if (request.attachCookies && cookieStorage_) cookieStorage_->attachCookiesToRequest(built);
    if (request.sendsCSRFToken && csrfTokenManager_) {
        if (serviceHost && !cleartext) {
            csrfTokenManager_->setCSRFTokenForRequest(built);
        } else {
            LogFormat(LOG_WARN, "LOHTTPSessionManager: CSRF token withheld from %s", built.url.logText());
        }
    }
    return built;
}

std::shared_ptr<HTTPClientTask> LOHTTPSessionManager::sessionTaskWithRequest(const LORequestPtr& request) {
    if (!request) return nullptr;
    const uint64_t type = request->output ? request->output->type() : LOResponseOutput::memory;
    std::shared_ptr<HTTPClientTask> task = (type == LOResponseOutput::file || type == LOResponseOutput::temporaryFile)
                                               ? downloadTaskWithRequest(request)
                                               : dataTaskWithRequest(request);
    if (!task) return nullptr;
    if (request->tag) task->setTaskDescription(*request->tag);
    task->setPriority(static_cast<float>(request->priority));
    return task;
}

std::shared_ptr<HTTPClientTask> LOHTTPSessionManager::dataTaskWithRequest(const LORequestPtr& request) {
    std::optional<URLRequest> urlRequest = urlRequestWithRequest(*request);
    std::shared_ptr<HTTPClientSession> session = sessionManager();
    if (!urlRequest || !session) return nullptr;
    std::weak_ptr<LOHTTPSessionManager> weak = weak_from_this();
    const uint64_t format = request->output ? request->output->format() : LOResponseOutput::data;
    return session->dataTask(
        std::move(*urlRequest), request->onUploadProgress(), request->onDownloadProgress(),
        [request, weak, format](const std::shared_ptr<const HTTPURLResponse>& response, std::vector<uint8_t>& body,
                                const NetworkError* transportError) {
            std::shared_ptr<LOHTTPSessionManager> manager = weak.lock();
            if (response && manager) manager->updateCookiesFromResponse(*response);

            std::optional<NetworkError> failure;
            std::optional<ResponseObject> failureData;
            if (transportError) {
                failure = *transportError;
                if (!body.empty()) failureData = std::move(body);
            } else {
                ResponseObject result;
                if (format == LOResponseOutput::string) {
                    const std::string text(body.begin(), body.end());
                    if (IsValidUtf8(text)) result = text;
                } else if (format == LOResponseOutput::json) {
                    NetworkError parseError;
                    JSONResponseSerializer fallback;
                    fallback.acceptableContentTypes.insert("text/plain");
                    const JSONResponseSerializer& parser = manager ? manager->jsonResponseSerializer_ : fallback;
                    if (!parser.responseObject(response.get(), body, result, parseError)) {
                        failure = std::move(parseError);
                        if (!std::holds_alternative<std::monostate>(result)) failureData = result;
                    }
                } else {
                    result = std::move(body);
                }
                if (!failure) {
                    if (LORequestSuccessBlock onSuccess = request->onSuccess()) onSuccess(response, result);
                    return;
                }
            }
            LORequestErrorBlock onError = request->onError();
            if (!onError) return;
            NetworkError error;
            error.domain = failure->domain;
            error.code = failure->code;
            error.localizedDescription = failure->localizedDescription;
            error.request = failure->request;
            error.response = response;
            error.responseData = std::move(failureData);
            onError(response, error);
        });
}

std::shared_ptr<HTTPClientTask> LOHTTPSessionManager::downloadTaskWithRequest(const LORequestPtr& request) {
    std::optional<URLRequest> urlRequest = urlRequestWithRequest(*request);
    std::shared_ptr<HTTPClientSession> session = sessionManager();
    if (!urlRequest || !session || !request->output || request->output->filePath().empty()) return nullptr;
    std::weak_ptr<LOHTTPSessionManager> weak = weak_from_this();
    return session->downloadTask(
        std::move(*urlRequest), request->onDownloadProgress(), request->output->filePath(),
        [request, weak](const std::shared_ptr<const HTTPURLResponse>& response, const std::string& filePath,
                        const NetworkError* error) {
            if (std::shared_ptr<LOHTTPSessionManager> manager = weak.lock(); manager && response)
                manager->updateCookiesFromResponse(*response);
            if (error) {
                if (LORequestErrorBlock onError = request->onError()) onError(response, *error);
                return;
            }
            if (LORequestSuccessBlock onSuccess = request->onSuccess()) onSuccess(response, filePath);
        });
}

}  // namespace lorimo::networking
