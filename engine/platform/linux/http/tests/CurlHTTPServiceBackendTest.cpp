#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/platform/linux/http/tests/TestHTTPServer.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo {
namespace {

using namespace std::chrono_literals;

// Completions as they arrive on the backend thread.
class Completions {
public:
    HTTPCompletion Callback() {
        return [this](uint32_t id, HTTPResponse response) {
            std::lock_guard lock(mutex_);
            ++calls_;
            threads_.push_back(std::this_thread::get_id());
            got_.emplace(id, std::move(response));
            cv_.notify_all();
        };
    }
    std::optional<HTTPResponse> Wait(uint32_t id, std::chrono::milliseconds timeout = 15s) {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [&] { return got_.count(id) != 0; })) return std::nullopt;
        return got_.at(id);
    }
    int Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<uint32_t, HTTPResponse> got_;
    std::vector<std::thread::id> threads_;
    int calls_ = 0;
};

HTTPRequest Get(const std::string& url, HTTPHeaders headers = {}) {
    return HTTPRequest(url, kHTTPMethodGet, std::move(headers), "");
}

class CurlBackendTest : public ::testing::Test {
protected:
    void SetUp() override { backend.Init(); }

    // The body of a 200 answer to a GET, or a text that names what went wrong.
    std::string Fetch(const std::string& url, HTTPHeaders headers = {}) {
        const uint32_t id = backend.SendRequest(Get(url, std::move(headers)), done.Callback());
        auto response = done.Wait(id);
        if (!response) return "<no answer>";
        if (response->code != HTTP_OK) return "<" + std::to_string(response->code) + ">";
        return response->BodyText();
    }
    Path File(const std::string& name) { return Path(PathLocation::NONE, dir / name); }

    test::LogCapture log;  // first in, last out: the backend thread logs until it is joined
    test::TempDir dir;
    test::TestHTTPServer server;
    Completions done;
    CurlHTTPServiceBackend backend;
};

TEST_F(CurlBackendTest, AnswersArriveWithTheirCodeAndBodyOnTheBackendThread) {
    const struct {
        const char* path;
        int code;
        const char* body;
    } cases[] = {
        {"/ok", 200, "hello"},
        {"/missing", 404, "no such page"},  // an error page is delivered like any body
        {"/busy", 503, "busy"},
    };
    uint32_t expectedId = 1;
    for (const auto& c : cases) {
        const uint32_t id = backend.SendRequest(Get(server.URL(c.path)), done.Callback());
        EXPECT_EQ(id, expectedId++);
        auto response = done.Wait(id);
        ASSERT_TRUE(response) << c.path;
        EXPECT_EQ(response->code, c.code) << c.path;
        EXPECT_EQ(response->BodyText(), c.body) << c.path;
    }
    for (std::thread::id thread : done.Threads()) EXPECT_NE(thread, std::this_thread::get_id());

    // Init starts over with id 1.
    backend.Init();
    EXPECT_EQ(backend.SendRequest(Get(server.URL("/ok")), done.Callback()), 1u);
}

TEST_F(CurlBackendTest, PostSendsBodyAndMethodAndEveryOtherCodeIsAGetWithoutBody) {
    const struct {
        int32_t method;
        const char* expected;
    } cases[] = {
        {kHTTPMethodPost, "POST a=1&b=2|probe|"},
        {kHTTPMethodGet, "GET |probe|"},
        {7, "GET |probe|"},
        {-1, "GET |probe|"},
    };
    for (const auto& c : cases) {
        HTTPRequest request(server.URL("/echo"), c.method, {{"X-Probe", "probe"}}, "a=1&b=2");
        const uint32_t id = backend.SendRequest(request, done.Callback());
        auto response = done.Wait(id);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->code, HTTP_OK);
        EXPECT_EQ(response->BodyText(), c.expected) << c.method;
    }

    // A large body goes out whole, without waiting for a 100-continue.
    const std::string big(2 * 1024 * 1024, 'x');
    const uint32_t id = backend.SendRequest(HTTPRequest(server.URL("/echo"), kHTTPMethodPost,
                                                        {{"Content-Type", "application/octet-stream"}}, big),
                                            done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_OK);
    EXPECT_TRUE(response->BodyText() == "POST " + big + "||") << response->body.size();
}

