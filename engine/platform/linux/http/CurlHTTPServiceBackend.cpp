#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/platform/linux/http/HTTPText.h"
#include "foundation/Clock.h"
#include "foundation/ExclusiveTempFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Spinlock.h"
#include "foundation/StringUtil.h"

namespace lorimo {

using platform::EqualsIgnoreCase;
using platform::IsRedirectStatus;
using platform::IsValidHeaderName;
using platform::IsValidHeaderValue;

namespace {

int64_t WallSeconds() {
    return static_cast<int64_t>(GetTimeMs() / 1000.0);
}

// The parts of a URL the backend needs: cookie matching, the origin a redirect may leave, and a
// text for log lines that names host and path but never the query, which may hold a token.
struct URLParts {
    platform::CookieURL cookieURL;
    std::string origin;   // scheme://host:port
    std::string logText;  // scheme://host[:port]/path
};

std::string TakeCurlString(char* text) {
    std::string out = text ? text : "";
    curl_free(text);
    return out;
}

// False for a malformed URL and for any scheme but http and https.
bool ParseURL(const std::string& url, URLParts& out) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (ok) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* path = nullptr;
        char* port = nullptr;
        char* defaultPort = nullptr;
        ok = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
             curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
        curl_url_get(handle, CURLUPART_PATH, &path, 0);
        curl_url_get(handle, CURLUPART_PORT, &port, 0);
        curl_url_get(handle, CURLUPART_PORT, &defaultPort, CURLU_DEFAULT_PORT);
        platform::CookieURL& c = out.cookieURL;
        c.scheme = TakeCurlString(scheme);
        c.host = TakeCurlString(host);
        c.path = TakeCurlString(path);
        const std::string explicitPort = TakeCurlString(port);
        const std::string effectivePort = TakeCurlString(defaultPort);
        c.scheme = ToLower(std::move(c.scheme));
        c.host = ToLower(std::move(c.host));
        if (c.path.empty()) c.path.push_back('/');
        ok = ok && (c.scheme == "http" || c.scheme == "https") && !c.host.empty();
        out.origin = c.scheme;
        out.origin.append("://").append(c.host).append(":").append(effectivePort);
        out.logText = c.scheme;
        out.logText.append("://").append(c.host);
        if (!explicitPort.empty()) out.logText.append(":").append(explicitPort);
        out.logText.append(c.path);
    }
    curl_url_cleanup(handle);
    return ok;
}

