#pragma once
// A real media-asset service stand-in on 127.0.0.1 and a fixture that runs the engine's HTTP
// service over the curl backend, with the main thread's share pumped by the test.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/JobSystem.h"

namespace lorimo::mam::test {

// Answers POST /api/v2/media/ with the status and body set last; can hold answers back.
class MasTestServer {
public:
    MasTestServer() {
        server_.Post("/api/v2/media/", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            bodies_.push_back(req.body);
            contentTypes_.push_back(req.get_header_value("Content-Type"));
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return !hold_; });
            res.status = status_;
            res.set_content(answer_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~MasTestServer() {
        Hold(false);
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Answer(const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        answer_ = body;
        status_ = status;
    }
    void Hold(bool hold) {
        std::lock_guard lock(mutex_);
        hold_ = hold;
        cv_.notify_all();
    }
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::vector<std::string> ContentTypes() {
        std::lock_guard lock(mutex_);
        return contentTypes_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string answer_ = "{}";
    int status_ = 200;
    bool hold_ = false;
    std::vector<std::string> bodies_;
    std::vector<std::string> contentTypes_;
};

class HTTPFixture : public ::testing::Test {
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
        server.Hold(false);
        service.CancelAllRequests();
        SetHTTPService(nullptr);
        UnsetHTTPServiceBackend();
        backend->Shutdown();
        backend.reset();
        GetJobSystem()->Stop();
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }
    // Runs the main thread's share until done holds (false after 15 s).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs the main thread's share for a while, for things that must not happen.
    void PumpFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    MasTestServer server;
    EngineScheduler scheduler;
    std::unique_ptr<CurlHTTPServiceBackend> backend;
    HTTPService service;
};

}  // namespace lorimo::mam::test
