#pragma once
// The HTTP service's platform backend on Linux: libcurl's multi interface driven by one backend
// thread. Every request, plain or download, is one transfer; completions are called on the
// backend thread, and never for a request that was cancelled or is in flight at Shutdown.
// Cookies live in our own CookieStore, which the application may save and restore.

#include <cstdint>
#include <memory>

#include "engine/platform/linux/http/CookieStore.h"
#include "engine/runtime/HTTPService.h"

namespace lorimo {

struct CurlHTTPSettings {
    int64_t connectTimeoutMs = 30'000;
    // A transfer slower than this many bytes a second for lowSpeedTimeSeconds ends as a time-out.
    int64_t lowSpeedLimitBytes = 1;
    int64_t lowSpeedTimeSeconds = 60;
    int maxRedirects = 10;
    // The most bytes a plain answer's body may hold in memory; a larger one fails the request
    // (999) as a broken transfer does. Downloads stream to their file and are not bounded by it.
    uint64_t maxBodyBytes = uint64_t(256) << 20;
    // The most bytes a download may write to its file; a larger one fails (999) and leaves no
    // file, so that a server cannot fill the disk.
    uint64_t maxDownloadBytes = uint64_t(4) << 30;
};

class CurlHTTPServiceBackend final : public IInternalHTTPServiceBackend {
public:
    // Without a cookie store of its own choosing the backend keeps a jar of its own; the
    // application passes platform::SharedCookieStore() so that its other HTTP clients see the
    // same cookies.
    explicit CurlHTTPServiceBackend(const CurlHTTPSettings& settings = {},
                                    std::shared_ptr<platform::CookieStore> cookies = nullptr);
    ~CurlHTTPServiceBackend() override;
    CurlHTTPServiceBackend(const CurlHTTPServiceBackend&) = delete;
    CurlHTTPServiceBackend& operator=(const CurlHTTPServiceBackend&) = delete;

    uint32_t SendRequest(const HTTPRequest& request, HTTPCompletion completion) override;
    // Streams the answer's body, whatever its code, into `file`; a failed write completes the
    // request with 999 and leaves no file.
    uint32_t DownloadFile(const HTTPRequest& request, const Path& file, HTTPCompletion completion) override;
    void CancelRequest(uint32_t requestId) override;
    // A domain with a leading dot covers its subdomains; one without names the exact host.
    void SetCookie(const HTTPCookie& cookie) override;

    // Starts the backend thread with fresh request ids (the first is 1), ending an earlier one.
    void Init() override;
    // Forgets every request and stops the thread; no completion runs after it returns.
    // Must not be called from a completion.
    void Shutdown() override;

    platform::CookieStore& GetCookieStore() { return *cookies_; }

private:
    struct Transfer;
    struct State;

    uint32_t Start(const HTTPRequest& request, const Path* file, HTTPCompletion completion);
    void Stop();

    CurlHTTPSettings settings_;
    std::shared_ptr<platform::CookieStore> cookies_;
    std::unique_ptr<State> state_;
};

std::unique_ptr<CurlHTTPServiceBackend> CreateCurlHTTPServiceBackend(const CurlHTTPSettings& settings = {});

}  // namespace lorimo
