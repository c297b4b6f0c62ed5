#pragma once
// What the tests of the networking framework and of its service clients share: a real HTTP server
// on 127.0.0.1 (plain, or TLS with a certificate signed by a certificate authority made at test
// time), a cookie storage over the platform's cookie store, a CSRF token manager, and a way to
// wait for a request's outcome. Link lorimo_networking_testing to use it.
//
//   /json          200 application/json {"a":1}         /text-json  200 text/plain {"b":[1,2]}
//   /not-json      200 text/plain "not json"             /html       200 text/html "<p>hi</p>"
//   /invalid-utf8  200 text/plain bytes ff fe 41         /bytes      200 octet-stream 00 01 02
//   /status?code=N that status with the body "status N"
//   /echo          any method: a JSON object of what arrived (method, path, query, body and the
//                  headers cookie, user-agent, x-csrftoken, referer, authorization, content-type)
//   /set-cookie?c=<Set-Cookie value>   200 with that header
//   /redirect?status=<code>&to=<url>[&c=<Set-Cookie value>]   that redirect, setting that cookie
//   /slow          waits until ReleaseSlow (or 10 s), then 200 "late"
//   /download      200 with a 100000-byte body
// A test adds routes of its own through the constructor's addRoutes.

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/testing/TempDir.h"
#include "frameworks/networking/LOHTTPSessionManager.h"
#include "frameworks/networking/NetworkAvailability.h"

namespace lorimo::networking::test {

inline std::string DownloadBody() {
    std::string body(100000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
    return body;
}

class TestServer {
public:
    // Plain http, or https with the given certificate and key files; `prepareTLS` may change the
    // TLS settings before the server listens.
    explicit TestServer(const std::string& certificateFile = {}, const std::string& keyFile = {},
                        const std::function<void(SSL_CTX*)>& prepareTLS = {},
                        const std::function<void(httplib::Server&)>& addRoutes = {}) {
        if (certificateFile.empty()) {
            server_ = std::make_unique<httplib::Server>();
        } else {
            auto tls = std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str());
            if (prepareTLS) prepareTLS(tls->ssl_context());
            server_ = std::move(tls);
        }
        httplib::Server& s = *server_;
        s.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"a":1})", "application/json");
        });
        s.Get("/text-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"b":[1,2]})", "text/plain");
        });
        s.Get("/not-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not json", "text/plain");
        });
        s.Get("/html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>hi</p>", "text/html");
        });
        s.Get("/invalid-utf8", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\xff\xfe\x41", 3), "text/plain");
        });
        s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x00\x01\x02", 3), "application/octet-stream");
        });
        s.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.get_param_value("code"));
            res.set_content("status " + req.get_param_value("code"), "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            Json::Value out;
            out["method"] = req.method;
            out["path"] = req.path;
            std::string query;
            for (const auto& [name, value] : req.params) query += (query.empty() ? "" : "&") + name + "=" + value;
            out["query"] = query;
            out["body"] = req.body;
            for (const char* name : {"cookie", "user-agent", "x-csrftoken", "referer", "authorization", "content-type"})
                out[name] = req.get_header_value(name);
            res.set_content(out.toStyledString(), "application/json");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Delete("/echo", echo);
        s.Patch("/echo", echo);
        s.Options("/echo", echo);
        s.Get("/set-cookie", [](const httplib::Request& req, httplib::Response& res) {
            for (size_t i = 0; i < req.get_param_value_count("c"); ++i)
                res.set_header("Set-Cookie", req.get_param_value("c", i));
            res.set_content("set", "text/plain");
        });
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            if (req.has_param("c")) res.set_header("Set-Cookie", req.get_param_value("c"));
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("status")));
        };
        s.Get("/redirect", redirect);
        s.Post("/redirect", redirect);
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            WaitForRelease();
            res.set_content("late", "text/plain");
        });
        s.Get("/download", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(DownloadBody(), "application/octet-stream");
        });
        if (addRoutes) addRoutes(s);
        port_ = s.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestServer() {
        ReleaseSlow();
        server_->stop();
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Origin(const std::string& host = "127.0.0.1") const {
        return std::string(secure_() ? "https://" : "http://") + host + ":" + std::to_string(port_);
    }
    std::string URL(const std::string& path, const std::string& host = "127.0.0.1") const { return Origin(host) + path; }

    void ReleaseSlow() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    bool secure_() const { return dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr; }
    void WaitForRelease() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl tool; trusted by sessions made while the object lives.
class TestCertificates {
public:
    TestCertificates() {
        const std::string d = dir_.path();
        const std::string openssl = LORIMO_OPENSSL_PROGRAM;
        const std::string quiet = " >/dev/null 2>&1";
        lorimo::test::TempDir::Write(d + "/server.ext",
                                     "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
        const std::string commands[] = {
            openssl + " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2" +
                " -subj /CN=Lorimo-Test-CA -addext basicConstraints=critical,CA:TRUE" +
                " -addext keyUsage=critical,keyCertSign,cRLSign -keyout " + d + "/ca.key -out " + d + "/ca.pem",
            openssl + " req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout " +
                d + "/server.key -out " + d + "/server.csr",
            openssl + " x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key" +
                " -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem",
        };
        for (const std::string& command : commands) {
            if (std::system((command + quiet).c_str()) != 0) {
                ADD_FAILURE() << "openssl failed: " << command;
                return;
            }
        }
        HTTPClientConfiguration::SetDefaultTrustedCertificatesFile(CA());
    }
    ~TestCertificates() { HTTPClientConfiguration::SetDefaultTrustedCertificatesFile({}); }

    std::string CA() const { return dir_ / "ca.pem"; }
    std::string Certificate() const { return dir_ / "server.pem"; }
    std::string Key() const { return dir_ / "server.key"; }

private:
    lorimo::test::TempDir dir_;
};

// The application's cookie storage, over the platform's cookie store, counting what it is asked.
class TestCookieStorage final : public LOCookieStorageProtocol {
public:
    platform::CookieStore store;
    std::atomic<int> attachCalls{0};
    std::atomic<int> readCalls{0};

    static int64_t Now() { return static_cast<int64_t>(GetTimeMs() / 1000.0); }

    std::optional<std::vector<LOHTTPCookie>> cookies() override { return store.GetAll(Now()); }
    void setCookie(const LOHTTPCookie& cookie) override { store.Add(cookie); }
    std::optional<std::vector<LOHTTPCookie>> cookiesForURL(const networking::URL& url) override {
        return store.GetCookies(url.cookieURL(), Now());
    }
    void deleteCookies() override { store.Clear(); }
    void deleteCookie(const LOHTTPCookie& cookie) override { store.Remove(cookie); }
    void attachCookiesToRequest(URLRequest& request) override {
        ++attachCalls;
        const std::string header = store.GetCookieHeader(request.url.cookieURL(), Now());
        if (!header.empty()) request.setValueForHTTPHeaderField(header, "Cookie");
    }
    void readCookiesFromResponse(const HTTPURLResponse& response) override {
        ++readCalls;
        for (const std::string& header : response.headers.values("Set-Cookie"))
            store.SetFromHeader(header, response.url.cookieURL(), Now());
    }
    void save() override {}

    std::string Header(const std::string& url) {
        return store.GetCookieHeader(networking::URL::URLWithString(url)->cookieURL(), Now());
    }
};

class TestCSRFTokenManager final : public LOCSRFTokenManagerProtocol {
public:
    void setCSRFTokenForRequest(URLRequest& request) override {
        request.setValueForHTTPHeaderField("csrf-secret", kLOCSRFTokenHeaderField);
    }
};

// The outcome of one request, set by its blocks.
struct Outcome {
    bool succeeded = false;
    std::shared_ptr<const HTTPURLResponse> response;
    ResponseObject result;
    NetworkError error;
};

// Installs blocks on the request that fulfil the returned future once.
inline std::future<Outcome> Expect(LORequest& request) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto done = std::make_shared<std::once_flag>();
    request.setOnSuccess([promise, done](const std::shared_ptr<const HTTPURLResponse>& response,
                                         const ResponseObject& result) {
        std::call_once(*done, [&] { promise->set_value(Outcome{true, response, result, {}}); });
    });
    request.setOnError([promise, done](const std::shared_ptr<const HTTPURLResponse>& response,
                                       const NetworkError& error) {
        std::call_once(*done, [&] { promise->set_value(Outcome{false, response, {}, error}); });
    });
    return promise->get_future();
}

inline Outcome Await(std::future<Outcome>& future) {
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the request did not complete";
        return {};
    }
    return future.get();
}

