#pragma once
// Fixtures of the OpenGL tests, which draw on Mesa's llvmpipe through EGL.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"

namespace lorimo::render::testing {

// One graphics device for each test suite.
class GLDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(platform::GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
    }
    static void TearDownTestSuite() { platform::GetGLDevice().Shutdown(); }
};

// A render system on the OpenGL backend for each test, with its first frame begun.
class GLRenderSystemTest : public GLDeviceTest {
protected:
    void SetUp() override {
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }

    RenderSystem system;
};

using RGBA = std::array<int, 4>;

// Submits what the context recorded and reads its whole target back, top row first.
inline std::vector<RGBA> SubmitAndReadBack(IRenderContext& context) {
    context.Submit();
    const TSize<int> size = context.GetSize();
    std::vector<uint8_t> bytes(size_t(size.width) * size_t(size.height) * 4, 0xCD);
    context.ReadPixels(0, 0, size.width, size.height, bytes.data());
    std::vector<RGBA> pixels;
    pixels.reserve(bytes.size() / 4);
    for (size_t i = 0; i < bytes.size(); i += 4) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return pixels;
}

}  // namespace lorimo::render::testing
