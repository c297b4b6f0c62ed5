#include "frameworks/networking/HTTPClientSession.h"

#include <curl/curl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>

#include "engine/platform/linux/http/HTTPText.h"
#include "foundation/Clock.h"
#include "foundation/ExclusiveTempFile.h"
#include "frameworks/networking/NetworkAvailability.h"

namespace lorimo::networking {

namespace {

std::mutex& DefaultsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& DefaultTrustedCertificatesFile() {
    static std::string path;
    return path;
}

int64_t WallSeconds() {
    return static_cast<int64_t>(GetTimeMs() / 1000.0);
}

bool IsGoodStatus(int64_t status) {
    return status >= 200 && status <= 299;
}

NetworkError MakeError(const char* domain, int64_t code, std::string description) {
    NetworkError error;
    error.domain = domain;
    error.code = code;
    error.localizedDescription = std::move(description);
    return error;
}

NetworkError CurlError(CURLcode result, const char* detail) {
    int64_t code = kURLErrorUnknown;
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT: code = kURLErrorTimedOut; break;
        case CURLE_COULDNT_RESOLVE_HOST: code = kURLErrorCannotFindHost; break;
        case CURLE_COULDNT_CONNECT: code = kURLErrorCannotConnectToHost; break;
        case CURLE_UNSUPPORTED_PROTOCOL: code = kURLErrorUnsupportedURL; break;
        case CURLE_URL_MALFORMAT: code = kURLErrorBadURL; break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: code = kURLErrorServerCertificateUntrusted; break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_USE_SSL_FAILED: code = kURLErrorSecureConnectionFailed; break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING: code = kURLErrorNetworkConnectionLost; break;
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK: code = kURLErrorRequestBodyStreamExhausted; break;
        default: break;
    }
    if ((code == kURLErrorCannotFindHost || code == kURLErrorCannotConnectToHost) &&
        !CurrentNetworkAvailabilityProbe()->isNetworkAvailable())
        code = kURLErrorNotConnectedToInternet;
    return MakeError(kURLErrorDomain, code, detail && detail[0] ? detail : curl_easy_strerror(result));
}

const char* StatusText(int64_t status) {
    switch (status) {
        case 400: return "bad request";
        case 401: return "unauthorized";
        case 403: return "forbidden";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 409: return "conflict";
        case 429: return "too many requests";
        case 500: return "internal server error";
        case 502: return "bad gateway";
        case 503: return "service unavailable";
        case 504: return "gateway timeout";
        default: return status >= 500 ? "server error" : status >= 400 ? "client error" : "unexpected status";
    }
}

}  // namespace

HTTPClientConfiguration HTTPClientConfiguration::defaultSessionConfiguration() {
    HTTPClientConfiguration configuration;
    configuration.HTTPCookieStorage = platform::SharedCookieStore();
    std::lock_guard lock(DefaultsMutex());
    configuration.trustedCertificatesFile = DefaultTrustedCertificatesFile();
    return configuration;
}

void HTTPClientConfiguration::SetDefaultTrustedCertificatesFile(const std::string& path) {
    std::lock_guard lock(DefaultsMutex());
    DefaultTrustedCertificatesFile() = path;
}

// One hop of a running task, owned by the task and used by the worker thread only.
struct HTTPClientTask::Transfer {
    HTTPClientTask* task = nullptr;
    URLRequest request;  // of this hop
    int redirects = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    bool streamUsed = false;
    bool streamFailed = false;

    // The answer of this hop.
    HTTPHeaderFields responseHeaders;
    std::vector<uint8_t> received;
    bool bodyTooLarge = false;
    uint64_t maximumBodyBytes = 0;

    // A download of a good answer, written under an exclusive temporary name beside the
    // destination and renamed onto it once complete.
    std::unique_ptr<ExclusiveTempFile> file;
    bool writeFailed = false;
    int writeErrno = 0;

    Progress upload;
    Progress download;

    ~Transfer() { ReleaseHandle(nullptr); }

    void ReleaseHandle(CURLM* multi) {
        if (easy) {
            if (multi) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
    }

    void ResetAnswer() {
        responseHeaders = {};
        received.clear();
        error[0] = '\0';
    }

    bool WriteToFile(const char* data, size_t size) {
        if (!file) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(task->destination_).parent_path(), ec);
            file = std::make_unique<ExclusiveTempFile>(task->destination_);
            if (!file->Open(0644)) {
                writeFailed = true;
                writeErrno = errno;
                file.reset();
                return false;
            }
        }
        errno = 0;
        if (file->Write(data, size)) return true;
        writeFailed = true;
        writeErrno = errno ? errno : EIO;
        return false;
    }

    long Status() const {
        long status = 0;
        if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* user);
    static int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                          curl_off_t upNow);
};

