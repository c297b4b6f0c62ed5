#pragma once
// The HTTP client under the networking framework: libcurl's multi interface driven by one worker
// thread per session. A task is made suspended, runs once resumed and completes exactly once, on
// the worker thread: with its answer, with an error, or cancelled (kURLErrorCancelled).
//
// Redirects are followed here hop by hop, so every hop gets the cookies of its own URL and the
// redirect hook sees every redirect response before the next request goes out. Credentials
// (Authorization, Cookie) never follow a redirect to another origin or down to plain http off
// this machine. An answer whose status lies outside 200-299 completes with an error that still
// carries the response and its body; a download writes its file only for such a good answer, at
// the destination once the body is complete.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/linux/http/CookieStore.h"
#include "frameworks/networking/HTTPMessages.h"

namespace lorimo::networking {

enum class TLSProtocolVersion { TLSv1_0, TLSv1_2, TLSv1_3 };

struct HTTPClientConfiguration {
    // 0: no limit.
    uint64_t HTTPMaximumConnectionsPerHost = 6;
    // Seconds a request may wait for a connection or go without receiving or sending a byte.
    double timeoutIntervalForRequest = 60;
    TLSProtocolVersion TLSMinimumSupportedProtocolVersion = TLSProtocolVersion::TLSv1_2;
    // The client's own cookie handling: cookies of every answer go into this store, and requests
    // that handle cookies carry the store's cookies for their URL. None without a store.
    std::shared_ptr<platform::CookieStore> HTTPCookieStorage;
    bool HTTPShouldSetCookies = true;
    // A PEM file of the certificates to trust instead of the system's; empty for the system's.
    std::string trustedCertificatesFile;
    int maximumRedirects = 16;
    // The most bytes an answer's body may hold in memory; a larger one fails the task. A download
    // streams to its file and is not bounded by it.
    uint64_t maximumBodyBytes = uint64_t(256) << 20;

    // The process's shared cookie store, 6 connections per host, 60 s, TLS 1.2 at least, and the
    // trusted certificates set with SetDefaultTrustedCertificatesFile.
    static HTTPClientConfiguration defaultSessionConfiguration();
    // Trusts only the certificates of this PEM file in sessions made from the default
    // configuration from now on; empty returns to the system's. For tests against a server with a
    // certificate of their own.
    static void SetDefaultTrustedCertificatesFile(const std::string& path);
};

using ProgressBlock = std::function<void(const Progress& progress)>;
// The response is null when no answer arrived; error is null on success.
using DataTaskCompletion = std::function<void(const std::shared_ptr<const HTTPURLResponse>& response,
                                              std::vector<uint8_t>& body, const NetworkError* error)>;
using DownloadTaskCompletion = std::function<void(const std::shared_ptr<const HTTPURLResponse>& response,
                                                  const std::string& filePath, const NetworkError* error)>;

class HTTPClientTask;
// Called on the worker thread for every redirect response, with the request the client would
// send next; answers the request to send, or nothing to end the task with the redirect response
// as its answer.
using RedirectHook = std::function<std::optional<URLRequest>(const HTTPClientTask& task,
                                                             const HTTPURLResponse& response,
                                                             URLRequest proposed)>;

class HTTPClientTask {
public:
    enum class State { suspended, running, canceling, completed };
    enum class Kind { data, download };

    uint64_t taskIdentifier() const { return id_; }
    Kind kind() const { return kind_; }
    State state() const { return state_.load(); }
    const URLRequest& originalRequest() const { return original_; }

    std::string taskDescription() const;
    void setTaskDescription(const std::string& description);
    // Kept for the caller; the client runs every task alike.
    float priority() const { return priority_.load(); }
    void setPriority(float priority) { priority_.store(priority); }

    // Starts a suspended task; does nothing otherwise.
    void resume();
    // Ends a task that has not completed; its completion reports kURLErrorCancelled.
    void cancel();

    struct Transfer;

private:
    friend class HTTPClientSession;
    struct Core;

    HTTPClientTask(uint64_t id, Kind kind, URLRequest request);

    const uint64_t id_;
    const Kind kind_;
    const URLRequest original_;
    std::atomic<State> state_{State::suspended};
    std::atomic<float> priority_{0.5f};
    mutable std::mutex descriptionMutex_;
    std::string description_;

    // Worker-thread state once resumed.
    std::weak_ptr<Core> core_;
    ProgressBlock uploadProgress_;
    ProgressBlock downloadProgress_;
    DataTaskCompletion dataCompletion_;
    DownloadTaskCompletion downloadCompletion_;
    std::string destination_;
    std::unique_ptr<Transfer> transfer_;
};

class HTTPClientSession {
public:
    static std::shared_ptr<HTTPClientSession> create(const HTTPClientConfiguration& configuration);
    // Cancels what still runs (each completion reports the cancellation) and stops the worker.
    ~HTTPClientSession();
    HTTPClientSession(const HTTPClientSession&) = delete;
    HTTPClientSession& operator=(const HTTPClientSession&) = delete;

    const HTTPClientConfiguration& configuration() const { return configuration_; }

    // A suspended task; resume starts it.
    std::shared_ptr<HTTPClientTask> dataTask(URLRequest request, ProgressBlock uploadProgress,
                                             ProgressBlock downloadProgress, DataTaskCompletion completion);
    // Streams a good answer's body to destinationPath (replacing what is there) and completes with
    // that path.
    std::shared_ptr<HTTPClientTask> downloadTask(URLRequest request, ProgressBlock downloadProgress,
                                                 std::string destinationPath, DownloadTaskCompletion completion);

    // Tasks made on this session that have not completed yet, oldest first.
    std::vector<std::shared_ptr<HTTPClientTask>> tasks() const;
    // Cancels every task; tasks made or resumed afterwards complete cancelled at once.
    void invalidateAndCancel();
    // Set before the first task.
    void setRedirectHook(RedirectHook hook);

private:
    explicit HTTPClientSession(const HTTPClientConfiguration& configuration);

    HTTPClientConfiguration configuration_;
    std::shared_ptr<HTTPClientTask::Core> core_;
};

}  // namespace lorimo::networking
