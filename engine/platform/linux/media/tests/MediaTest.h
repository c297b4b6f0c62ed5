#pragma once
// The fixture of the media tests: the graphics device on llvmpipe, the audio graph, and a fresh
// folder for the test's movies.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/gl/GLDevice.h"

namespace lorimo::platform::testing {

class MediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(GetGLDevice().Init(false)) << "an EGL context must be available (Mesa llvmpipe)";
        ASSERT_TRUE(GetLinuxAudioGraph()->Init());
    }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lorimo-media-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        GetGLDevice().CommitAndWait();  // drawn pictures are released once the device is done with them
        std::filesystem::remove_all(dir_);
    }

    std::string MoviePath(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

}  // namespace lorimo::platform::testing