TEST_F(CurlBackendTest, HeadersThatWouldInjectLinesAreDropped) {
    HTTPHeaders headers{{"X-Probe", "fine"}, {"X-Other", "1\r\nX-Injected: yes"}, {"Bad Name", "1"}};
    EXPECT_EQ(Fetch(server.URL("/echo"), headers), "GET |fine|");
    EXPECT_TRUE(log.Contains("header \"X-Other\" dropped"));
}

TEST_F(CurlBackendTest, NoAnswerGives999AndNothingElse) {
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(test::TestHTTPServer::UnusedPort());
    const uint32_t plain = backend.SendRequest(Get(unreachable + "/x?token=secret"), done.Callback());
    const uint32_t download = backend.DownloadFile(Get(unreachable + "/y"), File("d/y.bin"), done.Callback());
    for (uint32_t id : {plain, download}) {
        auto response = done.Wait(id);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->code, HTTP_NO_RESPONSE);
        EXPECT_TRUE(response->body.empty());
    }
    EXPECT_TRUE(log.Contains("ERROR HTTP request failed, response is nil: "));
    EXPECT_TRUE(log.Contains("ERROR HTTP download failed, response is nil: "));
    EXPECT_FALSE(test::TempDir::Exists(dir / "d/y.bin"));

    // URLs the backend will not open complete the same way.
    for (const char* url : {"not a url", "file:///etc/passwd", "ftp://127.0.0.1/", ""}) {
        const uint32_t id = backend.SendRequest(Get(url), done.Callback());
        auto response = done.Wait(id);
        ASSERT_TRUE(response) << url;
        EXPECT_EQ(response->code, HTTP_NO_RESPONSE) << url;
        EXPECT_TRUE(response->body.empty()) << url;
    }
    EXPECT_EQ(done.Calls(), 6);
    for (const std::string& line : log.All()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(CurlBackendTest, ConnectTimeOutGives999) {
    // A listener whose queue is full and that never accepts: further connections hang in the
    // handshake until the connect time-out ends them.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof(addr);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(100ms);

    CurlHTTPServiceBackend impatient({.connectTimeoutMs = 300});
    impatient.Init();
    const auto start = std::chrono::steady_clock::now();
    const uint32_t id = impatient.SendRequest(
        Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"), done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_NO_RESPONSE);
    // Ended by the time-out, not refused at once. (Without the time-out curl would wait minutes,
    // and the wait above would give up first.)
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_TRUE(log.Contains("ERROR HTTP request failed, response is nil: "));
    impatient.Shutdown();
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST_F(CurlBackendTest, AnswerThatBreaksOffIsLoggedByHostAndPathOnly) {
    CurlHTTPServiceBackend impatient(
        {.connectTimeoutMs = 5000, .lowSpeedLimitBytes = 1, .lowSpeedTimeSeconds = 1});
    impatient.Init();
    const uint32_t plain = impatient.SendRequest(Get(server.URL("/trickle?token=secret")), done.Callback());
    const uint32_t download =
        impatient.DownloadFile(Get(server.URL("/trickle?token=secret")), File("t.bin"), done.Callback());
    for (uint32_t id : {plain, download}) {
        auto response = done.Wait(id);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->code, HTTP_NO_RESPONSE);
        EXPECT_TRUE(response->body.empty());
    }
    // Ended by the low-speed limit while the server still held the rest back.
    EXPECT_EQ(server.HoldsEnded(), 0);
    const std::string where = server.URL("/trickle");
    EXPECT_TRUE(log.Contains("ERROR HTTP request (" + where + ") failed: "));
    EXPECT_TRUE(log.Contains("ERROR HTTP download (" + where + ") failed: "));
    for (const std::string& line : log.All()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // The broken-off bytes are not left behind as if they were the file.
    EXPECT_FALSE(test::TempDir::Exists(dir / "t.bin"));
    impatient.Shutdown();
}

TEST_F(CurlBackendTest, DownloadsStreamIntoTheirFileWhateverTheCode) {
    const uint32_t big =
        backend.DownloadFile(Get(server.URL("/big")), File("sub/dir/big.bin"), done.Callback());
    const uint32_t missing =
        backend.DownloadFile(Get(server.URL("/missing")), File("missing.html"), done.Callback());
    auto bigResponse = done.Wait(big);
    auto missingResponse = done.Wait(missing);
    ASSERT_TRUE(bigResponse && missingResponse);

    EXPECT_EQ(bigResponse->code, HTTP_OK);
    EXPECT_TRUE(bigResponse->body.empty());
    EXPECT_TRUE(test::TempDir::Read(dir / "sub/dir/big.bin") == test::TestHTTPServer::BigBody());

    EXPECT_EQ(missingResponse->code, HTTP_NOT_FOUND);
    EXPECT_TRUE(missingResponse->body.empty());
    EXPECT_EQ(test::TempDir::Read(dir / "missing.html"), "no such page");
}

TEST_F(CurlBackendTest, DownloadNeverFollowsALinkPlantedAtItsFile) {
    test::TempDir::Write(dir / "victim", "precious");
    std::filesystem::create_symlink(dir / "victim", dir / "planted.bin");
    std::filesystem::create_symlink(dir / "victim", dir / "planted-empty.bin");
    const uint32_t id = backend.DownloadFile(Get(server.URL("/ok")), File("planted.bin"), done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_OK);
    EXPECT_EQ(test::TempDir::Read(dir / "victim"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "planted.bin"));
    EXPECT_EQ(test::TempDir::Read(dir / "planted.bin"), "hello");
    // The file was written under a temporary name of its own, which is gone.
    EXPECT_EQ(dir.EntryCount(dir.path()), 3u);
}

TEST_F(CurlBackendTest, PlainBodyLargerThanTheLimitFailsAndIsLetGo) {
    CurlHTTPServiceBackend bounded({.maxBodyBytes = 1 << 20});
    bounded.Init();
    Completions answers;  // ids of this backend start at 1 too
    const uint32_t big = bounded.SendRequest(Get(server.URL("/big?token=secret")), answers.Callback());
    const uint32_t small = bounded.SendRequest(Get(server.URL("/ok")), answers.Callback());
    // A download streams to its file and is not held in memory, so the limit does not apply.
    const uint32_t file = bounded.DownloadFile(Get(server.URL("/big")), File("big.bin"), answers.Callback());
    auto bigResponse = answers.Wait(big);
    auto smallResponse = answers.Wait(small);
    auto fileResponse = answers.Wait(file);
    ASSERT_TRUE(bigResponse && smallResponse && fileResponse);
    EXPECT_EQ(bigResponse->code, HTTP_NO_RESPONSE);
    EXPECT_TRUE(bigResponse->body.empty());
    EXPECT_TRUE(log.Contains("the answer's body is larger than the limit of 1048576 bytes"));
    EXPECT_EQ(smallResponse->code, HTTP_OK);
    EXPECT_EQ(smallResponse->BodyText(), "hello");
    EXPECT_EQ(fileResponse->code, HTTP_OK);
    EXPECT_EQ(std::filesystem::file_size(dir / "big.bin"), test::TestHTTPServer::BigBody().size());
    for (const std::string& line : log.All()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    bounded.Shutdown();

    // The default holds an ordinary large answer.
    EXPECT_EQ(Fetch(server.URL("/big")).size(), test::TestHTTPServer::BigBody().size());
}

TEST_F(CurlBackendTest, DownloadLargerThanItsLimitFailsAndLeavesNoFile) {
    CurlHTTPServiceBackend bounded({.maxDownloadBytes = 1 << 20});
    bounded.Init();
    Completions answers;
    const uint32_t big = bounded.DownloadFile(Get(server.URL("/big")), File("big.bin"), answers.Callback());
    const uint32_t small = bounded.DownloadFile(Get(server.URL("/ok")), File("ok.bin"), answers.Callback());
    auto bigResponse = answers.Wait(big);
    auto smallResponse = answers.Wait(small);
    ASSERT_TRUE(bigResponse && smallResponse);
    EXPECT_EQ(bigResponse->code, HTTP_NO_RESPONSE);
    EXPECT_TRUE(log.Contains("the answer's body is larger than the limit of 1048576 bytes"));
    EXPECT_FALSE(test::TempDir::Exists(dir / "big.bin"));
    EXPECT_EQ(smallResponse->code, HTTP_OK);
    EXPECT_EQ(test::TempDir::Read(dir / "ok.bin"), "hello");
    EXPECT_EQ(dir.EntryCount(dir.path()), 1u) << "no temporary file stays behind";
    bounded.Shutdown();
}

TEST_F(CurlBackendTest, DownloadWriteFailureIsAFailureNotA200) {
    // The parent of the file is a regular file, so the file cannot be created.
    test::TempDir::Write(dir / "blocker", "x");
    const uint32_t id =
        backend.DownloadFile(Get(server.URL("/big")), File("blocker/big.bin"), done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_NO_RESPONSE);
    EXPECT_TRUE(log.Contains("ERROR CurlHTTPServiceBackend: writing the download of " + server.URL("/big")));

    // A write that fails half-way (the file-size limit stands in for a full disk): no file is
    // left, and the answer is 999 although the server said 200.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const uint32_t partial =
        backend.DownloadFile(Get(server.URL("/big")), File("partial.bin"), done.Callback());
    auto partialResponse = done.Wait(partial);
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(partialResponse);
    EXPECT_EQ(partialResponse->code, HTTP_NO_RESPONSE);
    EXPECT_FALSE(test::TempDir::Exists(dir / "partial.bin"));
    EXPECT_EQ(dir.EntryCount(dir.path()), 1u);  // the blocker only: no temporary file stays
}

TEST_F(CurlBackendTest, CancelledRequestNeverCompletes) {
    const uint32_t plain = backend.SendRequest(Get(server.URL("/slow")), done.Callback());
    const uint32_t download =
        backend.DownloadFile(Get(server.URL("/trickle")), File("c.bin"), done.Callback());
    std::this_thread::sleep_for(200ms);  // both are under way
    backend.CancelRequest(plain);
    backend.CancelRequest(download);
    backend.CancelRequest(plain);  // twice: nothing
    backend.CancelRequest(12345);  // unknown: nothing
    // Cancelled at once, likely before the backend thread saw it; the server holds the answer
    // back until it is released, so the cancel always comes first however slow this thread is.
    const uint32_t early = backend.SendRequest(Get(server.URL("/slow")), done.Callback());
    backend.CancelRequest(early);
    server.ReleaseSlow();

    // The backend goes on working, and the cancelled ones stay silent.
    EXPECT_EQ(Fetch(server.URL("/ok")), "hello");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(done.Calls(), 1);
    EXPECT_FALSE(test::TempDir::Exists(dir / "c.bin"));
}

TEST_F(CurlBackendTest, ShutdownWithRequestsInFlightNeverCallsBack) {
    for (int i = 0; i < 3; ++i) backend.SendRequest(Get(server.URL("/slow")), done.Callback());
    backend.DownloadFile(Get(server.URL("/trickle")), File("s.bin"), done.Callback());
    backend.SendRequest(Get(server.URL("/ok")), done.Callback());  // may or may not beat the shutdown
    std::this_thread::sleep_for(200ms);
    const int before = done.Calls();

    backend.Shutdown();
    EXPECT_EQ(server.HoldsEnded(), 0) << "Shutdown waited for the server's answers";
    server.ReleaseSlow();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(done.Calls(), before);
    EXPECT_LE(before, 1);
    EXPECT_FALSE(test::TempDir::Exists(dir / "s.bin"));

    // Requests made when the backend is not running are refused with id 0.
    EXPECT_EQ(backend.SendRequest(Get(server.URL("/ok")), done.Callback()), 0u);
    backend.CancelRequest(1);
}

TEST_F(CurlBackendTest, CookiesGoToTheirDomainAndPathOnly) {
    backend.SetCookie({"127.0.0.1", "sid", "abc"});
    EXPECT_EQ(Fetch(server.URL("/cookies")), "sid=abc|");
    EXPECT_EQ(Fetch(server.URL("/cookies", "localhost")), "|");  // another host

    // Cookies set by an answer come back to their own path only.
    const std::string setUrl = server.URL("/set-cookie?c=") + URLEncode("deep=1; Path=/cookies/deep") +
                               "&c=" + URLEncode("all=2; Max-Age=100");
    EXPECT_EQ(Fetch(setUrl), "set");
    EXPECT_EQ(Fetch(server.URL("/cookies")), "sid=abc; all=2|");
    EXPECT_EQ(Fetch(server.URL("/cookies/deep/x")), "deep=1; sid=abc; all=2|");
    EXPECT_EQ(Fetch(server.URL("/cookies/deeper")), "sid=abc; all=2|");

    // A cookie the caller sets itself is sent as it is, instead of the stored ones.
    EXPECT_EQ(Fetch(server.URL("/cookies"), {{"Cookie", "mine=1"}}), "mine=1|");

    // Expiry removes a cookie.
    EXPECT_EQ(Fetch(server.URL("/set-cookie?c=") + URLEncode("all=; Max-Age=0")), "set");
    EXPECT_EQ(Fetch(server.URL("/cookies")), "sid=abc|");

    const auto stored = backend.GetCookieStore().GetAll(static_cast<int64_t>(std::time(nullptr)));
    ASSERT_EQ(stored.size(), 2u);
    // The engine's cookie: its host only, path "/", no expiry.
    EXPECT_EQ(stored[0].name, "sid");
    EXPECT_EQ(stored[0].value, "abc");
    EXPECT_EQ(stored[0].domain, "127.0.0.1");
    EXPECT_EQ(stored[0].path, "/");
    EXPECT_TRUE(stored[0].hostOnly);
    EXPECT_EQ(stored[0].expires, 0);
    EXPECT_EQ(stored[1].name, "deep");
    EXPECT_EQ(stored[1].path, "/cookies/deep");
}

TEST_F(CurlBackendTest, RedirectsCarryCookiesAndCredentialsOnlyWithinTheirOrigin) {
    backend.SetCookie({"127.0.0.1", "sid", "abc"});
    backend.SetCookie({"localhost", "other", "xyz"});
    const auto via = [&](int status, const std::string& to) {
        return server.URL("/redirect?status=" + std::to_string(status) + "&to=" + URLEncode(to));
    };
    const HTTPHeaders auth{{"Authorization", "Bearer t"}};
    // Same origin: cookies and credentials stay.
    EXPECT_EQ(Fetch(via(302, server.URL("/cookies")), auth), "sid=abc|Bearer t");
    // Another host: its own cookies, none of the first host's, and no credentials.
    EXPECT_EQ(Fetch(via(302, server.URL("/cookies", "localhost")), auth), "other=xyz|");
    // A redirect to a scheme we do not open ends with 999.
    EXPECT_EQ(Fetch(via(302, "file:///etc/passwd")), "<999>");
    // A relative location is taken against the URL it came from.
    EXPECT_EQ(Fetch(via(302, "/cookies"), auth), "sid=abc|Bearer t");

    const struct {
        int status;
        const char* expected;
    } methods[] = {
        {301, "GET ||"}, {302, "GET ||"}, {303, "GET ||"}, {307, "POST body||"}, {308, "POST body||"},
    };
    for (const auto& m : methods) {
        HTTPRequest post(via(m.status, server.URL("/echo")), kHTTPMethodPost, {}, "body");
        const uint32_t id = backend.SendRequest(post, done.Callback());
        auto response = done.Wait(id);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->BodyText(), m.expected) << m.status;
    }

    // A download follows the redirect and writes only the final body.
    const uint32_t id =
        backend.DownloadFile(Get(via(302, server.URL("/ok"))), File("r.txt"), done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_OK);
    EXPECT_EQ(test::TempDir::Read(dir / "r.txt"), "hello");
}

TEST_F(CurlBackendTest, EndlessRedirectsEndWith999) {
    CurlHTTPServiceBackend limited({.maxRedirects = 3});
    limited.Init();
    const uint32_t id = limited.SendRequest(Get(server.URL("/loop")), done.Callback());
    auto response = done.Wait(id);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->code, HTTP_NO_RESPONSE);
    EXPECT_TRUE(log.Contains("too many redirects"));
    limited.Shutdown();
}

}  // namespace
}  // namespace lorimo
