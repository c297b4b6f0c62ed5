// The engine's HTTP service with the curl backend installed, against the real test server:
// answers reach the main thread, downloads land at their destination and nothing else stays.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"
#include "engine/platform/linux/http/tests/TestHTTPServer.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/FileSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo {
namespace {

using namespace std::chrono_literals;

class HTTPServiceOverCurlTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineScheduler(&scheduler);
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        backend = CreateCurlHTTPServiceBackend();
        backend->Init();
        SetHTTPServiceBackend(backend.get());
        SetHTTPService(&service);
    }
    void TearDown() override {
        service.CancelAllRequests();
        SetHTTPService(nullptr);
        UnsetHTTPServiceBackend();
        backend->Shutdown();
        backend.reset();
        GetJobSystem()->Stop();
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }

    // Runs the main thread's share until `done` holds and the file jobs have settled.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!(done() && GetJobSystem()->IsIdle() && scheduler.IsIdle())) {
            if (std::chrono::steady_clock::now() > end) return false;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    Path P(const std::string& name) { return Path(PathLocation::NONE, dir / name); }

    test::TempDir dir;
    test::TestHTTPServer server;
    EngineScheduler scheduler;
    std::unique_ptr<CurlHTTPServiceBackend> backend;
    HTTPService service;
};

TEST_F(HTTPServiceOverCurlTest, AnswersAndDownloadsReachTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    int plainCode = 0;
    std::string plainBody;
    service.SendRequest(HTTPRequest(server.URL("/echo"), kHTTPMethodPost, {}, "x=1"),
                        [&](uint32_t, HTTPResponse r) {
                            EXPECT_EQ(std::this_thread::get_id(), mainThread);
                            plainCode = r.code;
                            plainBody = r.BodyText();
                        });
    int bigCode = 0;
    int missingCode = 0;
    service.DownloadFile(HTTPRequest(server.URL("/big"), kHTTPMethodGet, {}, ""), P("c/big.bin"),
                         [&](uint32_t, HTTPResponse r) { bigCode = r.code; });
    service.DownloadFile(HTTPRequest(server.URL("/missing"), kHTTPMethodGet, {}, ""), P("c/missing.bin"),
                         [&](uint32_t, HTTPResponse r) { missingCode = r.code; });
    ASSERT_TRUE(PumpUntil([&] { return plainCode && bigCode && missingCode; }));

    EXPECT_EQ(plainCode, 200);
    EXPECT_EQ(plainBody, "POST x=1||");
    EXPECT_EQ(bigCode, 200);
    EXPECT_TRUE(test::TempDir::Read(dir / "c/big.bin") == test::TestHTTPServer::BigBody());
    EXPECT_EQ(missingCode, 404);
    EXPECT_FALSE(test::TempDir::Exists(dir / "c/missing.bin"));
    EXPECT_EQ(dir.EntryCount(dir / "c"), 1u);  // no temporary file stays behind

    // A cookie set through the service goes out with the next request to its host.
    service.SetCookie({"127.0.0.1", "sid", "abc"});
    std::string cookies;
    service.SendRequest(HTTPRequest(server.URL("/cookies"), kHTTPMethodGet, {}, ""),
                        [&](uint32_t, HTTPResponse r) { cookies = r.BodyText(); });
    ASSERT_TRUE(PumpUntil([&] { return !cookies.empty(); }));
    EXPECT_EQ(cookies, "sid=abc|");
}

TEST_F(HTTPServiceOverCurlTest, LinksPlantedAtTheDownloadNamesAreNeverFollowed) {
    // Links at the service's temporary names for the destination (its counter's first values)
    // and at the destination itself, all pointing at a file that must stay as it is.
    test::TempDir::Write(dir / "victim", "precious");
    std::filesystem::create_directories(dir / "dl");
    const Path destination = P("dl/file.bin");
    for (int n = 0; n <= 32; ++n)
        std::filesystem::create_symlink(dir / "victim", GetFileSystem().GetFullPath(MakeDownloadTemporaryPath(destination, n)));
    std::filesystem::create_symlink(dir / "victim", dir / "dl/file.bin");

    int code = 0;
    service.DownloadFile(HTTPRequest(server.URL("/ok"), kHTTPMethodGet, {}, ""), destination,
                         [&](uint32_t, HTTPResponse r) { code = r.code; });
    ASSERT_TRUE(PumpUntil([&] { return code != 0; }));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(test::TempDir::Read(dir / "victim"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "dl/file.bin"));
    EXPECT_EQ(test::TempDir::Read(dir / "dl/file.bin"), "hello");
}

TEST_F(HTTPServiceOverCurlTest, HostileJSONAnswerEndsAsAFailure) {
    int calls = 0;
    bool succeeded = true;
    bool isNull = false;
    service.SendRequest(HTTPRequest(server.URL("/nested"), kHTTPMethodGet, {}, ""),
                        JSONResponseCallback([&](uint32_t, HTTPResponseCode code, Json::Value& json, bool success) {
                            ++calls;
                            EXPECT_EQ(code, 200);
                            succeeded = success;
                            isNull = json.isNull();
                        }));
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(isNull);
}

TEST_F(HTTPServiceOverCurlTest, CancelledDownloadLeavesNoFileAndNoCallback) {
    int callbacks = 0;
    const uint32_t id = service.DownloadFile(HTTPRequest(server.URL("/trickle"), kHTTPMethodGet, {}, ""),
                                             P("d/t.bin"), [&](uint32_t, HTTPResponse) { ++callbacks; });
    std::this_thread::sleep_for(200ms);
    service.CancelRequest(id);
    server.ReleaseSlow();
    const auto until = std::chrono::steady_clock::now() + 300ms;
    ASSERT_TRUE(PumpUntil([&] { return std::chrono::steady_clock::now() > until; }));
    EXPECT_EQ(callbacks, 0);
    // Neither the destination nor the partial temporary file exists.
    const size_t left = test::TempDir::Exists(dir / "d") ? dir.EntryCount(dir / "d") : 0;
    EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace lorimo