size_t HTTPClientTask::Transfer::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line = platform::TrimHeaderLine(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
        // A new answer starts (after an interim 1xx one): forget the headers of the last.
        t->responseHeaders = {};
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    t->responseHeaders.add(std::string(line.substr(0, colon)), std::string(platform::TrimHeaderLine(line.substr(colon + 1))));
    return n;
}

size_t HTTPClientTask::Transfer::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->task->kind_ == Kind::download && IsGoodStatus(t->Status())) {
        return t->WriteToFile(data, n) ? n : 0;  // anything short of n ends the transfer
    }
    if (n > t->maximumBodyBytes - std::min<uint64_t>(t->received.size(), t->maximumBodyBytes)) {
        t->bodyTooLarge = true;
        std::vector<uint8_t>().swap(t->received);
        return 0;
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

size_t HTTPClientTask::Transfer::OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->streamUsed = true;
    const int64_t n = t->request.HTTPBodyStream->read(reinterpret_cast<uint8_t*>(buffer), size * count);
    if (n < 0) {
        t->streamFailed = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(n);
}

int HTTPClientTask::Transfer::OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                                         curl_off_t upNow) {
    auto* t = static_cast<Transfer*>(user);
    HTTPClientTask& task = *t->task;
    if (task.uploadProgress_ && (upNow != t->upload.completedUnitCount ||
                                 (upTotal > 0 ? upTotal : -1) != t->upload.totalUnitCount)) {
        t->upload.completedUnitCount = upNow;
        t->upload.totalUnitCount = upTotal > 0 ? upTotal : -1;
        task.uploadProgress_(t->upload);
    }
    if (task.downloadProgress_ && (downNow != t->download.completedUnitCount ||
                                   (downTotal > 0 ? downTotal : -1) != t->download.totalUnitCount)) {
        t->download.completedUnitCount = downNow;
        t->download.totalUnitCount = downTotal > 0 ? downTotal : -1;
        task.downloadProgress_(t->download);
    }
    return 0;
}

struct HTTPClientTask::Core {
    explicit Core(const HTTPClientConfiguration& configuration) : configuration(configuration) {}
    ~Core() {
        if (multi) curl_multi_cleanup(multi);
    }

    const HTTPClientConfiguration configuration;
    RedirectHook redirectHook;
    std::atomic<uint64_t> nextId{1};

    // Shared with the callers' threads, under the mutex.
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<HTTPClientTask>> live;  // made and not completed
    std::vector<std::shared_ptr<HTTPClientTask>> toStart;
    std::vector<std::shared_ptr<HTTPClientTask>> toCancel;
    bool cancelAll = false;
    bool invalidated = false;
    bool stopping = false;

    CURLM* multi = nullptr;
    std::thread thread;

    // Worker thread only.
    std::unordered_map<CURL*, std::shared_ptr<HTTPClientTask>> running;

    void Wake() {
        if (multi) curl_multi_wakeup(multi);
    }
    void Run();
    void Begin(const std::shared_ptr<HTTPClientTask>& task);
    bool StartHop(const std::shared_ptr<HTTPClientTask>& task);
    void OnDone(CURL* easy, CURLcode result);
    void Finish(const std::shared_ptr<HTTPClientTask>& task, std::shared_ptr<const HTTPURLResponse> response,
                const NetworkError* error);
};

void HTTPClientTask::Core::Run() {
    while (true) {
        std::vector<std::shared_ptr<HTTPClientTask>> starts;
        std::vector<std::shared_ptr<HTTPClientTask>> cancels;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            starts.swap(toStart);
            cancels.swap(toCancel);
            if (cancelAll || stopping) cancels.insert(cancels.end(), live.begin(), live.end());
            cancelAll = false;
            stop = stopping;
        }
        for (const auto& task : starts) {
            if (task->state_.load() == State::running) Begin(task);
        }
        if (!cancels.empty()) {
            const NetworkError cancelled = MakeError(kURLErrorDomain, kURLErrorCancelled, "cancelled");
            for (const auto& task : cancels) {
                if (task->state_.load() != State::completed) Finish(task, nullptr, &cancelled);
            }
        }
        if (stop) break;

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) OnDone(message->easy_handle, message->data.result);
        }
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void HTTPClientTask::Core::Begin(const std::shared_ptr<HTTPClientTask>& task) {
    bool refused = false;
    {
        std::lock_guard lock(mutex);
        refused = invalidated;
    }
    if (refused) {
        const NetworkError cancelled = MakeError(kURLErrorDomain, kURLErrorCancelled, "cancelled");
        Finish(task, nullptr, &cancelled);
        return;
    }
    task->transfer_ = std::make_unique<Transfer>();
    task->transfer_->task = task.get();
    task->transfer_->request = task->original_;
    task->transfer_->maximumBodyBytes = configuration.maximumBodyBytes;
    if (!StartHop(task)) {
        const NetworkError error = MakeError(kURLErrorDomain, kURLErrorUnsupportedURL,
                                             "unsupported URL: only http and https URLs with a host are sent");
        Finish(task, nullptr, &error);
    }
}