void EraseHeader(HTTPHeaders& headers, std::string_view name) {
    for (auto it = headers.begin(); it != headers.end();) {
        if (EqualsIgnoreCase(it->first, name)) {
            it = headers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// One request on its way: owned by the backend thread once it has been handed over.
struct CurlHTTPServiceBackend::Transfer {
    uint32_t id = 0;
    std::string url;
    int32_t method = kHTTPMethodGet;
    HTTPHeaders headers;
    std::string body;
    bool isDownload = false;
    Path file;

    URLParts parts;
    bool urlValid = false;
    int redirects = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    // Per answer (reset for each hop of a redirect).
    std::vector<uint8_t> received;
    std::vector<std::string> setCookies;
    bool hasLocation = false;

    // Download file: written under an exclusive temporary name beside filePath and renamed onto
    // it once complete, so that nothing planted at either name is followed or half-written.
    std::string filePath;
    std::unique_ptr<ExclusiveTempFile> download;
    bool committed = false;
    bool writeFailed = false;
    int writeErrno = 0;

    // A plain answer's body or a download grew past its setting.
    bool bodyTooLarge = false;
    uint64_t maxBodyBytes = 0;
    uint64_t maxDownloadBytes = 0;
    uint64_t downloadedBytes = 0;

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }

    void ResetAnswer() {
        received.clear();
        setCookies.clear();
        hasLocation = false;
        error[0] = '\0';
    }

    bool OpenFile() {
        FileSystem& fs = GetFileSystem();
        fs.CreateParentDirectory(file);
        filePath = fs.GetFullPath(file);
        download = std::make_unique<ExclusiveTempFile>(filePath);
        if (!download->Open()) {
            writeFailed = true;
            writeErrno = errno;
            download.reset();
            return false;
        }
        return true;
    }

    bool WriteAll(const char* data, size_t size) {
        errno = 0;
        if (download->Write(data, size)) return true;
        writeFailed = true;
        writeErrno = errno ? errno : EIO;
        return false;
    }

    // Closes the file and puts it at its name; a failed close can be a failed write that the
    // kernel reports late.
    bool CommitFile() {
        if (committed) return true;
        errno = 0;
        if (!download || !download->Commit()) {
            writeFailed = true;
            writeErrno = errno ? errno : EIO;
            return false;
        }
        committed = true;
        return true;
    }

    // Removes what a download wrote, so that no partial or unwanted file stays behind.
    void DiscardFile() {
        if (download) download->Discard();
        download.reset();
        if (committed) unlink(filePath.c_str());
        committed = false;
    }
};

struct CurlHTTPServiceBackend::State {
    explicit State(CurlHTTPServiceBackend* owner) : owner(owner) {}
    ~State() {
        active.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    CurlHTTPServiceBackend* owner;
    std::atomic<uint32_t> nextId{1};

    // Shared between the caller's thread and the backend thread, under the lock.
    Spinlock lock;
    std::unordered_map<uint32_t, HTTPCompletion> table;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<uint32_t> cancelled;
    bool stopping = false;

    CURLM* multi = nullptr;
    std::thread thread;

    // Backend thread only.
    std::unordered_map<uint32_t, std::unique_ptr<Transfer>> active;

    void Run();
    void Begin(std::unique_ptr<Transfer> transfer);
    bool Configure(Transfer& t);
    void OnDone(CURL* easy, CURLcode result);
    void Fail(Transfer& t, long status, const char* reason);
    void Finish(uint32_t id, HTTPResponse response);
    void Abort(uint32_t id);
    bool IsPending(uint32_t id);

    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
};

size_t CurlHTTPServiceBackend::State::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line = platform::TrimHeaderLine(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
        // A new answer starts (after an interim 1xx one): forget the headers of the last.
        t->setCookies.clear();
        t->hasLocation = false;
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    const std::string_view name = line.substr(0, colon);
    if (EqualsIgnoreCase(name, "set-cookie")) {
        t->setCookies.emplace_back(platform::TrimHeaderLine(line.substr(colon + 1)));
    } else if (EqualsIgnoreCase(name, "location")) {
        t->hasLocation = true;
    }
    return n;
}

size_t CurlHTTPServiceBackend::State::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // The body of a redirect that will be followed belongs to no one.
    if (IsRedirectStatus(status) && t->hasLocation) return n;
    if (!t->isDownload) {
        if (n > t->maxBodyBytes - std::min<uint64_t>(t->received.size(), t->maxBodyBytes)) {
            // Too much to hold: let go of what arrived and end the transfer here.
            t->bodyTooLarge = true;
            std::vector<uint8_t>().swap(t->received);
            return 0;
        }
        t->received.insert(t->received.end(), data, data + n);
        return n;
    }
    if (n > t->maxDownloadBytes - std::min(t->downloadedBytes, t->maxDownloadBytes)) {
        t->bodyTooLarge = true;
        return 0;
    }
    t->downloadedBytes += n;
    if (!t->download && !t->OpenFile()) return 0;
    return t->WriteAll(data, n) ? n : 0;  // anything short of n aborts the transfer
}

bool CurlHTTPServiceBackend::State::IsPending(uint32_t id) {
    std::lock_guard<Spinlock> guard(lock);
    return table.count(id) != 0;
}

void CurlHTTPServiceBackend::State::Run() {
    while (true) {
        std::vector<std::unique_ptr<Transfer>> newTransfers;
        std::vector<uint32_t> cancelledIds;
        {
            std::lock_guard<Spinlock> guard(lock);
            if (stopping) break;
            newTransfers.swap(incoming);
            cancelledIds.swap(cancelled);
        }
        for (auto& t : newTransfers) {
            // A request cancelled before it reached this thread is never started.
            if (IsPending(t->id)) Begin(std::move(t));
        }
        for (uint32_t id : cancelledIds) Abort(id);

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) OnDone(message->easy_handle, message->data.result);
        }
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Stopped: whatever is in flight ends here, without a completion and without a file.
    for (auto& [id, t] : active) {
        curl_multi_remove_handle(multi, t->easy);
        t->DiscardFile();
    }
    active.clear();
}

void CurlHTTPServiceBackend::State::Begin(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    if (!t.urlValid) {
        LogFormat(LOG_ERROR,
                  t.isDownload ? "HTTP download failed, response is nil: %s"
                               : "HTTP request failed, response is nil: %s",
                  "malformed URL or a scheme other than http and https");
        Finish(t.id, HTTPResponse(HTTP_NO_RESPONSE));
        return;
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        LogMessage(LOG_ERROR, kLogChannel, "CurlHTTPServiceBackend: cannot create a transfer");
        Finish(t.id, HTTPResponse(HTTP_NO_RESPONSE));
        return;
    }
    const CurlHTTPSettings& s = owner->settings_;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&t));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, so that every hop gets the cookies of its own
    // domain and path and credentials never follow a request to another origin.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(s.lowSpeedLimitBytes));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.lowSpeedTimeSeconds));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &State::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&t));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &State::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    if (!Configure(t) || curl_multi_add_handle(multi, e) != CURLM_OK) {
        LogMessage(LOG_ERROR, kLogChannel, "CurlHTTPServiceBackend: cannot start a transfer");
        Finish(t.id, HTTPResponse(HTTP_NO_RESPONSE));
        return;
    }
    active[t.id] = std::move(transfer);
}

