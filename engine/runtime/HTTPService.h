#pragma once
// The engine's one entry point for HTTP. A request or download returns an id at once; exactly
// one completion with that id and an HTTPResponse follows on the main thread, unless the request
// is cancelled first. Only code 200 is success; 999 means that no answer arrived. The network is
// reached through an installed platform backend, whose completions arrive on its own thread.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/HTTPRequest.h"
#include "foundation/Path.h"
#include "foundation/Spinlock.h"

namespace lorimo {

struct HTTPCookie {
    std::string domain;
    std::string name;
    std::string value;
};

using HTTPCompletion = std::function<void(uint32_t requestId, HTTPResponse response)>;

class IHTTPService {
public:
    virtual uint32_t SendRequest(const HTTPRequest& request, HTTPCompletion completion) = 0;
    // 0 (and no completion) when the destination is empty.
    virtual uint32_t DownloadFile(const HTTPRequest& request, const Path& destination, HTTPCompletion completion) = 0;
    // The completion will not be called; unknown ids are ignored.
    virtual void CancelRequest(uint32_t requestId) = 0;
    virtual void SetCookie(const HTTPCookie& cookie) = 0;
    virtual ~IHTTPService() = default;
};

class IHTTPServiceBackend {
public:
    virtual ~IHTTPServiceBackend() = default;
    // Ids start at 1; the completion is called once, on any thread, unless the request is cancelled.
    virtual uint32_t SendRequest(const HTTPRequest& request, HTTPCompletion completion) = 0;
    // Writes the answer's body to `file`; the response then has an empty body.
    virtual uint32_t DownloadFile(const HTTPRequest& request, const Path& file, HTTPCompletion completion) = 0;
    virtual void CancelRequest(uint32_t requestId) = 0;
    virtual void SetCookie(const HTTPCookie& cookie) = 0;
};

// The lifecycle operations used only by whoever installs the backend.
class IInternalHTTPServiceBackend : public IHTTPServiceBackend {
public:
    virtual void Init() = 0;      // once after creation, before installation
    virtual void Shutdown() = 0;  // cancels every request; before destruction
};

// Backend registry. The registry does not own the backend; its creator unsets it before
// destroying it.
IHTTPServiceBackend* GetHTTPServiceBackend();
void SetHTTPServiceBackend(IHTTPServiceBackend* backend);
void UnsetHTTPServiceBackend();
IHTTPServiceBackend* ReplaceHTTPServiceBackend(IHTTPServiceBackend* backend);

// x/a.png with 3 gives x/a.png_3; x/a gives x/a._3.
Path MakeDownloadTemporaryPath(const Path& path, int32_t n);

class HTTPService final : public IHTTPService {
public:
    HTTPService() = default;
    ~HTTPService() override = default;

    uint32_t SendRequest(const HTTPRequest& request, HTTPCompletion completion) override;
    uint32_t DownloadFile(const HTTPRequest& request, const Path& destination, HTTPCompletion completion) override;
    void CancelRequest(uint32_t requestId) override;
    void SetCookie(const HTTPCookie& cookie) override;

    void CancelAllRequests();
    // Called by the backend's completions, on any thread.
    void OnRequestCompleted(uint32_t requestId, HTTPResponse response);
    void OnDownloadCompleted(uint32_t requestId, HTTPResponse response, const Path& temporaryPath);
    // Deletes the file on a job worker, after first renaming it aside unless it already is.
    void RemoveDownloadedFileAsync(const Path& path, bool alreadyAside);
    // Deletes, here and now, every downloaded file the service still owns: those queued for a
    // delete job that has not run and those whose delivery has not run. For engine shutdown, once
    // the job system has stopped (it drops queued jobs unrun) and before posted operations are
    // dropped.
    void RemoveLeftoverDownloadFiles();

    size_t GetPendingCount();

private:
    struct PendingHTTPRequest {
        HTTPCompletion callback;
        bool answered = false;
        Path destination{PathLocation::DEFAULT};
        Path temporaryPath{PathLocation::DEFAULT};
    };

    void Deliver(uint32_t requestId, HTTPResponse response, const Path& temporaryPath);
    void PostDelivery(uint32_t requestId, HTTPResponse response, Path temporaryPath);

    std::unordered_map<uint32_t, PendingHTTPRequest> pending_;
    // Ids whose answer arrived before SendRequest or DownloadFile stored their entry (the backend
    // may answer before its call returns); the entry is stored as answered.
    std::unordered_set<uint32_t> answeredEarly_;
    Spinlock lock_;
    int32_t downloadCounter_ = 1;

    // Downloaded files on their way to removal or delivery. Shared with the delete jobs'
    // completions, which may outlive the service.
    struct OwnedFiles {
        std::mutex mutex;
        std::set<Path> paths;
    };
    std::shared_ptr<OwnedFiles> ownedFiles_ = std::make_shared<OwnedFiles>();
    void Own(const Path& path);
    void Disown(const Path& path);
};

// The engine's service; set by Engine::Init, null before it and after Engine::Shutdown.
IHTTPService* GetHTTPService();
void SetHTTPService(IHTTPService* service);

// A request id that cancels itself when released or destroyed.
class HTTPRequestHandle {
public:
    HTTPRequestHandle() = default;
    explicit HTTPRequestHandle(uint32_t id) : id_(id) {}
    HTTPRequestHandle(HTTPRequestHandle&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    HTTPRequestHandle& operator=(HTTPRequestHandle&& other) noexcept;
    HTTPRequestHandle(const HTTPRequestHandle&) = delete;
    HTTPRequestHandle& operator=(const HTTPRequestHandle&) = delete;
    ~HTTPRequestHandle() { Release(); }

    void Release();
    void Reset(uint32_t id);
    uint32_t GetId() const { return id_; }

private:
    uint32_t id_ = 0;
};

// A completion that parses a 200 answer as JSON and always calls its handler.
class JSONResponseCallback {
public:
    using Handler = std::function<void(uint32_t requestId, HTTPResponseCode code, Json::Value& json, bool success)>;
    explicit JSONResponseCallback(Handler handler) : handler_(std::move(handler)) {}
    void operator()(uint32_t requestId, HTTPResponse response);

private:
    Handler handler_;
};

struct DownloadItem {
    std::string identifier;
    std::string url;
    Path destination;
    bool failed = false;
    bool retryable = false;
    std::function<void(uint32_t requestId, const DownloadItem& item)> onComplete;

    DownloadItem(std::string id, std::string u, Path dest, std::function<void(uint32_t, const DownloadItem&)> done)
        : identifier(std::move(id)), url(std::move(u)), destination(std::move(dest)), onComplete(std::move(done)) {}
};

// Starts the item's download; the item must stay alive at its address until its completion ran
// or the request was cancelled.
uint32_t DownloadFile(DownloadItem& item);

}  // namespace lorimo