// A fresh handle for the current hop (the multi handle keeps its connections for reuse).
bool HTTPClientTask::Core::StartHop(const std::shared_ptr<HTTPClientTask>& task) {
    Transfer& t = *task->transfer_;
    t.ReleaseHandle(multi);
    t.ResetAnswer();
    const URLRequest& r = t.request;
    if (!r.url.isHTTP()) return false;
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(task.get()));
    curl_easy_setopt(e, CURLOPT_URL, r.url.absoluteString().c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    const double timeout = configuration.timeoutIntervalForRequest > 0 ? configuration.timeoutIntervalForRequest : 60;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1.0, std::ceil(timeout))));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    long tls = CURL_SSLVERSION_TLSv1_2;
    if (configuration.TLSMinimumSupportedProtocolVersion == TLSProtocolVersion::TLSv1_0) tls = CURL_SSLVERSION_TLSv1_0;
    if (configuration.TLSMinimumSupportedProtocolVersion == TLSProtocolVersion::TLSv1_3) tls = CURL_SSLVERSION_TLSv1_3;
    curl_easy_setopt(e, CURLOPT_SSLVERSION, tls);
    if (!configuration.trustedCertificatesFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, configuration.trustedCertificatesFile.c_str());
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&t));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, static_cast<void*>(&t));

    const std::string& method = r.HTTPMethod;
    const bool sendsBody = method != "GET" && method != "HEAD" && (r.HTTPBody || r.HTTPBodyStream);
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (sendsBody || method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            if (r.HTTPBody || !r.HTTPBodyStream) {
                static const uint8_t kNone = 0;
                const uint8_t* bytes = r.HTTPBody && !r.HTTPBody->empty() ? r.HTTPBody->data() : &kNone;
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(r.HTTPBody ? r.HTTPBody->size() : 0));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, bytes);
            } else {
                curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::OnRead);
                curl_easy_setopt(e, CURLOPT_READDATA, static_cast<void*>(&t));
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(r.HTTPBodyStream->length()));
            }
        }
    }

    std::function<std::string()> cookies;
    if (r.HTTPShouldHandleCookies && configuration.HTTPShouldSetCookies && configuration.HTTPCookieStorage) {
        cookies = [&] { return configuration.HTTPCookieStorage->GetCookieHeader(r.url.cookieURL(), WallSeconds()); };
    }
    if (!platform::AppendCurlHeaderLines(r.headers.all(), cookies, t.headerList)) return false;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) return false;
    running[e] = task;
    return true;
}

