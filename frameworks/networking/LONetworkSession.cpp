#include "frameworks/networking/LONetworkSession.h"

namespace lorimo::networking {

LONetworkSession::LONetworkSession(std::shared_ptr<LOHTTPSessionManager> httpSessionManager,
                                   std::shared_ptr<LOCookieStorageProtocol> cookieStorage)
    : httpSessionManager_(std::move(httpSessionManager)), cookieStorage_(std::move(cookieStorage)) {}

std::shared_ptr<LONetworkSession> LONetworkSession::initWithHTTPSessionManager(
    std::shared_ptr<LOHTTPSessionManager> httpSessionManager, std::shared_ptr<LOCookieStorageProtocol> cookieStorage) {
    std::shared_ptr<LONetworkSession> session(
        new LONetworkSession(std::move(httpSessionManager), std::move(cookieStorage)));
    if (session->httpSessionManager_) session->httpSessionManager_->setDelegate(session);
    return session;
}

std::shared_ptr<LONetworkSessionLoggingProtocol> LONetworkSession::logging() const {
    std::lock_guard lock(mutex_);
    return logging_.lock();
}

void LONetworkSession::setLogging(const std::shared_ptr<LONetworkSessionLoggingProtocol>& logging) {
    std::lock_guard lock(mutex_);
    logging_ = logging;
}

bool LONetworkSession::enqueueRequest(const LORequestPtr& request, NetworkError* error) {
    std::weak_ptr<LONetworkSession> weakSession = weak_from_this();
    if (request) {
        std::weak_ptr<LORequest> weakRequest = request;
        request->setOnSuccess([weakSession, weakRequest, previous = request->onSuccess()](
                                  const std::shared_ptr<const HTTPURLResponse>& response, const ResponseObject& result) {
            if (std::shared_ptr<LONetworkSession> session = weakSession.lock()) {
                if (auto logger = session->logging())
                    logger->networkSessionRequestDidFinish(*session, weakRequest.lock(), response);
            }
            if (previous) previous(response, result);
        });
        request->setOnError([weakSession, weakRequest, previous = request->onError()](
                                const std::shared_ptr<const HTTPURLResponse>& response, const NetworkError& failure) {
            if (std::shared_ptr<LONetworkSession> session = weakSession.lock()) {
                if (auto logger = session->logging())
                    logger->networkSessionRequestDidFail(*session, weakRequest.lock(), response, failure);
            }
            if (previous) previous(response, failure);
        });
    }
    if (auto logger = logging()) logger->networkSessionWillStartRequest(*this, request);

    std::shared_ptr<HTTPClientTask> task =
        request && httpSessionManager_ ? httpSessionManager_->sessionTaskWithRequest(request) : nullptr;
    if (!task) {
        NetworkError failure;
        failure.domain = kLOServiceErrorDomain;
        failure.code = kLOServiceErrorCannotBuildRequest;
        failure.localizedDescription = "the request cannot be built";
        failure.request = request;
        if (auto logger = logging()) logger->networkSessionRequestDidFail(*this, request, nullptr, failure);
        if (error) *error = std::move(failure);
        return false;
    }
    task->resume();
    return true;
}

void LONetworkSession::cancelAllRequests() {
    if (httpSessionManager_) httpSessionManager_->cancelAllTasks();
}

void LONetworkSession::cancelAllRequestsWithTag(const std::string& tag) {
    if (!httpSessionManager_) return;
    for (const std::shared_ptr<HTTPClientTask>& task : httpSessionManager_->tasks()) {
        // A task without a description never matches, not even an empty tag.
        const std::string description = task->taskDescription();
        if (!description.empty() && description == tag) task->cancel();
    }
}

std::vector<LOHTTPCookie> LONetworkSession::httpCookies() const {
    if (!cookieStorage_) return {};
    const std::optional<URL> service = URL::URLWithString(kLOServiceBaseURL());
    if (!service) return {};
    return cookieStorage_->cookiesForURL(*service).value_or(std::vector<LOHTTPCookie>{});
}

void LONetworkSession::removeSessionCookies() {
    announceHTTPCookiesChange(true);
    if (cookieStorage_) cookieStorage_->deleteCookies();
    announceHTTPCookiesChange(false);
}

uint64_t LONetworkSession::addHTTPCookiesObserver(HTTPCookiesObserver observer) {
    std::lock_guard lock(mutex_);
    const uint64_t token = nextObserver_++;
    observers_[token] = std::make_shared<const HTTPCookiesObserver>(std::move(observer));
    return token;
}

void LONetworkSession::removeHTTPCookiesObserver(uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void LONetworkSession::announceHTTPCookiesChange(bool prior) {
    std::vector<std::shared_ptr<const HTTPCookiesObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) (*observer)(prior);
}

void LONetworkSession::httpSessionManagerWillUpdateCookiesFromResponse(LOHTTPSessionManager&,
                                                                       const HTTPURLResponse&) {
    announceHTTPCookiesChange(true);
}

void LONetworkSession::httpSessionManagerDidUpdateCookiesFromResponse(LOHTTPSessionManager&,
                                                                      const HTTPURLResponse&) {
    announceHTTPCookiesChange(false);
}

}  // namespace lorimo::networking
