#pragma once
// Turns requests into tasks of the HTTP client and delivers their outcome to the request's own
// blocks. It owns the client session (connection limit, request time-out, TLS 1.2 at least, who
// handles cookies), builds each URL request (method, URL, parameters, user agent, headers, body,
// cookies, CSRF token), chooses a data or a download task, converts the answer into the form the
// request asked for, and hands every HTTP response, redirects included, to the cookie storage
// the application supplies.
//
// Credentials stay where they belong: the CSRF token and the Referer go only to the service's own
// host (kLOServiceBaseURL), an Authorization header only to the request's own host, and neither
// over plain http to another machine, whether the request names another host or a redirect leads
// there.
//
// Managers are shared objects (create); completions hold them weakly. Blocks and the delegate's
// cookie messages run on the HTTP client's worker thread.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/linux/http/CookieStore.h"
#include "frameworks/networking/HTTPClientSession.h"
#include "frameworks/networking/LORequest.h"

namespace lorimo::networking {

using LOHTTPCookie = platform::StoredCookie;

class LOHTTPSessionManager;

// The application's cookie storage.
class LOCookieStorageProtocol {
public:
    virtual ~LOCookieStorageProtocol() = default;
    virtual std::optional<std::vector<LOHTTPCookie>> cookies() = 0;
    virtual void setCookie(const LOHTTPCookie& cookie) = 0;
    virtual std::optional<std::vector<LOHTTPCookie>> cookiesForURL(const URL& url) = 0;
    virtual void deleteCookies() = 0;
    virtual void deleteCookie(const LOHTTPCookie& cookie) = 0;
    // Adds a "Cookie" header for the request's URL.
    virtual void attachCookiesToRequest(URLRequest& request) = 0;
    // Stores the cookies the response sets.
    virtual void readCookiesFromResponse(const HTTPURLResponse& response) = 0;
    virtual void save() = 0;
};

// The application's CSRF token manager: sets the token header on a request.
class LOCSRFTokenManagerProtocol {
public:
    virtual ~LOCSRFTokenManagerProtocol() = default;
    virtual void setCSRFTokenForRequest(URLRequest& request) = 0;
};

class LOHTTPSessionManagerDelegate {
public:
    virtual ~LOHTTPSessionManagerDelegate() = default;
    virtual void httpSessionManagerWillUpdateCookiesFromResponse(LOHTTPSessionManager& manager,
                                                                 const HTTPURLResponse& response) = 0;
    virtual void httpSessionManagerDidUpdateCookiesFromResponse(LOHTTPSessionManager& manager,
                                                                const HTTPURLResponse& response) = 0;
};

class LOHTTPSessionManagerProtocol {
public:
    virtual ~LOHTTPSessionManagerProtocol() = default;
    virtual std::shared_ptr<HTTPClientTask> sessionTaskWithRequest(const LORequestPtr& request) = 0;
    virtual std::vector<std::shared_ptr<HTTPClientTask>> tasks() const = 0;
    virtual void cancelAllTasks() = 0;
    virtual const std::string& userAgent() const = 0;
    virtual std::shared_ptr<LOHTTPSessionManagerDelegate> delegate() const = 0;
    virtual void setDelegate(const std::shared_ptr<LOHTTPSessionManagerDelegate>& delegate) = 0;
};

// Parses the bodies of JSON outputs.
class JSONResponseSerializer {
public:
    std::set<std::string> acceptableContentTypes = {"application/json", "text/json", "text/javascript"};

    // The JSON document of a good answer into `out` (nothing for an empty body). False, with the
    // error filled, for a content type it does not accept or a body that is no JSON document.
    bool responseObject(const HTTPURLResponse* response, const std::vector<uint8_t>& body, ResponseObject& out,
                        NetworkError& error) const;
};

class LOHTTPSessionManager : public LOHTTPSessionManagerProtocol,
                             public std::enable_shared_from_this<LOHTTPSessionManager> {
public:
    // No cookie storage, no CSRF manager, no connection limit, the default time-out and the user
    // agent "LONetworking".
    static std::shared_ptr<LOHTTPSessionManager> init();
    static std::shared_ptr<LOHTTPSessionManager> initWithCookieStorage(
        std::shared_ptr<LOCookieStorageProtocol> cookieStorage,
        std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager, uint64_t maximumConnectionPerHost,
        double requestTimeoutInterval, const std::string& userAgent);
    ~LOHTTPSessionManager() override;

    const std::shared_ptr<LOCookieStorageProtocol>& cookieStorage() const { return cookieStorage_; }
    const std::shared_ptr<LOCSRFTokenManagerProtocol>& csrfTokenManager() const { return csrfTokenManager_; }
    uint64_t maxConnectionPerHost() const { return maxConnectionPerHost_; }
    double timeoutInterval() const { return timeoutInterval_; }
    const JSONResponseSerializer& jsonResponseSerializer() const { return jsonResponseSerializer_; }
    const std::string& userAgent() const override { return userAgent_; }
    std::shared_ptr<LOHTTPSessionManagerDelegate> delegate() const override;
    void setDelegate(const std::shared_ptr<LOHTTPSessionManagerDelegate>& delegate) override;
    std::shared_ptr<HTTPClientSession> sessionManager() const;
    void setSessionManager(std::shared_ptr<HTTPClientSession> session);

    // A new client session from the default configuration with this manager's settings.
    void recreateSessionManager();
    std::vector<std::shared_ptr<HTTPClientTask>> tasks() const override;
    // Cancels every task (their error blocks hear kURLErrorCancelled before this returns) and
    // starts a new client session for later requests.
    void cancelAllTasks() override;

    // Builds, but does not start, the task: a download for file outputs, a data task otherwise.
    // Nothing when the request cannot be built.
    std::shared_ptr<HTTPClientTask> sessionTaskWithRequest(const LORequestPtr& request) override;
    std::shared_ptr<HTTPClientTask> downloadTaskWithRequest(const LORequestPtr& request);
    std::shared_ptr<HTTPClientTask> dataTaskWithRequest(const LORequestPtr& request);
    // Nothing when the URL is missing or not http(s) with a host, the method code has no text,
    // the parameters are no object, a header would break its line, or the input refuses.
    std::optional<URLRequest> urlRequestWithRequest(const LORequest& request) const;
    static std::optional<std::string> stringFromMethod(uint64_t method);

private:
    LOHTTPSessionManager(std::shared_ptr<LOCookieStorageProtocol> cookieStorage,
                         std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager, uint64_t maximumConnectionPerHost,
                         double requestTimeoutInterval, std::string userAgent);
    static std::shared_ptr<LOHTTPSessionManager> Make(std::shared_ptr<LOCookieStorageProtocol> cookieStorage,
                                                      std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager,
                                                      uint64_t maximumConnectionPerHost, double requestTimeoutInterval,
                                                      std::string userAgent);

    // Delegate before, storage, delegate after.
    void updateCookiesFromResponse(const HTTPURLResponse& response);
    std::optional<URLRequest> followRedirect(const HTTPURLResponse& response, URLRequest proposed);

    std::string userAgent_;
    std::shared_ptr<LOCookieStorageProtocol> cookieStorage_;
    std::shared_ptr<LOCSRFTokenManagerProtocol> csrfTokenManager_;
    uint64_t maxConnectionPerHost_ = 0;
    double timeoutInterval_ = 0;
    JSONResponseSerializer jsonResponseSerializer_;

    mutable std::mutex mutex_;
    std::weak_ptr<LOHTTPSessionManagerDelegate> delegate_;
    std::shared_ptr<HTTPClientSession> sessionManager_;
};

}  // namespace lorimo::networking