void HTTPClientTask::Core::OnDone(CURL* easy, CURLcode result) {
    auto found = running.find(easy);
    if (found == running.end()) return;
    const std::shared_ptr<HTTPClientTask> task = found->second;
    running.erase(found);
    Transfer& t = *task->transfer_;

    const long status = t.Status();
    std::shared_ptr<HTTPURLResponse> response;
    if (status > 0) {
        response = std::make_shared<HTTPURLResponse>();
        response->url = t.request.url;
        response->statusCode = status;
        response->headers = t.responseHeaders;
        if (configuration.HTTPCookieStorage) {
            const int64_t now = WallSeconds();
            for (const std::string& header : t.responseHeaders.values("Set-Cookie"))
                configuration.HTTPCookieStorage->SetFromHeader(header, t.request.url.cookieURL(), now);
        }
    }

    if (t.bodyTooLarge) {
        const NetworkError error =
            MakeError(kURLErrorDomain, -1103,
                      "the answer's body is larger than the limit of " +
                          std::to_string(configuration.maximumBodyBytes) + " bytes");
        Finish(task, response, &error);
        return;
    }
    if (t.writeFailed) {
        const NetworkError error =
            MakeError(kURLErrorDomain, kURLErrorCannotWriteToFile,
                      std::string("writing the download failed: ") + std::strerror(t.writeErrno));
        Finish(task, response, &error);
        return;
    }
    if (result != CURLE_OK) {
        const NetworkError error = CurlError(result, t.error);
        Finish(task, response, &error);
        return;
    }

    if (platform::IsRedirectStatus(status) && t.responseHeaders.value("Location")) {
        char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        const std::optional<URL> next = location ? URL::URLWithString(location) : std::nullopt;
        if (!next || !next->isHTTP()) {
            const NetworkError error =
                MakeError(kURLErrorDomain, kURLErrorUnsupportedURL,
                          "redirect to a malformed URL or a scheme other than http and https");
            Finish(task, response, &error);
            return;
        }
        if (t.redirects >= configuration.maximumRedirects) {
            const NetworkError error = MakeError(kURLErrorDomain, kURLErrorHTTPTooManyRedirects, "too many redirects");
            Finish(task, response, &error);
            return;
        }
        URLRequest proposed = t.request;
        const URL& from = t.request.url;
        const bool sameOrigin = from.scheme() == next->scheme() && from.host() == next->host() &&
                                from.port() == next->port();
        const bool downgrade = next->scheme() == "http" && !platform::IsLoopbackHost(next->host());
        if (!sameOrigin || downgrade) {
            // Credentials given for one origin are not handed to another.
            proposed.headers.remove("Authorization");
            proposed.headers.remove("Proxy-Authorization");
            proposed.headers.remove("Cookie");
        }
        if (status == 303 || ((status == 301 || status == 302) && proposed.HTTPMethod == "POST")) {
            if (proposed.HTTPMethod != "HEAD") proposed.HTTPMethod = "GET";
            proposed.HTTPBody.reset();
            proposed.HTTPBodyStream.reset();
            proposed.headers.remove("Content-Type");
            proposed.headers.remove("Content-Length");
        }
        proposed.url = *next;
        std::optional<URLRequest> follow = std::move(proposed);
        if (redirectHook) follow = redirectHook(*task, *response, std::move(*follow));
        if (follow) {
            if (follow->HTTPBodyStream && !follow->HTTPBody && t.streamUsed) {
                const NetworkError error = MakeError(kURLErrorDomain, kURLErrorRequestBodyStreamExhausted,
                                                     "the body stream cannot be sent again to follow a redirect");
                Finish(task, response, &error);
                return;
            }
            ++t.redirects;
            t.request = std::move(*follow);
            if (!StartHop(task)) {
                const NetworkError error = MakeError(kURLErrorDomain, kURLErrorUnsupportedURL, "cannot follow the redirect");
                Finish(task, response, &error);
            }
            return;
        }
    }

    if (!IsGoodStatus(status)) {
        const NetworkError error = MakeError(kResponseSerializationErrorDomain, kURLErrorBadServerResponse,
                                             "Request failed: " + std::string(StatusText(status)) + " (" +
                                                 std::to_string(status) + ")");
        Finish(task, response, &error);
        return;
    }
    if (task->kind_ == Kind::download) {
        // An empty body still gives a file.
        if (!t.file && !t.WriteToFile("", 0)) {
            const NetworkError error =
                MakeError(kURLErrorDomain, kURLErrorCannotCreateFile,
                          std::string("creating the download's file failed: ") + std::strerror(t.writeErrno));
            Finish(task, response, &error);
            return;
        }
        errno = 0;
        if (!t.file->Commit()) {
            const NetworkError error =
                MakeError(kURLErrorDomain, kURLErrorCannotCreateFile,
                          std::string("moving the download into place failed: ") + std::strerror(errno ? errno : EIO));
            Finish(task, response, &error);
            return;
        }
        t.file.reset();
    }
    Finish(task, response, nullptr);
}

// Ends a task: releases its transfer (and any partial file) and calls its completion once.
void HTTPClientTask::Core::Finish(const std::shared_ptr<HTTPClientTask>& task,
                                  std::shared_ptr<const HTTPURLResponse> response, const NetworkError* error) {
    {
        std::lock_guard lock(mutex);
        if (task->state_.load() == State::completed) return;
        task->state_.store(State::completed);
        std::erase(live, task);
    }
    std::vector<uint8_t> body;
    if (task->transfer_) {
        if (task->transfer_->easy) running.erase(task->transfer_->easy);
        task->transfer_->ReleaseHandle(multi);
        body = std::move(task->transfer_->received);
        task->transfer_.reset();  // an uncommitted file goes with it
    }
    DataTaskCompletion dataCompletion = std::move(task->dataCompletion_);
    DownloadTaskCompletion downloadCompletion = std::move(task->downloadCompletion_);
    task->uploadProgress_ = nullptr;
    task->downloadProgress_ = nullptr;
    if (dataCompletion) dataCompletion(response, body, error);
    if (downloadCompletion) downloadCompletion(response, error ? std::string() : task->destination_, error);
}

