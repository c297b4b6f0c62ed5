#pragma once
// What the download tests share: a real HTTP server on 127.0.0.1 whose answers each test scripts
// per path, and an engine slice (scheduler on a clock the test moves, job system, the HTTP service
// over the curl backend).
//
//   /f/<name>  answers with the next entry of the name's script: a status (200 answers
//              "body of <name>"), kDrop (the connection closes in the middle of the body) or
//              kHold (waits until Release, then 200). An empty script answers 200.

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/Path.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::test {

inline constexpr int kDrop = -1;
inline constexpr int kHold = -2;

class ScriptedServer {
public:
    ScriptedServer() {
        server_.Get(R"(/f/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            int step = 200;
            {
                std::lock_guard lock(mutex_);
                ++counts_[name];
                std::deque<int>& script = scripts_[name];
                if (!script.empty()) {
                    step = script.front();
                    script.pop_front();
                }
            }
            if (step == kHold) {
                std::unique_lock lock(mutex_);
                cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
                step = 200;
            }
            if (step == kDrop) {
                res.set_content_provider(1000, "application/octet-stream",
                                         [](size_t, size_t, httplib::DataSink& sink) {
                                             sink.write("abc", 3);
                                             return false;  // closes the connection mid-body
                                         });
                return;
            }
            res.status = step;
            res.set_content("body of " + name, "application/octet-stream");
        });
        // One request a connection: an idle kept-alive connection would hold one of the server's
        // few threads for seconds while many downloads wait.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    void Script(const std::string& name, std::deque<int> steps) {
        std::lock_guard lock(mutex_);
        scripts_[name] = std::move(steps);
    }
    int Count(const std::string& name) {
        std::lock_guard lock(mutex_);
        return counts_[name];
    }
    int Total() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& entry : counts_) n += entry.second;
        return n;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    std::string URL(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/f/" + name; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::map<std::string, std::deque<int>> scripts_;
    std::map<std::string, int> counts_;
};

inline double g_testNowMs = 0;
inline double TestNow() { return g_testNowMs; }

class EngineSliceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_testNowMs = 1000;
        scheduler = std::make_unique<EngineScheduler>(std::array<double, 3>{0, 0, 0}, &TestNow);
        SetEngineScheduler(scheduler.get());
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(scheduler.get(), settings));
        backend = CreateCurlHTTPServiceBackend();
        backend->Init();
        SetHTTPServiceBackend(backend.get());
        SetHTTPService(&service);
    }
    void TearDown() override {
        server.Release();
        service.CancelAllRequests();
        SetHTTPService(nullptr);
        UnsetHTTPServiceBackend();
        backend->Shutdown();
        backend.reset();
        GetJobSystem()->Stop();
        scheduler->Reset();
        SetEngineScheduler(nullptr);
    }

    // Runs whatever is due on the test's clock, which stands still.
    void RunDue() {
        GetJobSystem()->Update();
        while (scheduler->RunOperations(0).count > 0) {
        }
    }
    // Runs the main thread's share until `done` holds (real time passes; the test clock does not).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            RunDue();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Path P(const std::string& name) const { return Path(PathLocation::NONE, dir / name); }

    TempDir dir;
    ScriptedServer server;
    std::unique_ptr<EngineScheduler> scheduler;
    std::unique_ptr<CurlHTTPServiceBackend> backend;
    HTTPService service;
};

}  // namespace lorimo::test
