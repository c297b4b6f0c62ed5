#pragma once
// A real HTTP server on 127.0.0.1 (an ephemeral port) for the backend's tests.
//
//   /ok        200 "hello"            /missing  404 "no such page"      /busy  503 "busy"
//   /echo      GET or POST: "<method> <body>|<X-Probe>|<X-Injected>"
//   /cookies   the Cookie header and the Authorization header received, "<cookie>|<auth>"
//   /set-cookie?c=<Set-Cookie value>  200 with that Set-Cookie header
//   /redirect?status=<code>&to=<url>  that redirect status to the url
//   /loop      302 to itself
//   /big       a 3 MiB body of a repeating pattern
//   /nested    a 200 JSON answer of arrays nested 100000 deep
//   /slow      waits until ReleaseSlow (or 10 s), then 200 "late"
//   /trickle   headers and a few bytes of a longer body, then silence until ReleaseSlow

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace lorimo::test {

class TestHTTPServer {
public:
    TestHTTPServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server_.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("busy", "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.body + "|" + req.get_header_value("X-Probe") + "|" +
                                req.get_header_value("X-Injected"),
                            "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Get(R"(/cookies.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie") + "|" + req.get_header_value("Authorization"),
                            "text/plain");
        });
        server_.Get("/set-cookie", [](const httplib::Request& req, httplib::Response& res) {
            for (size_t i = 0; i < req.get_param_value_count("c"); ++i)
                res.set_header("Set-Cookie", req.get_param_value("c", i));
            res.set_content("set", "text/plain");
        });
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("status")));
        };
        server_.Get("/redirect", redirect);
        server_.Post("/redirect", redirect);
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BigBody(), "application/octet-stream");
        });
        server_.Get("/nested", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, '[') + std::string(100000, ']'), "application/json");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            WaitForRelease();
            res.set_content("late", "text/plain");
        });
        server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             sink.write("abc", 3);
                                             return true;
                                         }
                                         WaitForRelease();
                                         return false;
                                     });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be missed and leave the thread in accept.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestHTTPServer() {
        ReleaseSlow();
        server_.stop();
        thread_.join();
    }

    int Port() const { return port_; }
    std::string URL(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port_) + path;
    }

    void ReleaseSlow() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    // How many held answers (/slow, /trickle) have gone on, released or after their 10 s. A client
    // that finished while this is 0 did not wait for the server.
    int HoldsEnded() {
        std::lock_guard lock(mutex_);
        return holdsEnded_;
    }

    static std::string BigBody() {
        std::string body(3 * 1024 * 1024, '\0');
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
        return body;
    }

    // A port on 127.0.0.1 that nothing listens on.
    static int UnusedPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return ntohs(addr.sin_port);
    }

private:
    void WaitForRelease() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        ++holdsEnded_;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    int holdsEnded_ = 0;
};

}  // namespace lorimo::test
