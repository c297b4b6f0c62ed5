#pragma once
// An HTTP backend for tests: answers on its own thread with what the responder returns. While
// held, it answers nothing, so tests can act before or after an answer arrives.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/runtime/HTTPService.h"
#include "foundation/FileSystem.h"

namespace lorimo::test {

class TestHTTPBackend final : public IInternalHTTPServiceBackend {
public:
    using Responder = std::function<HTTPResponse(const HTTPRequest&)>;
    explicit TestHTTPBackend(Responder responder) : responder_(std::move(responder)) {}
    ~TestHTTPBackend() override { Shutdown(); }

    void Init() override {
        std::lock_guard<std::mutex> g(m_);
        if (thread_.joinable()) return;
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
    }
    void Shutdown() override {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
            tasks_.clear();
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    uint32_t SendRequest(const HTTPRequest& request, HTTPCompletion completion) override {
        if (answerInline_) {
            // The answer arrives before the call returns, as a fast network may make it.
            uint32_t id;
            {
                std::lock_guard<std::mutex> g(m_);
                id = nextId_++;
                ++answered_;
            }
            completion(id, responder_(request));
            return id;
        }
        return Add(request, Path(PathLocation::DEFAULT), std::move(completion));
    }
    void SetAnswerInline(bool inlineAnswers) { answerInline_ = inlineAnswers; }
    uint32_t DownloadFile(const HTTPRequest& request, const Path& file, HTTPCompletion completion) override {
        return Add(request, file, std::move(completion));
    }
    void CancelRequest(uint32_t id) override {
        std::lock_guard<std::mutex> g(m_);
        cancelled_.push_back(id);
        for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
            if (it->id == id) {
                tasks_.erase(it);
                break;
            }
        }
    }
    void SetCookie(const HTTPCookie& cookie) override {
        std::lock_guard<std::mutex> g(m_);
        cookies_.push_back(cookie);
    }

    void Hold(bool hold) {
        {
            std::lock_guard<std::mutex> g(m_);
            held_ = hold;
        }
        cv_.notify_all();
    }
    std::vector<uint32_t> Cancelled() {
        std::lock_guard<std::mutex> g(m_);
        return cancelled_;
    }
    std::vector<Path> Files() {
        std::lock_guard<std::mutex> g(m_);
        return files_;
    }
    std::vector<HTTPCookie> Cookies() {
        std::lock_guard<std::mutex> g(m_);
        return cookies_;
    }
    int Answered() {
        std::lock_guard<std::mutex> g(m_);
        return answered_;
    }

private:
    struct Task {
        uint32_t id;
        HTTPRequest request;
        Path file;
        HTTPCompletion completion;
    };

    uint32_t Add(const HTTPRequest& request, const Path& file, HTTPCompletion completion) {
        uint32_t id;
        {
            std::lock_guard<std::mutex> g(m_);
            id = nextId_++;
            tasks_.push_back(Task{id, request, file, std::move(completion)});
            if (!file.IsEmpty()) files_.push_back(file);
        }
        cv_.notify_all();
        return id;
    }

    void Loop() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || (!held_ && !tasks_.empty()); });
            if (stop_) return;
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            HTTPResponse response = responder_(task.request);
            if (!task.file.IsEmpty()) {
                // Like a real backend: the body goes into the file, whatever the code.
                GetFileSystem().WriteFile(task.file, response.body.data(), response.body.size());
                response.body.clear();
            }
            // The completion is called outside the backend's lock.
            task.completion(task.id, std::move(response));
            lock.lock();
            ++answered_;
        }
    }

    Responder responder_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    std::vector<uint32_t> cancelled_;
    std::vector<Path> files_;
    std::vector<HTTPCookie> cookies_;
    std::thread thread_;
    uint32_t nextId_ = 1;
    bool stop_ = false;
    bool held_ = false;
    bool answerInline_ = false;
    int answered_ = 0;
};

}  // namespace lorimo::test
