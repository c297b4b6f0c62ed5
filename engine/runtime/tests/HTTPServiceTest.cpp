#include "engine/runtime/HTTPService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/runtime/JobSystem.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"
#include "engine/runtime/tests/TestHTTPBackend.h"

namespace lorimo {
namespace {

using namespace std::chrono_literals;

// "http://test/<code>/<body>" is answered with that code and body.
HTTPResponse Answer(const HTTPRequest& request) {
    const std::string prefix = "http://test/";
    std::string rest = request.url.substr(prefix.size());
    const size_t slash = rest.find('/');
    const int code = std::stoi(rest.substr(0, slash));
    const std::string body = slash == std::string::npos ? "" : rest.substr(slash + 1);
    return HTTPResponse(code, body.data(), static_cast<uint32_t>(body.size()));
}

HTTPRequest Get(const std::string& codeAndBody) {
    return HTTPRequest("http://test/" + codeAndBody, kHTTPMethodGet, {}, {});
}

Path P(const std::string& s) {
    return Path(PathLocation::NONE, s);
}

class HTTPServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineScheduler(&scheduler);
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        backend.Init();
        SetHTTPServiceBackend(&backend);
        SetHTTPService(&service);
    }
    void TearDown() override {
        service.CancelAllRequests();
        SetHTTPService(nullptr);
        UnsetHTTPServiceBackend();
        backend.Shutdown();
        GetJobSystem()->Stop();
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }

    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 30s;  // only a hung request runs into it
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Waits until the backend answered `n` requests and their deliveries are queued, without
    // running them.
    void WaitForAnswers(int n) {
        const auto end = std::chrono::steady_clock::now() + 30s;  // only a hung request runs into it
        while (backend.Answered() < n && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        ASSERT_EQ(backend.Answered(), n);
        ASSERT_FALSE(scheduler.IsIdle());
    }
    bool FilesSettled() { return GetJobSystem()->IsIdle() && scheduler.IsIdle(); }

    EngineScheduler scheduler;
    test::TestHTTPBackend backend{&Answer};
    HTTPService service;
    test::TempDir dir;
};

TEST_F(HTTPServiceTest, PlainRequestsCompleteOnTheMainThread) {
    const auto mainId = std::this_thread::get_id();
    std::vector<std::pair<uint32_t, int>> got;
    std::string body;
    const uint32_t a = service.SendRequest(Get("200/hello"), [&](uint32_t id, HTTPResponse r) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        got.emplace_back(id, r.code);
        body = r.BodyText();
    });
    const uint32_t b = service.SendRequest(Get("503/busy"), [&](uint32_t id, HTTPResponse r) { got.emplace_back(id, r.code); });
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], (std::pair<uint32_t, int>{1, 200}));
    EXPECT_EQ(got[1], (std::pair<uint32_t, int>{2, 503}));
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(service.GetPendingCount(), 0u);

    service.SetCookie({"example.org", "n", "v"});
    ASSERT_EQ(backend.Cookies().size(), 1u);
    EXPECT_EQ(backend.Cookies()[0].value, "v");
}

TEST_F(HTTPServiceTest, DownloadsUseNumberedTemporaryNamesAndMoveOnlyA200IntoPlace) {
    test::LogCapture log;
    struct Got {
        uint32_t id = 0;
        int code = 0;
    };
    Got ok, missing;
    const uint32_t first = service.DownloadFile(Get("200/file body"), P(dir / "c/a.jpg"), [&](uint32_t id, HTTPResponse r) {
        ok = {id, r.code};
        EXPECT_TRUE(r.body.empty());
    });
    service.DownloadFile(Get("404/error page"), P(dir / "c/b.jpg"), [&](uint32_t id, HTTPResponse r) { missing = {id, r.code}; });
    ASSERT_TRUE(PumpUntil([&] { return ok.code != 0 && missing.code != 0 && FilesSettled(); }));
    ASSERT_EQ(backend.Files().size(), 2u);
    EXPECT_EQ(backend.Files()[0], P(dir / "c/a.jpg_2"));
    EXPECT_EQ(backend.Files()[1], P(dir / "c/b.jpg_3"));
    EXPECT_EQ(ok.id, first);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(test::TempDir::Read(dir / "c/a.jpg"), "file body");
    EXPECT_EQ(missing.code, 404);
    EXPECT_FALSE(test::TempDir::Exists(dir / "c/b.jpg"));
    // Temporary files of answered downloads do not stay behind, failed ones included.
    EXPECT_EQ(dir.EntryCount(dir / "c"), 1u);

    EXPECT_EQ(service.DownloadFile(Get("200/x"), Path(PathLocation::DOCUMENTS), nullptr), 0u);
    EXPECT_TRUE(log.Contains("HTTPService::DownloadFile: File path is empty!"));
}