HTTPClientTask::HTTPClientTask(uint64_t id, Kind kind, URLRequest request)
    : id_(id), kind_(kind), original_(std::move(request)) {}

std::string HTTPClientTask::taskDescription() const {
    std::lock_guard lock(descriptionMutex_);
    return description_;
}

void HTTPClientTask::setTaskDescription(const std::string& description) {
    std::lock_guard lock(descriptionMutex_);
    description_ = description;
}

void HTTPClientTask::resume() {
    std::shared_ptr<Core> core = core_.lock();
    if (!core) return;
    State expected = State::suspended;
    {
        std::lock_guard lock(core->mutex);
        if (!state_.compare_exchange_strong(expected, State::running)) return;
        for (const auto& task : core->live) {
            if (task.get() == this) core->toStart.push_back(task);
        }
    }
    core->Wake();
}

void HTTPClientTask::cancel() {
    std::shared_ptr<Core> core = core_.lock();
    if (!core) return;
    {
        std::lock_guard lock(core->mutex);
        const State now = state_.load();
        if (now == State::completed || now == State::canceling) return;
        state_.store(State::canceling);
        for (const auto& task : core->live) {
            if (task.get() == this) core->toCancel.push_back(task);
        }
    }
    core->Wake();
}

std::shared_ptr<HTTPClientSession> HTTPClientSession::create(const HTTPClientConfiguration& configuration) {
    return std::shared_ptr<HTTPClientSession>(new HTTPClientSession(configuration));
}

HTTPClientSession::HTTPClientSession(const HTTPClientConfiguration& configuration)
    : configuration_(configuration), core_(std::make_shared<HTTPClientTask::Core>(configuration)) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    core_->multi = curl_multi_init();
    if (core_->multi) {
        if (configuration.HTTPMaximumConnectionsPerHost > 0) {
            curl_multi_setopt(core_->multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                              static_cast<long>(configuration.HTTPMaximumConnectionsPerHost));
        }
        std::shared_ptr<HTTPClientTask::Core> core = core_;
        core_->thread = std::thread([core] { core->Run(); });
    }
}

HTTPClientSession::~HTTPClientSession() {
    {
        std::lock_guard lock(core_->mutex);
        core_->invalidated = true;
        core_->stopping = true;
    }
    core_->Wake();
    if (!core_->thread.joinable()) return;
    // The last owner may let go from inside a completion, on the worker thread itself.
    if (core_->thread.get_id() == std::this_thread::get_id()) {
        core_->thread.detach();
    } else {
        core_->thread.join();
    }
}

std::shared_ptr<HTTPClientTask> HTTPClientSession::dataTask(URLRequest request, ProgressBlock uploadProgress,
                                                            ProgressBlock downloadProgress,
                                                            DataTaskCompletion completion) {
    std::shared_ptr<HTTPClientTask> task(
        new HTTPClientTask(core_->nextId.fetch_add(1), HTTPClientTask::Kind::data, std::move(request)));
    task->core_ = core_;
    task->uploadProgress_ = std::move(uploadProgress);
    task->downloadProgress_ = std::move(downloadProgress);
    task->dataCompletion_ = std::move(completion);
    std::lock_guard lock(core_->mutex);
    core_->live.push_back(task);
    return task;
}

std::shared_ptr<HTTPClientTask> HTTPClientSession::downloadTask(URLRequest request, ProgressBlock downloadProgress,
                                                                std::string destinationPath,
                                                                DownloadTaskCompletion completion) {
    std::shared_ptr<HTTPClientTask> task(
        new HTTPClientTask(core_->nextId.fetch_add(1), HTTPClientTask::Kind::download, std::move(request)));
    task->core_ = core_;
    task->downloadProgress_ = std::move(downloadProgress);
    task->downloadCompletion_ = std::move(completion);
    task->destination_ = std::move(destinationPath);
    std::lock_guard lock(core_->mutex);
    core_->live.push_back(task);
    return task;
}

std::vector<std::shared_ptr<HTTPClientTask>> HTTPClientSession::tasks() const {
    std::lock_guard lock(core_->mutex);
    return core_->live;
}

void HTTPClientSession::invalidateAndCancel() {
    {
        std::lock_guard lock(core_->mutex);
        core_->invalidated = true;
        core_->cancelAll = true;
    }
    core_->Wake();
}

void HTTPClientSession::setRedirectHook(RedirectHook hook) {
    std::lock_guard lock(core_->mutex);
    core_->redirectHook = std::move(hook);
}

}  // namespace lorimo::networking
