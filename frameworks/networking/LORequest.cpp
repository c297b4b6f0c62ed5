#include "frameworks/networking/LORequest.h"

namespace lorimo::networking {

namespace {

std::mutex& ServiceBaseMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& ServiceBase() {
    static std::string base = "https://www.lorimo.com";
    return base;
}

std::shared_ptr<LORequest> ServiceRequest(const std::string& endpoint) {
    auto request = LORequest::init();
    request->baseURL = URL::URLWithString(kLOServiceBaseURL());
    request->endpoint = endpoint;
    request->output = LOResponseOutput::outputToMemoryWithFormat(LOResponseOutput::json);
    return request;
}

}  // namespace

std::string kLOServiceBaseURL() {
    std::lock_guard lock(ServiceBaseMutex());
    return ServiceBase();
}

void SetServiceBaseURL(const std::string& url) {
    std::lock_guard lock(ServiceBaseMutex());
    ServiceBase() = url;
}

LORequestErrorBlock LORequest::onError() const {
    std::lock_guard lock(blocksMutex_);
    return onError_;
}

void LORequest::setOnError(LORequestErrorBlock block) {
    std::lock_guard lock(blocksMutex_);
    onError_ = std::move(block);
}

LORequestSuccessBlock LORequest::onSuccess() const {
    std::lock_guard lock(blocksMutex_);
    return onSuccess_;
}

void LORequest::setOnSuccess(LORequestSuccessBlock block) {
    std::lock_guard lock(blocksMutex_);
    onSuccess_ = std::move(block);
}

ProgressBlock LORequest::onUploadProgress() const {
    std::lock_guard lock(blocksMutex_);
    return onUploadProgress_;
}

void LORequest::setOnUploadProgress(ProgressBlock block) {
    std::lock_guard lock(blocksMutex_);
    onUploadProgress_ = std::move(block);
}

ProgressBlock LORequest::onDownloadProgress() const {
    std::lock_guard lock(blocksMutex_);
    return onDownloadProgress_;
}

void LORequest::setOnDownloadProgress(ProgressBlock block) {
    std::lock_guard lock(blocksMutex_);
    onDownloadProgress_ = std::move(block);
}

std::optional<URL> LORequest::completeURL() const {
    std::optional<URL> url = baseURL;
    if (endpoint) url = URL::URLWithString(*endpoint, baseURL ? &*baseURL : nullptr);
    if (!url) return std::nullopt;
    if (sslPolicy == secure || sslPolicy == insecure) return urlByChangingSchemeOfURL(*url, sslPolicy == secure);
    return url;
}

std::optional<URL> LORequest::urlByChangingSchemeOfURL(const URL& url, bool toSecure) {
    std::string text = url.absoluteString();
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.replace(0, colon, toSecure ? "https" : "http");
    return URL::URLWithString(text);
}

const std::map<uint64_t, std::string>& LORequest::methodMap() {
    static const std::map<uint64_t, std::string> map = {
        {GET, "GET"},   {POST, "POST"}, {PUT, "PUT"},     {DELETE, "DELETE"},
        {HEAD, "HEAD"}, {OPTIONS, "OPTIONS"}, {PATCH, "PATCH"},
    };
    return map;
}

std::shared_ptr<LORequest> LORequest::requestGetJSONFromLorimoEndpoint(const std::string& endpoint) {
    return ServiceRequest(endpoint);
}

std::shared_ptr<LORequest> LORequest::requestPostToLorimoEndpoint(const std::string& endpoint,
                                                                  const Json::Value& json, NetworkError* error) {
    LORequestInputPtr input = LORequestInput::inputWithJSON(json, error);
    if (!input) return nullptr;
    auto request = ServiceRequest(endpoint);
    request->method = POST;
    request->input = std::move(input);
    request->sendsCSRFToken = true;
    request->headers = {{"Referer", kLOServiceBaseURL() + "/"}};
    return request;
}

std::shared_ptr<LORequest> LORequest::requestPostToLorimoEndpointWithJSONDictionary(const std::string& endpoint,
                                                                                    const Json::Value& dictionary,
                                                                                    NetworkError* error) {
    if (!dictionary.isObject()) return nullptr;
    return requestPostToLorimoEndpoint(endpoint, dictionary, error);
}

std::shared_ptr<LORequest> LORequest::requestWithToken(const LOServiceTokenProtocol& token) {
    auto request = LORequest::init();
    request->baseURL = token.url();
    request->method = token.method();
    request->headers = {{"Authorization", token.header()}};
    request->sendsCSRFToken = true;
    const URL& url = *request->baseURL;
    request->sslPolicy =
        url.scheme() == "http" && !platform::IsLoopbackHost(url.host()) ? secure : unchanged;
    return request;
}

}  // namespace lorimo::networking
