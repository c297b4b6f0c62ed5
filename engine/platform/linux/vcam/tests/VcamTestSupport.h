#pragma once
// Shared pieces of the virtual camera tests: a graphics device and render system on llvmpipe,
// pictures of one colour, temporary folders, and waiting for another thread with a deadline.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/VirtualCamera.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"

namespace lorimo::nimbo::internal::testing {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lorimo-vcam-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits (generously: the other side is a thread of ours) until the condition holds.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts what the host's listener hears.
class RecordingListener final : public IVirtualCameraEventListener {
public:
    void OnConsumerListUpdated(const std::vector<ConsumerInfo>* consumers) override {
        std::lock_guard<std::mutex> lock(mutex);
        lists.push_back(*consumers);
    }
    void OnProtocolMismatchDetected() override { ++mismatches; }
    size_t ListCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return lists.size();
    }
    std::vector<ConsumerInfo> Last() {
        std::lock_guard<std::mutex> lock(mutex);
        return lists.empty() ? std::vector<ConsumerInfo>{} : lists.back();
    }

    std::mutex mutex;
    std::vector<std::vector<ConsumerInfo>> lists;
    std::atomic<int> mismatches{0};
};

// The process's render system on the OpenGL backend, on llvmpipe through EGL.
class VcamGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(platform::GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
    }
    static void TearDownTestSuite() { platform::GetGLDevice().Shutdown(); }
    void SetUp() override {
        render::RenderSystem& system = render::GetRenderSystem();
        system.SetBackendFactory([]() -> std::unique_ptr<render::RenderBackend> { return render::RenderBackendGL::Create(); });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
    }
    void TearDown() override {
        for (render::IRenderContext* context : pictures_) render::GetRenderSystem().DestroyRenderContext(context);
        pictures_.clear();
        if (render::GetRenderSystem().IsInitialized()) render::GetRenderSystem().Shutdown();
    }
    // A submitted picture of one opaque colour.
    render::IRenderContext& Picture(int w, int h, float r, float g, float b) {
        RenderContextSettings settings;
        settings.name = "test picture";
        render::IRenderContext* context = render::GetRenderSystem().CreateRenderContext(TSize<int>(w, h), settings);
        EXPECT_NE(context, nullptr);
        Color color;
        color.r = r;
        color.g = g;
        color.b = b;
        color.a = 1;
        context->FillRect(color, 0, 0, float(w), float(h));
        context->Submit();
        pictures_.push_back(context);
        return *context;
    }

private:
    std::vector<render::IRenderContext*> pictures_;
};

}  // namespace lorimo::nimbo::internal::testing