TEST_F(HTTPServiceTest, ADownloadThatCannotBeMovedIntoPlaceIsAFailure) {
    test::LogCapture log;
    test::TempDir::Write(dir / "c/a.jpg/occupied", "a folder is in the way");
    int code = 0;
    service.DownloadFile(Get("200/data"), P(dir / "c/a.jpg"), [&](uint32_t, HTTPResponse r) { code = r.code; });
    ASSERT_TRUE(PumpUntil([&] { return code != 0 && FilesSettled(); }));
    EXPECT_EQ(code, 999);
    EXPECT_TRUE(log.Contains("Failed to rename temporary file from $NONE" + dir / "c/a.jpg_2 to $NONE" + dir / "c/a.jpg"));
    EXPECT_FALSE(test::TempDir::Exists(dir / "c/a.jpg_2"));
    EXPECT_EQ(test::TempDir::Read(dir / "c/a.jpg/occupied"), "a folder is in the way");
}

TEST_F(HTTPServiceTest, CancelBeforeAndAfterTheAnswer) {
    int callbacks = 0;
    auto count = [&](uint32_t, HTTPResponse) { ++callbacks; };

    // Before: the backend is told.
    backend.Hold(true);
    const uint32_t early = service.SendRequest(Get("200/x"), count);
    service.CancelRequest(early);
    EXPECT_EQ(backend.Cancelled(), (std::vector<uint32_t>{early}));
    backend.Hold(false);

    // After the answer arrived, before the main thread delivered it.
    const uint32_t plain = service.SendRequest(Get("200/x"), count);
    const uint32_t download = service.DownloadFile(Get("200/bytes"), P(dir / "d/f.bin"), count);
    WaitForAnswers(2);
    EXPECT_TRUE(test::TempDir::Exists(dir / "d/f.bin_2"));
    service.CancelRequest(plain);
    service.CancelRequest(download);
    service.CancelRequest(download);  // twice: nothing
    service.CancelRequest(12345);     // unknown: nothing
    EXPECT_EQ(backend.Cancelled().size(), 1u);  // the backend had finished with both
    ASSERT_TRUE(PumpUntil([&] { return FilesSettled(); }));
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(test::TempDir::Exists(dir / "d/f.bin_2"));
    EXPECT_FALSE(test::TempDir::Exists(dir / "d/f.bin"));
    EXPECT_EQ(service.GetPendingCount(), 0u);
}

TEST_F(HTTPServiceTest, AnAnswerThatArrivesBeforeTheCallReturnsIsDeliveredOrCancelledLikeAnyOther) {
    backend.SetAnswerInline(true);
    int callbacks = 0;
    const uint32_t delivered = service.SendRequest(Get("200/x"), [&](uint32_t, HTTPResponse) { ++callbacks; });
    const uint32_t cancelled = service.SendRequest(Get("200/y"), [&](uint32_t, HTTPResponse) { ++callbacks; });
    service.CancelRequest(cancelled);
    EXPECT_TRUE(backend.Cancelled().empty());  // answered already: nothing to cancel there
    ASSERT_TRUE(PumpUntil([&] { return scheduler.IsIdle(); }));
    EXPECT_EQ(callbacks, 1);
    EXPECT_NE(delivered, cancelled);
    EXPECT_EQ(service.GetPendingCount(), 0u);
}

TEST_F(HTTPServiceTest, RequestHandlesCancelWhenReleased) {
    backend.Hold(true);
    int callbacks = 0;
    {
        HTTPRequestHandle h(service.SendRequest(Get("200/x"), [&](uint32_t, HTTPResponse) { ++callbacks; }));
        HTTPRequestHandle moved(std::move(h));
        EXPECT_EQ(h.GetId(), 0u);
        EXPECT_EQ(service.GetPendingCount(), 1u);
        h.Release();  // empty: nothing
        EXPECT_EQ(service.GetPendingCount(), 1u);
    }
    EXPECT_EQ(service.GetPendingCount(), 0u);
    backend.Hold(false);

    HTTPRequestHandle done(service.SendRequest(Get("200/x"), [&](uint32_t, HTTPResponse) { ++callbacks; }));
    ASSERT_TRUE(PumpUntil([&] { return callbacks == 1; }));
    done.Reset(0);  // the id is no longer known: nothing happens
    EXPECT_EQ(callbacks, 1);
}

