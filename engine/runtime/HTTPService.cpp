#include "engine/runtime/HTTPService.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/FileJobs.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo {

namespace {
std::atomic<IHTTPServiceBackend*> g_backend{nullptr};
std::atomic<IHTTPService*> g_service{nullptr};
}  // namespace

IHTTPServiceBackend* GetHTTPServiceBackend() {
    IHTTPServiceBackend* backend = g_backend.load();
    if (!backend) Log(LOG_ERROR, kLogChannel, "GetHTTPServiceBackend: HTTP service backend is nullptr");
    return backend;
}

void SetHTTPServiceBackend(IHTTPServiceBackend* backend) {
    IHTTPServiceBackend* expected = nullptr;
    if (!g_backend.compare_exchange_strong(expected, backend)) {
        Log(LOG_ERROR, kLogChannel,
            "SetHTTPServiceBackend: trying to set http service backend multiple times. Set is omitted.");
    }
}

void UnsetHTTPServiceBackend() {
    if (!g_backend.exchange(nullptr))
        Log(LOG_ERROR, kLogChannel, "UnsetHTTPServiceBackend: http service backend was already unset");
}

IHTTPServiceBackend* ReplaceHTTPServiceBackend(IHTTPServiceBackend* backend) {
    return g_backend.exchange(backend);
}

IHTTPService* GetHTTPService() {
    return g_service.load();
}

void SetHTTPService(IHTTPService* service) {
    g_service.store(service);
}

Path MakeDownloadTemporaryPath(const Path& path, int32_t n) {
    Path temporary = path;
    temporary.ReplaceExtension(path.GetExtension() + "_" + std::to_string(n));
    return temporary;
}

uint32_t HTTPService::SendRequest(const HTTPRequest& request, HTTPCompletion completion) {
    IHTTPServiceBackend* backend = GetHTTPServiceBackend();
    if (!backend) return 0;
    const uint32_t id = backend->SendRequest(
        request, [this](uint32_t requestId, HTTPResponse response) { OnRequestCompleted(requestId, std::move(response)); });
    if (id == 0) return 0;
    std::lock_guard<Spinlock> guard(lock_);
    PendingHTTPRequest& entry = pending_[id];
    entry.callback = std::move(completion);
    entry.answered = answeredEarly_.erase(id) > 0;
    entry.destination = Path(PathLocation::DEFAULT);
    entry.temporaryPath = Path(PathLocation::DEFAULT);
    return id;
}

uint32_t HTTPService::DownloadFile(const HTTPRequest& request, const Path& destination, HTTPCompletion completion) {
    if (destination.IsEmpty()) {
        Log(LOG_ERROR, kLogChannel, "HTTPService::DownloadFile: File path is empty!");
        return 0;
    }
    IHTTPServiceBackend* backend = GetHTTPServiceBackend();
    if (!backend) return 0;
    ++downloadCounter_;
    const Path temporary = MakeDownloadTemporaryPath(destination, downloadCounter_);
    GetFileSystem().CreateParentDirectory(temporary);
    const uint32_t id = backend->DownloadFile(request, temporary, [this, temporary](uint32_t requestId, HTTPResponse response) {
        OnDownloadCompleted(requestId, std::move(response), temporary);
    });
    if (id == 0) return 0;
    std::lock_guard<Spinlock> guard(lock_);
    PendingHTTPRequest& entry = pending_[id];
    entry.callback = std::move(completion);
    entry.answered = answeredEarly_.erase(id) > 0;
    entry.destination = destination;
    entry.temporaryPath = temporary;
    return id;
}

void HTTPService::CancelRequest(uint32_t requestId) {
    bool answered = false;
    Path temporary;
    {
        std::lock_guard<Spinlock> guard(lock_);
        auto it = pending_.find(requestId);
        if (it == pending_.end()) return;
        answered = it->second.answered;
        temporary = it->second.temporaryPath;
        pending_.erase(it);
    }
    // Outside the lock: a completion racing with this finds no entry, and its delivery then
    // removes a downloaded file itself.
    if (answered) {
        if (!temporary.IsEmpty()) RemoveDownloadedFileAsync(temporary, true);
    } else if (IHTTPServiceBackend* backend = g_backend.load()) {
        backend->CancelRequest(requestId);
    }
}

