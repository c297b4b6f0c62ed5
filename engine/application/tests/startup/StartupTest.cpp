// The engine application started for real: Linux platform pieces, GL graphics on llvmpipe in an X
// window (CTest runs this under xvfb-run), the audio graph without a sound server, the
// test-pattern camera, and the engine's HTTP service against a loopback server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "engine/application/LorimoNimboApplication.h"
#include "engine/application/LorimoNimboApplicationImpl.h"
#include "engine/application/VideoCameraController.h"
#include "engine/application/tests/startup/TestXWindow.h"
#include "engine/platform/linux/camera/SyntheticCamera.h"
#include "engine/platform/linux/http/CookieStore.h"
#include "engine/render/RenderContext.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/Window.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::nimbo {
namespace {

// A plain X11 window of 640 x 360 for the engine view to draw into.
class XWindow final : public platform::Window {
public:
    XWindow() : x_(nimbo::startup::OpenTestXWindow(640, 360)) {}
    ~XWindow() override { nimbo::startup::CloseTestXWindow(x_); }
    bool IsOpen() const { return x_.display != nullptr; }
    platform::WindowSize GetSize() override { return {640, 360}; }
    float GetContentsScale() override { return 1.0f; }
    uint64_t GetNativeWindowId() override { return x_.window; }

private:
    nimbo::startup::TestXWindow x_;
};

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("ok", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            slowStarted_ = true;
            while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        release_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool SlowStarted() const { return slowStarted_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> slowStarted_{false};
    std::atomic<bool> release_{false};
};

// Runs the main thread's share of the engine until done holds (false after 20 s).
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        GetEngine().RunJobsAndOperations(10);
        GetEngine().RunPendingOperations();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(ApplicationStartupTest, InitBringsUpEveryStageAndStopCancelsTransfers) {
    XWindow window;
    if (!window.IsOpen()) GTEST_SKIP() << "no X display: CTest runs this test under xvfb-run";
    test::TempDir dir;
    LoopbackServer server;
    EngineInitParams params;
    params.fileSystemConfig.appData = dir / "data";
    params.fileSystemConfig.cache = dir / "cache";
    params.fileSystemConfig.temporary = dir / "tmp";
    params.configOverrides["core.camera.show_test_pattern"] = true;
    params.configOverrides["nimbo.video_frame_rate"] = 25;

    LorimoNimboApplication app;
    // A failed assertion must not leave the engine running past the test.
    struct StopGuard {
        LorimoNimboApplication& app;
        ~StopGuard() {
            if (app.IsInitialized()) app.Stop();
        }
    } guard{app};
    {
        // Without a virtual camera the start fails unless that is allowed.
        test::LogCapture log;
        EXPECT_FALSE(app.Init(params, nullptr, &window, Path(PathLocation::NONE, dir / "res"),
                              Path(PathLocation::NONE, dir / "work"), true));
        EXPECT_TRUE(log.Contains("ERROR LorimoNimboApplicationImpl::Init: failed to init virtual camera streaming"));
        EXPECT_TRUE(log.Contains("ERROR LorimoNimboApplication::Init: impl init failed"));
        EXPECT_FALSE(GetEngine().IsInitialized());
    }
    app.SetAllowMissingVirtualCamera(true);
    ASSERT_TRUE(app.Init(params, nullptr, &window, Path(PathLocation::NONE, dir / "res"),
                         Path(PathLocation::NONE, dir / "work"), true));
    EXPECT_TRUE(app.IsInitialized());
    internal::LorimoNimboApplicationImpl& impl = app.GetImpl();
    EXPECT_EQ(impl.GetConfig().videoFrameRate, 25);
    EXPECT_EQ(impl.GetFrameInterval(), 40'000'000);
    EXPECT_EQ(impl.GetViewport(), (IntRect{0, 0, 640, 360}));
    EXPECT_TRUE(GetEngine().IsAudioInitialized());
    ASSERT_NE(impl.GetCompositingContext(), nullptr);
    EXPECT_EQ(impl.GetCompositingContext()->GetSize(), TSize<int>(1920, 1080));
    EXPECT_EQ(app.GetVideoRecordingSession()->GetWidth(), 1920);

    CameraList cameras;
    app.GetVideoCameraController()->ListCameras(cameras);
    ASSERT_FALSE(cameras.empty());
    EXPECT_EQ(cameras.back().first, platform::kSyntheticCameraUid);

    // One frame through the delegate: composite, then draw into the window.
    app.Update(0.0);
    app.PreRender();
    EXPECT_TRUE(app.IsFrameComplete());
    app.Render(window, GetEngineView().GetRenderContext());

    // The engine's HTTP service keeps its cookies in the process's shared jar.
    bool answered = false;
    GetHTTPService()->SendRequest(HTTPRequest(server.Url("/login"), kHTTPMethodGet, {}, ""),
                                  [&](uint32_t, HTTPResponse response) { answered = response.code == 200; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    bool found = false;
    for (const platform::StoredCookie& cookie : platform::SharedCookieStore()->GetAll(int64_t(std::time(nullptr))))
        found = found || (cookie.name == "session" && cookie.value == "abc123");
    EXPECT_TRUE(found);

    // A transfer still running at Stop never completes.
    bool slowCompleted = false;
    GetHTTPService()->SendRequest(HTTPRequest(server.Url("/slow"), kHTTPMethodGet, {}, ""),
                                  [&](uint32_t, HTTPResponse) { slowCompleted = true; });
    ASSERT_TRUE(PumpUntil([&] { return server.SlowStarted(); }));
    app.Stop();
    EXPECT_FALSE(app.IsInitialized());
    EXPECT_FALSE(GetEngine().IsInitialized());
    EXPECT_FALSE(GetEngine().IsAudioInitialized());
    EXPECT_FALSE(slowCompleted);
}

}  // namespace
}  // namespace lorimo::nimbo