TEST_F(HTTPServiceTest, DownloadItemsReportFailureAndRetryability) {
    struct Case {
        const char* answer;
        bool failed;
        bool retryable;
    } cases[] = {{"503/x", true, true}, {"404/x", true, false}, {"200/x", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        int completions = 0;
        DownloadItem item("id", std::string("http://test/") + c.answer, P(dir / "item.bin"),
                          [&](uint32_t, const DownloadItem&) { ++completions; });
        item.failed = !c.failed;
        EXPECT_NE(DownloadFile(item), 0u);
        ASSERT_TRUE(PumpUntil([&] { return completions == 1; }));
        EXPECT_EQ(item.failed, c.failed);
        EXPECT_EQ(item.retryable, c.retryable);
    }
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(JSONResponse, HandlerIsCalledInEveryCase) {
    struct Case {
        int code;
        std::string body;
        bool success;
        const char* log;
        const char* member;
    } cases[] = {
        {200, "{\"a\": 1 /* note */}", true, nullptr, "a"},
        {200, "", false, "JSON parser error: no data", nullptr},
        {200, "{oops", false, "JSON parsing failed", nullptr},
        {500, "server down", false, "HTTP error: 500, JSON response won't be parsed: server down", nullptr},
        // Nesting past the reader's limit ends as a failed parse, not an exception out of the callback.
        {200, std::string(5000, '[') + std::string(5000, ']'), false, "JSON parsing failed", nullptr},
        {200, Repeat("{\"a\":", 5000) + "1" + std::string(5000, '}'), false, "JSON parsing failed", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        test::LogCapture log;
        int calls = 0;
        JSONResponseCallback callback([&](uint32_t id, HTTPResponseCode code, Json::Value& json, bool success) {
            ++calls;
            EXPECT_EQ(id, 7u);
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(success, c.success);
            if (c.member) {
                EXPECT_EQ(json[c.member].asInt(), 1);
            } else if (c.code == 200) {
                EXPECT_TRUE(json.isNull());  // nothing half-parsed is handed on
            }
        });
        callback(7, HTTPResponse(c.code, c.body.data(), static_cast<uint32_t>(c.body.size())));
        EXPECT_EQ(calls, 1);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.log;
        }
    }
}

TEST(HTTPBackendRegistry, SetKeepsTheFirstAndUnsetTwiceLogsOnce) {
    test::LogCapture log;
    test::TestHTTPBackend a(&Answer), b(&Answer);
    SetHTTPServiceBackend(&a);
    SetHTTPServiceBackend(&b);
    EXPECT_TRUE(log.Contains("SetHTTPServiceBackend: trying to set http service backend multiple times. Set is omitted."));
    EXPECT_EQ(GetHTTPServiceBackend(), &a);
    UnsetHTTPServiceBackend();
    UnsetHTTPServiceBackend();
    EXPECT_EQ(log.Count("UnsetHTTPServiceBackend: http service backend was already unset"), 1u);
    EXPECT_EQ(GetHTTPServiceBackend(), nullptr);
    EXPECT_TRUE(log.Contains("GetHTTPServiceBackend: HTTP service backend is nullptr"));
    EXPECT_EQ(ReplaceHTTPServiceBackend(&b), nullptr);
    EXPECT_EQ(ReplaceHTTPServiceBackend(nullptr), &b);

    HTTPService service;
    EXPECT_EQ(service.SendRequest(Get("200/x"), nullptr), 0u);  // no backend: no id, no completion
}

TEST(HTTPDownloadPaths, TemporaryNames) {
    EXPECT_EQ(MakeDownloadTemporaryPath(Path(PathLocation::CACHE, "x/a.png"), 3), Path(PathLocation::CACHE, "x/a.png_3"));
    EXPECT_EQ(MakeDownloadTemporaryPath(Path(PathLocation::CACHE, "x/a"), 3), Path(PathLocation::CACHE, "x/a._3"));
}

}  // namespace
}  // namespace lorimo
