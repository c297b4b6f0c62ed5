#include "engine/assets/HTTPTasks.h"

#include <utility>

#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/HTTPService.h"

namespace lorimo::nimbo::internal {

namespace {

constexpr OperationPriority kRetryPriority = 1;

// A request that the service refused at once (it returned no id and will never call back) is
// answered on a later turn with a failure, so the task never waits for ever.
OperationHandle PostRefusal(std::function<void()> deliver) {
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (!scheduler) return {};
    return scheduler->PostOperation(MakeLambdaOperation(std::move(deliver)), kRetryPriority);
}

}  // namespace

HTTPTask::HTTPTask(const HTTPRequest& request) {
    IHTTPService* service = GetHTTPService();
    Start(service ? service->SendRequest(request, [this](uint32_t, HTTPResponse r) { OnResponse(std::move(r)); })
                  : 0);
}

HTTPTask::HTTPTask(const HTTPRequest& request, const Path& destination) {
    IHTTPService* service = GetHTTPService();
    Start(service ? service->DownloadFile(request, destination,
                                          [this](uint32_t, HTTPResponse r) { OnResponse(std::move(r)); })
                  : 0);
}

HTTPTask::~HTTPTask() {
    if (IsRunning()) Cancel();
}

void HTTPTask::Start(uint32_t id) {
    requestId_ = id;
    if (id == 0) refusal_ = PostRefusal([this] { OnResponse(HTTPResponse(HTTP_NO_RESPONSE)); });
}

void HTTPTask::OnResponse(HTTPResponse response) {
    requestId_ = 0;
    refusal_ = OperationHandle();
    Deliver(std::move(response));
}

void HTTPTask::OnCancel() {
    if (requestId_ != 0) {
        if (IHTTPService* service = GetHTTPService()) service->CancelRequest(requestId_);
        requestId_ = 0;
    }
    refusal_.Cancel();
    refusal_ = OperationHandle();
}

HTTPDownloadTask::HTTPDownloadTask(const HTTPRequest& request, const Path& destination)
    : request_(request), destination_(destination) {
    StartDownload();
}

HTTPDownloadTask::~HTTPDownloadTask() {
    if (IsRunning()) Cancel();
}

void HTTPDownloadTask::StartDownload() {
    IHTTPService* service = GetHTTPService();
    requestId_ = service ? service->DownloadFile(request_, destination_,
                                                 [this](uint32_t, HTTPResponse r) { OnResponse(std::move(r)); })
                         : 0;
    if (requestId_ == 0) {
        // Refused for good (no service, or a destination it cannot write): not worth a retry.
        refusal_ = PostRefusal([this] {
            refusal_ = OperationHandle();
            Deliver(HTTPResponse(HTTP_NO_RESPONSE));
        });
    }
}

void HTTPDownloadTask::OnResponse(HTTPResponse response) {
    requestId_ = 0;
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (response.code != HTTP_OK && IsRetryableHTTPStatus(response.code) && retriesLeft_ > 0 && scheduler) {
        retryOperation_ = scheduler->PostDelayedOperation(MakeLambdaOperation([this] {
                                                              retryOperation_ = OperationHandle();
                                                              StartDownload();
                                                          }),
                                                          kRetryPriority, retryDelay_);
        retriesLeft_ -= 1;
        retryDelay_ *= 2;
        return;
    }
    Deliver(std::move(response));
}

void HTTPDownloadTask::OnCancel() {
    if (requestId_ != 0) {
        if (IHTTPService* service = GetHTTPService()) service->CancelRequest(requestId_);
        requestId_ = 0;
    }
    retryOperation_.Cancel();
    retryOperation_ = OperationHandle();
    refusal_.Cancel();
    refusal_ = OperationHandle();
}

std::unique_ptr<HTTPTask> MakeHTTPTask(const std::string& url, const Path& destination) {
    return std::make_unique<HTTPTask>(HTTPRequest(url, kHTTPMethodGet, {}, ""), destination);
}

std::unique_ptr<HTTPDownloadTask> MakeHTTPDownloadTask(const std::string& url, const Path& destination) {
    return std::make_unique<HTTPDownloadTask>(HTTPRequest(url, kHTTPMethodGet, {}, ""), destination);
}

}  // namespace lorimo::nimbo::internal