void HTTPService::SetCookie(const HTTPCookie& cookie) {
    if (IHTTPServiceBackend* backend = GetHTTPServiceBackend()) backend->SetCookie(cookie);
}

void HTTPService::CancelAllRequests() {
    std::vector<uint32_t> ids;
    {
        std::lock_guard<Spinlock> guard(lock_);
        ids.reserve(pending_.size());
        for (const auto& [id, entry] : pending_) ids.push_back(id);
    }
    for (uint32_t id : ids) CancelRequest(id);
}

size_t HTTPService::GetPendingCount() {
    std::lock_guard<Spinlock> guard(lock_);
    return pending_.size();
}

void HTTPService::OnRequestCompleted(uint32_t requestId, HTTPResponse response) {
    PostDelivery(requestId, std::move(response), Path(PathLocation::DEFAULT));
}

void HTTPService::OnDownloadCompleted(uint32_t requestId, HTTPResponse response, const Path& temporaryPath) {
    PostDelivery(requestId, std::move(response), temporaryPath);
}

void HTTPService::PostDelivery(uint32_t requestId, HTTPResponse response, Path temporaryPath) {
    {
        std::lock_guard<Spinlock> guard(lock_);
        auto it = pending_.find(requestId);
        if (it != pending_.end())
            it->second.answered = true;
        else
            answeredEarly_.insert(requestId);
    }
    IEngineScheduler* scheduler = GetEngineScheduler();
    if (scheduler && !temporaryPath.IsEmpty()) Own(temporaryPath);
    if (!scheduler) {
        LogFormat(LOG_ERROR, "HTTPService: no engine scheduler, the answer to request %d is dropped", requestId);
        {
            std::lock_guard<Spinlock> guard(lock_);
            answeredEarly_.erase(requestId);
        }
        if (!temporaryPath.IsEmpty()) GetFileSystem().Delete(temporaryPath);
        return;
    }
    scheduler->PostOperation(MakeLambdaOperation([this, requestId, response = std::move(response),
                                                  temporaryPath = std::move(temporaryPath)]() mutable {
                                 Deliver(requestId, std::move(response), temporaryPath);
                             }),
                             1);
}

void HTTPService::Deliver(uint32_t requestId, HTTPResponse response, const Path& temporaryPath) {
    HTTPCompletion callback;
    Path destination;
    Path temporary;
    bool found = false;
    if (!temporaryPath.IsEmpty()) Disown(temporaryPath);
    {
        std::lock_guard<Spinlock> guard(lock_);
        // The delivery runs after the request call returned, so an early answer is settled here.
        answeredEarly_.erase(requestId);
        auto it = pending_.find(requestId);
        if (it != pending_.end()) {
            found = true;
            callback = std::move(it->second.callback);
            destination = std::move(it->second.destination);
            temporary = std::move(it->second.temporaryPath);
            pending_.erase(it);
        }
    }
    if (!found) {
        // Cancelled after the answer arrived: the downloaded bytes are not wanted.
        if (!temporaryPath.IsEmpty()) RemoveDownloadedFileAsync(temporaryPath, true);
        return;
    }
    if (!destination.IsEmpty()) {
        if (response.code == HTTP_OK) {
            FileSystem& fs = GetFileSystem();
            fs.CreateParentDirectory(destination);
            if (!fs.Move(temporary, destination)) {
                LogFormat(LOG_ERROR, "Failed to rename temporary file from %s to %s", temporary, destination);
                // Not at the destination means not downloaded: the caller learns it from the code.
                RemoveDownloadedFileAsync(temporary, true);
                response = HTTPResponse(HTTP_NO_RESPONSE);
            }
        } else {
            // An error page is no use to anyone; do not leave it beside the destination.
            RemoveDownloadedFileAsync(temporary, true);
        }
    }
    if (callback) callback(requestId, std::move(response));
}