// The options of one hop: URL, method, body and headers with the cookies that belong to it.
bool CurlHTTPServiceBackend::State::Configure(Transfer& t) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    if (t.method == kHTTPMethodPost) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    const std::vector<std::pair<std::string, std::string>> fields(t.headers.begin(), t.headers.end());
    const auto cookies = [&] { return owner->cookies_->GetCookieHeader(t.parts.cookieURL, WallSeconds()); };
    if (!platform::AppendCurlHeaderLines(fields, cookies, t.headerList)) return false;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    return true;
}

void CurlHTTPServiceBackend::State::OnDone(CURL* easy, CURLcode result) {
    void* privateData = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
    auto* tp = static_cast<Transfer*>(privateData);
    if (!tp) return;
    Transfer& t = *tp;

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status > 0) {
        const int64_t now = WallSeconds();
        for (const std::string& header : t.setCookies)
            owner->cookies_->SetFromHeader(header, t.parts.cookieURL, now);
    }

    if (t.bodyTooLarge) {
        const std::string reason = "the answer's body is larger than the limit of " +
                                   std::to_string(t.isDownload ? t.maxDownloadBytes : t.maxBodyBytes) + " bytes";
        Fail(t, status, reason.c_str());
        return;
    }
    if (t.writeFailed) {
        LogFormat(LOG_ERROR, "CurlHTTPServiceBackend: writing the download of %s to %s failed: %s",
                  t.parts.logText, t.filePath, std::strerror(t.writeErrno));
        t.DiscardFile();
        Finish(t.id, HTTPResponse(HTTP_NO_RESPONSE));
        return;
    }
    if (result != CURLE_OK) {
        Fail(t, status, t.error[0] ? t.error : curl_easy_strerror(result));
        return;
    }

    if (IsRedirectStatus(status) && t.hasLocation) {
        char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        URLParts next;
        if (!location || !ParseURL(location, next)) {
            Fail(t, status, "redirect to a malformed URL or a scheme other than http and https");
            return;
        }
        if (t.redirects >= owner->settings_.maxRedirects) {
            Fail(t, status, "too many redirects");
            return;
        }
        ++t.redirects;
        if (next.origin != t.parts.origin) {
            // Credentials given for one origin are not handed to another.
            EraseHeader(t.headers, "authorization");
            EraseHeader(t.headers, "cookie");
        }
        if (status == 303 || ((status == 301 || status == 302) && t.method == kHTTPMethodPost)) {
            t.method = kHTTPMethodGet;
            t.body.clear();
            EraseHeader(t.headers, "content-type");
        }
        t.url = location;
        t.parts = std::move(next);
        t.ResetAnswer();
        curl_multi_remove_handle(multi, easy);
        if (!Configure(t) || curl_multi_add_handle(multi, easy) != CURLM_OK) {
            Fail(t, 0, "cannot follow the redirect");
        }
        return;
    }

    const uint32_t id = t.id;
    HTTPResponse response(static_cast<int32_t>(status));
    if (t.isDownload) {
        // An empty body still gives a file.
        if ((!t.download && !t.committed && !t.OpenFile()) || !t.CommitFile()) {
            LogFormat(LOG_ERROR, "CurlHTTPServiceBackend: writing the download of %s to %s failed: %s",
                      t.parts.logText, t.filePath, std::strerror(t.writeErrno));
            t.DiscardFile();
            Finish(id, HTTPResponse(HTTP_NO_RESPONSE));
            return;
        }
    } else {
        response.body = std::move(t.received);
    }
    Finish(id, std::move(response));
}

// A transport failure: no answer, or an answer that broke off. 999 either way.
void CurlHTTPServiceBackend::State::Fail(Transfer& t, long status, const char* reason) {
    if (status == 0) {
        LogFormat(LOG_ERROR,
                  t.isDownload ? "HTTP download failed, response is nil: %s"
                               : "HTTP request failed, response is nil: %s",
                  reason);
    } else {
        LogFormat(LOG_ERROR, t.isDownload ? "HTTP download (%s) failed: %s" : "HTTP request (%s) failed: %s",
                  t.parts.logText, reason);
    }
    t.DiscardFile();
    Finish(t.id, HTTPResponse(HTTP_NO_RESPONSE));
}