inline Json::Value ParseEcho(const Outcome& outcome) {
    if (const Json::Value* json = std::get_if<Json::Value>(&outcome.result)) return *json;
    if (const std::string* text = std::get_if<std::string>(&outcome.result)) {
        Json::Value value;
        Json::Reader().parse(*text, value);
        return value;
    }
    return {};
}

// A request to the test server with a JSON answer; the scheme stays as the server speaks it.
inline LORequestPtr ServerRequest(const TestServer& server, const std::string& path,
                                  uint64_t format = LOResponseOutput::json) {
    auto request = LORequest::init();
    request->baseURL = networking::URL::URLWithString(server.Origin());
    request->endpoint = path;
    request->sslPolicy = LORequest::unchanged;
    request->output = LOResponseOutput::outputToMemoryWithFormat(format);
    return request;
}

// Makes the no-network probe answer as told for the life of the object.
class NetworkAvailabilityScope {
public:
    explicit NetworkAvailabilityScope(bool available) {
        SetNetworkAvailabilityProbe(std::make_shared<Fixed>(available));
    }
    ~NetworkAvailabilityScope() { SetNetworkAvailabilityProbe(nullptr); }

private:
    struct Fixed final : NetworkAvailabilityProbe {
        explicit Fixed(bool available) : available(available) {}
        bool isNetworkAvailable() override { return available; }
        bool available;
    };
};

// Points the service base URL at a test server for the life of the object.
class ServiceBaseScope {
public:
    explicit ServiceBaseScope(const std::string& url) : previous_(kLOServiceBaseURL()) { SetServiceBaseURL(url); }
    ~ServiceBaseScope() { SetServiceBaseURL(previous_); }

private:
    std::string previous_;
};

}  // namespace lorimo::networking::test