void HTTPService::RemoveDownloadedFileAsync(const Path& path, bool alreadyAside) {
    Path target = path;
    if (!alreadyAside) {
        ++downloadCounter_;
        Path aside = MakeDownloadTemporaryPath(path, downloadCounter_);
        if (!GetFileSystem().Move(path, aside))
            LogFormat(LOG_WARN, "HTTPService: RemoveDownloadedFile: failed to rename downloaded file: %s to: %s", path,
                      aside);
        target = aside;
    }
    IJobSystem* system = GetJobSystem();
    JobQueue* queue = system->GetDefaultQueue(2);
    if (!queue) {
        // No job system running: delete here rather than leave the file behind.
        GetFileSystem().Delete(target);
        return;
    }
    Own(target);
    system->AddJob(queue, MakeJob(FileDeleteJob{target}, [owned = ownedFiles_, target](int32_t, bool) {
              std::lock_guard<std::mutex> guard(owned->mutex);
              owned->paths.erase(target);
          })).Detach();
}

void HTTPService::Own(const Path& path) {
    std::lock_guard<std::mutex> guard(ownedFiles_->mutex);
    ownedFiles_->paths.insert(path);
}

void HTTPService::Disown(const Path& path) {
    std::lock_guard<std::mutex> guard(ownedFiles_->mutex);
    ownedFiles_->paths.erase(path);
}

void HTTPService::RemoveLeftoverDownloadFiles() {
    std::set<Path> paths;
    {
        std::lock_guard<std::mutex> guard(ownedFiles_->mutex);
        paths.swap(ownedFiles_->paths);
    }
    for (const Path& path : paths) {
        if (!FileDeleteJob::Execute(FileDeleteJob{path}))
            LogFormat(LOG_WARN, "HTTPService: could not remove the downloaded file %s", path);
    }
}

HTTPRequestHandle& HTTPRequestHandle::operator=(HTTPRequestHandle&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void HTTPRequestHandle::Release() {
    if (id_ != 0) {
        if (IHTTPService* service = GetHTTPService()) service->CancelRequest(id_);
    }
    id_ = 0;
}

void HTTPRequestHandle::Reset(uint32_t id) {
    Release();
    id_ = id;
}

void JSONResponseCallback::operator()(uint32_t requestId, HTTPResponse response) {
    Json::Value json;
    bool success = false;
    if (response.code == HTTP_OK) {
        if (response.body.empty()) {
            Log(LOG_WARN, kLogChannel, "JSON parser error: no data");
        } else {
            // A server's answer is outside input: too deep a nesting is a failed parse, never an
            // exception out of this callback.
            const char* begin = reinterpret_cast<const char*>(response.body.data());
            if (ParseJsonText(begin, begin + response.body.size(), json)) {
                success = true;
            } else {
                json = Json::Value();
                Log(LOG_WARN, kLogChannel, "JSON parsing failed");
            }
        }
    } else {
        Log(LOG_WARN, kLogChannel,
            FormatString("HTTP error: %d, JSON response won't be parsed: %s", static_cast<int32_t>(response.code),
                         response.BodyText()));
    }
    if (handler_) handler_(requestId, response.code, json, success);
}

uint32_t DownloadFile(DownloadItem& item) {
    IHTTPService* service = GetHTTPService();
    if (!service) {
        Log(LOG_ERROR, kLogChannel, "DownloadFile: the HTTP service is not running");
        return 0;
    }
    HTTPRequest request(item.url, kHTTPMethodGet, {}, {});
    DownloadItem* target = &item;
    return service->DownloadFile(request, item.destination, [target](uint32_t id, HTTPResponse response) {
        target->failed = response.code != HTTP_OK;
        target->retryable = IsRetryableHTTPStatus(response.code);
        response = HTTPResponse();
        if (target->onComplete) target->onComplete(id, *target);
    });
}

}  // namespace lorimo