// Ends the transfer of `id` (if it was started) and calls its completion unless cancelled.
void CurlHTTPServiceBackend::State::Finish(uint32_t id, HTTPResponse response) {
    HTTPCompletion completion;
    bool pending = false;
    {
        std::lock_guard<Spinlock> guard(lock);
        auto it = table.find(id);
        if (it != table.end()) {
            completion = std::move(it->second);
            table.erase(it);
            pending = true;
        }
    }
    auto found = active.find(id);
    if (found != active.end()) {
        curl_multi_remove_handle(multi, found->second->easy);
        // Cancelled while its last bytes arrived: a downloaded file is nobody's now.
        if (!pending) found->second->DiscardFile();
        active.erase(found);
    }
    if (completion) completion(id, std::move(response));
}

void CurlHTTPServiceBackend::State::Abort(uint32_t id) {
    auto found = active.find(id);
    if (found == active.end()) return;
    curl_multi_remove_handle(multi, found->second->easy);
    found->second->DiscardFile();
    active.erase(found);
}

CurlHTTPServiceBackend::CurlHTTPServiceBackend(const CurlHTTPSettings& settings,
                                               std::shared_ptr<platform::CookieStore> cookies)
    : settings_(settings), cookies_(cookies ? std::move(cookies) : std::make_shared<platform::CookieStore>()) {}

CurlHTTPServiceBackend::~CurlHTTPServiceBackend() {
    Stop();
}

void CurlHTTPServiceBackend::Init() {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Stop();
    auto state = std::make_unique<State>(this);
    state->multi = curl_multi_init();
    if (!state->multi) {
        LogMessage(LOG_ERROR, kLogChannel, "CurlHTTPServiceBackend::Init: cannot create the transfer set");
        return;
    }
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->Run(); });
    state_ = std::move(state);
}

void CurlHTTPServiceBackend::Shutdown() {
    Stop();
}

void CurlHTTPServiceBackend::Stop() {
    if (!state_) return;
    {
        std::lock_guard<Spinlock> guard(state_->lock);
        // Completions are dropped here, so none runs once this returns (after the join below).
        state_->table.clear();
        state_->incoming.clear();
        state_->stopping = true;
    }
    curl_multi_wakeup(state_->multi);
    if (state_->thread.joinable()) state_->thread.join();
    state_.reset();
}

uint32_t CurlHTTPServiceBackend::SendRequest(const HTTPRequest& request, HTTPCompletion completion) {
    return Start(request, nullptr, std::move(completion));
}

uint32_t CurlHTTPServiceBackend::DownloadFile(const HTTPRequest& request, const Path& file,
                                              HTTPCompletion completion) {
    return Start(request, &file, std::move(completion));
}

uint32_t CurlHTTPServiceBackend::Start(const HTTPRequest& request, const Path* file,
                                       HTTPCompletion completion) {
    if (!state_) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "CurlHTTPServiceBackend: request made while the backend is not running");
        return 0;
    }
    auto t = std::make_unique<Transfer>();
    t->id = state_->nextId.fetch_add(1);
    t->url = request.url;
    // Any code but POST is a GET, which carries no body.
    t->method = request.method == kHTTPMethodPost ? kHTTPMethodPost : kHTTPMethodGet;
    if (t->method == kHTTPMethodPost) t->body = request.body;
    for (const auto& [name, value] : request.headers) {
        if (IsValidHeaderName(name) && IsValidHeaderValue(value)) {
            t->headers.emplace(name, value);
        } else if (IsValidHeaderName(name)) {
            LogFormat(LOG_ERROR,
                      "CurlHTTPServiceBackend: header \"%s\" dropped: its value holds a line break", name);
        } else {
            LogMessage(LOG_ERROR, kLogChannel, "CurlHTTPServiceBackend: header with an invalid name dropped");
        }
    }
    t->maxBodyBytes = settings_.maxBodyBytes;
    t->maxDownloadBytes = settings_.maxDownloadBytes;
    if (file) {
        t->isDownload = true;
        t->file = *file;
    }
    t->urlValid = ParseURL(t->url, t->parts);
    const uint32_t id = t->id;
    {
        std::lock_guard<Spinlock> guard(state_->lock);
        state_->table[id] = std::move(completion);
        state_->incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(state_->multi);
    return id;
}

void CurlHTTPServiceBackend::CancelRequest(uint32_t requestId) {
    if (!state_) return;
    {
        std::lock_guard<Spinlock> guard(state_->lock);
        if (state_->table.erase(requestId) == 0) return;
        state_->cancelled.push_back(requestId);
    }
    curl_multi_wakeup(state_->multi);
}

void CurlHTTPServiceBackend::SetCookie(const HTTPCookie& cookie) {
    cookies_->SetCookie(cookie.domain, cookie.name, cookie.value);
}

std::unique_ptr<CurlHTTPServiceBackend> CreateCurlHTTPServiceBackend(const CurlHTTPSettings& settings) {
    return std::make_unique<CurlHTTPServiceBackend>(settings);
}

}  // namespace lorimo
