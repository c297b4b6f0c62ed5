#pragma once
// HTTP work as tasks, so that it can be chained, grouped, kept in a tasks container and cancelled
// like any other asynchronous step: HTTPTask sends one request or downloads once; HTTPDownloadTask
// downloads a file and tries again after server errors (and answers that never came), up to ten
// attempts, waiting 1, 2, 4, ... 256 seconds on the scheduler's monotonic clock between them.
// Both deliver the final HTTPResponse; the caller judges its status. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/application/tasks/Task.h"
#include "engine/runtime/Operation.h"
#include "foundation/HTTPRequest.h"
#include "foundation/Path.h"

namespace lorimo::nimbo::internal {

// Attempts of an HTTPDownloadTask after the first, and the wait before the first retry.
inline constexpr int32_t kHTTPDownloadRetries = 9;
inline constexpr double kHTTPDownloadFirstRetryDelayMs = 1000.0;

class HTTPTask final : public async::Task<HTTPResponse> {
public:
    // Sends the request now.
    explicit HTTPTask(const HTTPRequest& request);
    // Downloads the answer's body to the destination now.
    HTTPTask(const HTTPRequest& request, const Path& destination);
    ~HTTPTask() override;

protected:
    void OnCancel() override;

private:
    void Start(uint32_t id);
    void OnResponse(HTTPResponse response);

    uint32_t requestId_ = 0;
    OperationHandle refusal_;
};

class HTTPDownloadTask final : public async::Task<HTTPResponse> {
public:
    HTTPDownloadTask(const HTTPRequest& request, const Path& destination);
    ~HTTPDownloadTask() override;

    int32_t GetRetriesLeft() const { return retriesLeft_; }

protected:
    void OnCancel() override;

private:
    void StartDownload();
    void OnResponse(HTTPResponse response);

    HTTPRequest request_;
    Path destination_;
    uint32_t requestId_ = 0;
    OperationHandle retryOperation_;
    OperationHandle refusal_;
    int32_t retriesLeft_ = kHTTPDownloadRetries;
    double retryDelay_ = kHTTPDownloadFirstRetryDelayMs;
};

// A GET of the URL without headers, downloaded once to the destination.
std::unique_ptr<HTTPTask> MakeHTTPTask(const std::string& url, const Path& destination);
// A GET of the URL without headers, downloaded to the destination with retries.
std::unique_ptr<HTTPDownloadTask> MakeHTTPDownloadTask(const std::string& url, const Path& destination);

}  // namespace lorimo::nimbo::internal
