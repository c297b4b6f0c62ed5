#pragma once
// Fixtures of the OpenGL tests, which draw on Mesa's llvmpipe through EGL.

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace lorimo::render::testing
