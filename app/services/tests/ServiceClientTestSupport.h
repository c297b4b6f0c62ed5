#pragma once
// A TLS loopback server that records what the service clients send and answers as a test says,
// and a network session to it.

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/services/ServiceError.h"
#include "app/services/tests/TestApp.h"
#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::services::test {

struct ReceivedRequest {
    std::string method, target, path, body;
    std::map<std::string, std::string> headers;  // lower-case names
    bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
};

struct Answer {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
};

class ServiceServer {
public:
    ServiceServer()
        : server_(certificates_.Certificate(), certificates_.Key(), {}, [this](httplib::Server& s) {
              auto handler = [this](const httplib::Request& req, httplib::Response& res) {
                  ReceivedRequest received{req.method, req.target, req.path, req.body, {}};
                  for (const auto& [name, value] : req.headers) {
                      std::string lower = name;
                      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                      received.headers[lower] = value;
                  }
                  Answer answer;
                  {
                      std::unique_lock lock(mutex_);
                      received_.push_back(received);
                      const auto found = answers_.find(req.path);
                      if (found != answers_.end()) answer = found->second;
                      if (held_.count(req.path))
                          released_.wait_for(lock, std::chrono::seconds(20), [this] { return !holding_; });
                  }
                  res.status = answer.status;
                  res.set_content(answer.body, answer.contentType);
              };
              s.Get("/api/.*|/doc/.*", handler);
              s.Post("/api/.*", handler);
              s.Patch("/api/.*", handler);
          }),
          baseScope_(server_.Origin()) {
        App();
        session_ = networking::LONetworkSession::initWithHTTPSessionManager(
            networking::LOHTTPSessionManager::initWithCookieStorage(
                cookies_, std::make_shared<networking::test::TestCSRFTokenManager>(), 4, 10, "LorimoTest/1.0"),
            cookies_);
        host_ = ServiceHost::init(server_.Origin());
    }

    ~ServiceServer() { release(); }

    // Requests to the path get their answer only after release (or 20 s).
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_.insert(path);
        holding_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        released_.notify_all();
    }

    void answer(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::vector<ReceivedRequest> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    int port() const { return server_.Port(); }
    const std::shared_ptr<networking::LONetworkSession>& session() const { return session_; }
    const std::shared_ptr<ServiceHost>& host() const { return host_; }

private:
    networking::test::TestCertificates certificates_;
    networking::test::TestServer server_;
    networking::test::ServiceBaseScope baseScope_;
    std::shared_ptr<networking::test::TestCookieStorage> cookies_ =
        std::make_shared<networking::test::TestCookieStorage>();
    std::shared_ptr<networking::LONetworkSession> session_;
    std::shared_ptr<ServiceHost> host_;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<ReceivedRequest> received_;
    std::set<std::string> held_;
    bool holding_ = false;
    std::condition_variable released_;
};

// A session that takes no request.
class RefusingSession final : public networking::LONetworkSessionProtocol {
public:
    int offered = 0;
    bool enqueueRequest(const networking::LORequestPtr&, networking::NetworkError* error) override {
        ++offered;
        if (error) error->code = networking::kLOServiceErrorCannotBuildRequest;
        return false;
    }
    void cancelAllRequests() override {}
    void cancelAllRequestsWithTag(const std::string&) override {}
    std::vector<networking::LOHTTPCookie> httpCookies() const override { return {}; }
    void removeSessionCookies() override {}
};

// Passes requests on to a real session, keeping each one as the client built it.
class RecordingSession final : public networking::LONetworkSessionProtocol {
public:
    explicit RecordingSession(std::shared_ptr<networking::LONetworkSessionProtocol> session)
        : session_(std::move(session)) {}
    std::vector<networking::LORequestPtr> requests;
    bool enqueueRequest(const networking::LORequestPtr& request, networking::NetworkError* error) override {
        requests.push_back(request);
        return session_->enqueueRequest(request, error);
    }
    void cancelAllRequests() override { session_->cancelAllRequests(); }
    void cancelAllRequestsWithTag(const std::string& tag) override { session_->cancelAllRequestsWithTag(tag); }
    std::vector<networking::LOHTTPCookie> httpCookies() const override { return session_->httpCookies(); }
    void removeSessionCookies() override { session_->removeSessionCookies(); }

private:
    std::shared_ptr<networking::LONetworkSessionProtocol> session_;
};

// Waits on the main thread's event loop for a completion's outcome.
template <class T>
struct Awaited {
    std::optional<T> value;
    bool wait() { return ProcessEventsUntil([this] { return value.has_value(); }); }
    auto completion() {
        return [this](T outcome) { value = std::move(outcome); };
    }
};

}  // namespace lorimo::services::test
