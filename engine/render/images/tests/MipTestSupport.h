#pragma once
// A running render system (recording backend) and job system for mip image tests, with a pump
// that delivers jobs and draws empty frames, and patterned source pictures on disk.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "engine/image/ImageData.h"
#include "engine/image/ImageWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render::test {

// A provider that leaves the level layout and files to the test.
class QuietProvider final : public IMipImageProvider {
public:
    void Start(MipImage*) override {}
    void OnFinished() override {}
    void Cancel() override {}
    void Prioritize() override {}
    void PrioritizeLevel(int32_t) override {}
};

// A picture whose every pixel differs from its neighbours, so that a misplaced tile shows.
inline image::ImageDataPtr MakePattern(int32_t w, int32_t h) {
    image::ImageDataPtr data = image::AllocateImage(w, h, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t p[4] = {uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(120 + (x + y) % 130)};
            std::memcpy(data->Row(y) + x * 4, p, 4);
        }
    return data;
}

inline Path WritePattern(const std::string& file, int32_t w, int32_t h,
                         image::ImageFileFormat format = image::ImageFileFormat::PNG) {
    const Path path(PathLocation::NONE, file);
    image::WriteImage(*MakePattern(w, h), path, format, 0);
    return path;
}

class MipImageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        JobSystemSettings settings;
        settings.numberOfWorkers = 1;
        ASSERT_TRUE(GetJobSystem()->Start(&scheduler, settings));
        system.SetBackendFactory([] { return std::make_unique<RecordingBackend>(); });
        ASSERT_TRUE(system.Init(nullptr));
    }
    void TearDown() override {
        system.GetImageResources()->ReleaseAll();
        system.Shutdown();
        GetJobSystem()->Stop();
    }
    // Delivers finished jobs and draws empty frames (which run the image streamer) until done.
    bool PumpUntil(const std::function<bool()>& done, int rounds = 0) {
        // Without a count of rounds: until `done`, the time-out only ending a wait for something that
        // never comes. With one: that many rounds (for what must not happen).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; rounds > 0 ? i < rounds : std::chrono::steady_clock::now() < giveUp; ++i) {
            if (done()) return true;
            GetJobSystem()->Update();
            scheduler.RunPendingOperations();
            system.BeginFrame();
            system.EndFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    ImageResourceManager& Resources() { return *system.GetImageResources(); }
    void Release(MipImage* image) { Resources().ReleaseImageResource(image); }

    lorimo::test::TempDir dir;
    EngineScheduler scheduler;
    RenderSystem system;
};

}  // namespace lorimo::render::test
