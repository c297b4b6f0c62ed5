#pragma once
// A scripted file server on 127.0.0.1 and a fixture that runs the engine's HTTP service over the
// curl backend, with the scheduler and the job completions pumped by the test.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo::viewer::test {

// GET /f/<name>: the scripted answer for that name (status list consumed one per request, the
// last one repeating; the body is "body of <name>" unless set). Answers of held names wait for
// Release. Every request path is recorded in arrival order.
class FileServer {
public:
    FileServer() {
        server_.Get(R"(/f/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex_);
            paths_.push_back(name);
            cv_.wait_for(lock, std::chrono::seconds(10), [&] { return held_.count(name) == 0; });
            std::vector<int>& statuses = statuses_[name];
            int status = 200;
            if (!statuses.empty()) {
                status = statuses.front();
                if (statuses.size() > 1) statuses.erase(statuses.begin());
            }
            res.status = status;
            const auto body = bodies_.find(name);
            res.set_content(body != bodies_.end() ? body->second : "body of " + name, "application/octet-stream");
        });
        // POST /svc/...: the scripted service answer; the request body and headers are recorded.
        server_.Post(R"(/svc/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            posts_.push_back(Post{req.path, req.body, req.get_header_value("Content-Type"),
                                  req.get_header_value("X-csrftoken"), req.get_header_value("Cookie")});
            res.status = serviceStatus_;
            res.set_content(serviceAnswer_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FileServer() {
        ReleaseAll();
        server_.stop();
        thread_.join();
    }
    struct Post {
        std::string path, body, contentType, csrfToken, cookie;
    };
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/svc/"; }
    void Answer(std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        serviceAnswer_ = std::move(body);
        serviceStatus_ = status;
    }
    std::vector<Post> Posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/f/" + name; }
    void Script(const std::string& name, std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        statuses_[name] = std::move(statuses);
    }
    void Body(const std::string& name, std::string body) {
        std::lock_guard lock(mutex_);
        bodies_[name] = std::move(body);
    }
    void Hold(const std::string& name) {
        std::lock_guard lock(mutex_);
        held_[name] = true;
    }
    void ReleaseAll() {
        std::lock_guard lock(mutex_);
        held_.clear();
        cv_.notify_all();
    }
    std::vector<std::string> Paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    size_t Count(const std::string& name) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const std::string& p : paths_) n += p == name;
        return n;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::string, std::vector<int>> statuses_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, bool> held_;
    std::vector<std::string> paths_;
    std::vector<Post> posts_;
    std::string serviceAnswer_ = "[]";
    int serviceStatus_ = 200;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineScheduler(&scheduler);
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        backend = CreateCurlHTTPServiceBackend();
        backend->Init();
        SetHTTPServiceBackend(backend.get());
        SetHTTPService(&service);
    }
    void TearDown() override {
        files.ReleaseAll();
        service.CancelAllRequests();
        SetHTTPService(nullptr);
        UnsetHTTPServiceBackend();
        backend->Shutdown();
        backend.reset();
        GetJobSystem()->Stop();
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }
    void Turn() {
        GetJobSystem()->Update();
        scheduler.RunPendingOperations();
    }
    // Runs the main thread's share until done holds (false after 15 s).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // For things that must not happen.
    void PumpFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            Turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FileServer files;
    EngineScheduler scheduler;
    std::unique_ptr<CurlHTTPServiceBackend> backend;
    HTTPService service;
};

}  // namespace lorimo::viewer::test
