#pragma once
// The object through which the application sends requests: lets an optional logger observe
// start, success and failure, asks the HTTP session manager for a task and starts it; cancels all
// requests or those of a tag; exposes the service's cookies as an observable list and removes
// them on demand.
//
// Sessions are shared objects (create): the manager holds its delegate weakly. The logger's finish
// and failure messages, the request's blocks and the cookie observers run on the HTTP client's
// worker thread; enqueueing and cancelling run on the caller's thread and do not wait.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "frameworks/networking/LOHTTPSessionManager.h"

namespace lorimo::networking {

class LONetworkSession;

// Code of the error for a request no task could be made for.
inline constexpr int64_t kLOServiceErrorCannotBuildRequest = -4;

class LONetworkSessionLoggingProtocol {
public:
    virtual ~LONetworkSessionLoggingProtocol() = default;
    // The request may be null when the caller let go of it before it completed.
    virtual void networkSessionWillStartRequest(LONetworkSession& session, const LORequestPtr& request) = 0;
    virtual void networkSessionRequestDidFinish(LONetworkSession& session, const LORequestPtr& request,
                                                const std::shared_ptr<const HTTPURLResponse>& response) = 0;
    virtual void networkSessionRequestDidFail(LONetworkSession& session, const LORequestPtr& request,
                                              const std::shared_ptr<const HTTPURLResponse>& response,
                                              const NetworkError& error) = 0;
};

class LONetworkSessionProtocol {
public:
    virtual ~LONetworkSessionProtocol() = default;
    // True once the request's task runs. False when no task could be made: the error (when given)
    // then holds kLOServiceErrorDomain code -4, and the request's own error block is not called.
    virtual bool enqueueRequest(const LORequestPtr& request, NetworkError* error) = 0;
    virtual void cancelAllRequests() = 0;
    virtual void cancelAllRequestsWithTag(const std::string& tag) = 0;
    virtual std::vector<LOHTTPCookie> httpCookies() const = 0;
    virtual void removeSessionCookies() = 0;
};

class LONetworkSession : public LONetworkSessionProtocol,
                         public LOHTTPSessionManagerDelegate,
                         public std::enable_shared_from_this<LONetworkSession> {
public:
    static std::shared_ptr<LONetworkSession> initWithHTTPSessionManager(
        std::shared_ptr<LOHTTPSessionManager> httpSessionManager, std::shared_ptr<LOCookieStorageProtocol> cookieStorage);

    std::shared_ptr<LONetworkSessionLoggingProtocol> logging() const;
    void setLogging(const std::shared_ptr<LONetworkSessionLoggingProtocol>& logging);
    const std::shared_ptr<LOHTTPSessionManager>& httpSessionManager() const { return httpSessionManager_; }
    const std::shared_ptr<LOCookieStorageProtocol>& cookieStorage() const { return cookieStorage_; }

    bool enqueueRequest(const LORequestPtr& request, NetworkError* error) override;
    void cancelAllRequests() override;
    // Cancels, in order, every current task whose description equals the tag.
    void cancelAllRequestsWithTag(const std::string& tag) override;
    // The storage's cookies for kLOServiceBaseURL; empty without a storage.
    std::vector<LOHTTPCookie> httpCookies() const override;
    void removeSessionCookies() override;

    // Observing "httpCookies": the observer hears of every coming change (prior true) and every
    // completed one (prior false), which is every HTTP response that passed through the cookie
    // storage and every removeSessionCookies.
    using HTTPCookiesObserver = std::function<void(bool prior)>;
    uint64_t addHTTPCookiesObserver(HTTPCookiesObserver observer);
    void removeHTTPCookiesObserver(uint64_t token);

    void httpSessionManagerWillUpdateCookiesFromResponse(LOHTTPSessionManager& manager,
                                                         const HTTPURLResponse& response) override;
    void httpSessionManagerDidUpdateCookiesFromResponse(LOHTTPSessionManager& manager,
                                                        const HTTPURLResponse& response) override;

private:
    LONetworkSession(std::shared_ptr<LOHTTPSessionManager> httpSessionManager,
                     std::shared_ptr<LOCookieStorageProtocol> cookieStorage);
    void announceHTTPCookiesChange(bool prior);

    std::shared_ptr<LOHTTPSessionManager> httpSessionManager_;
    std::shared_ptr<LOCookieStorageProtocol> cookieStorage_;

    mutable std::mutex mutex_;
    std::weak_ptr<LONetworkSessionLoggingProtocol> logging_;
    std::map<uint64_t, std::shared_ptr<const HTTPCookiesObserver>> observers_;
    uint64_t nextObserver_ = 1;
};

}  // namespace lorimo::networking
