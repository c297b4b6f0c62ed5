// Animated GIF canvases drawn by the "Paletted image" pipeline on llvmpipe, frame by frame, against
// the CPU reference of the composition rule: every disposal method, transparent indices, local
// palettes in their own rows, a file without a global palette, an interlaced frame, a frame
// partly outside the canvas; and a GIF that plays again after graphics suspend and resume.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/testing/GIFTestSupport.h"
#include "engine/render/testing/PixelCompare.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "foundation/testing/TempDir.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using test::PatternFrame;
using test::TestGIF;
using test::TestGIFFrame;
using test::TestPalette;

double g_nowMs = 0;
double FakeClockMs() { return g_nowMs; }

TestGIFFrame With(TestGIFFrame f, int disposal, int transparent) {
    f.disposalMethod = disposal;
    f.transparent = transparent;
    return f;
}

struct Case {
    const char* name;
    TestGIF gif;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    TestGIF base;
    base.width = 24, base.height = 18, base.background = 2;
    base.globalPalette = TestPalette(8, 1);

    TestGIF keep = base;
    keep.frames = {PatternFrame(0, 0, 24, 18, 8, 0), With(PatternFrame(4, 3, 10, 8, 8, 1), 1, 3),
                   With(PatternFrame(8, 6, 12, 9, 8, 2), 0, 5)};
    cases.push_back({"keep (methods 0 and 1) with transparent pixels", keep});

    TestGIF background = base;
    background.frames = {PatternFrame(0, 0, 24, 18, 8, 0), With(PatternFrame(2, 2, 9, 7, 8, 1), 2, -1),
                         With(PatternFrame(12, 8, 10, 9, 8, 2), 2, 4), PatternFrame(1, 1, 20, 15, 8, 3)};
    background.frames[3].transparent = 0;
    cases.push_back({"restore background: colour without, transparent with a transparent index", background});

    TestGIF previous = base;
    previous.frames = {With(PatternFrame(0, 0, 24, 18, 8, 0), 0, 6), With(PatternFrame(3, 2, 11, 9, 8, 1), 3, 2),
                       With(PatternFrame(6, 5, 12, 10, 8, 2), 3, -1), PatternFrame(0, 0, 6, 6, 8, 3)};
    cases.push_back({"restore previous, twice in a row", previous});

    TestGIF high = base;
    high.frames = {PatternFrame(0, 0, 24, 18, 8, 0), With(PatternFrame(5, 5, 8, 8, 8, 1), 4, -1),
                   With(PatternFrame(7, 1, 8, 8, 8, 2), 7, -1), PatternFrame(0, 0, 3, 3, 8, 3)};
    cases.push_back({"methods 4 to 7 keep the frame", high});

    TestGIF locals;
    locals.width = 20, locals.height = 12;  // no global palette: background transparent
    locals.frames = {PatternFrame(0, 0, 20, 12, 4, 0), With(PatternFrame(2, 3, 10, 6, 16, 1), 2, -1),
                     PatternFrame(5, 0, 9, 12, 2, 2)};
    locals.frames[0].localPalette = TestPalette(4, 3);
    locals.frames[1].localPalette = TestPalette(16, 7);
    locals.frames[2].localPalette = TestPalette(2, 9);
    locals.frames[2].interlaced = true;
    cases.push_back({"local palettes only, an interlaced frame", locals});

    TestGIF outside = base;
    outside.frames = {PatternFrame(0, 0, 24, 18, 8, 0), With(PatternFrame(18, 12, 10, 9, 8, 1), 3, -1),
                      With(PatternFrame(20, 2, 8, 5, 8, 2), 2, -1), PatternFrame(0, 0, 2, 2, 8, 3)};
    cases.push_back({"frames reaching past the canvas", outside});
    return cases;
}

class GIFImageGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        g_nowMs = 1000;
        system = std::make_unique<RenderSystem>(&FakeClockMs);
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system->Init(nullptr));
    }
    void TearDown() override {
        if (system->IsInitialized()) system->Shutdown();
    }

    void Frame(GIFImageImpl* image, bool play) {
        g_nowMs += 1000.0 / 60.0;
        system->BeginFrame();
        if (play && image->GetState() == ImageResourceState::Ready) image->Update(g_nowMs / 1000.0);
        system->EndFrame();
        jobs.jobs.RunPending();
    }
    // Loads until ready, then until every frame is resident (without playing).
    bool LoadAll(GIFImageImpl* image) {
        image->Load();
        jobs.jobs.RunPending();
        for (int i = 0; i < 30 && image->GetState() != ImageResourceState::Ready; ++i) Frame(image, false);
        if (image->GetState() != ImageResourceState::Ready) return false;
        for (const GIFFrame& frame : image->GetFrames()) frame.image->RequestTexture();
        for (int i = 0; i < 10; ++i) Frame(image, false);
        for (const GIFFrame& frame : image->GetFrames())
            if (!frame.image->IsTextureValid()) return false;
        return true;
    }
    static std::vector<uint8_t> Read(GIFImageImpl* image) {
        const TSize<int> size = image->GetSize();
        std::vector<uint8_t> pixels(size_t(size.width * size.height * 4), 0xCD);
        image->GetCanvas()->ReadPixels(0, 0, size.width, size.height, pixels.data());
        return pixels;
    }
    test::ScopedRecordingJobSystem jobs;
    lorimo::test::TempDir dir;
    std::unique_ptr<RenderSystem> system;
};

TEST_F(GIFImageGLTest, DisposalSequencesMatchTheCPUReference) {
    int n = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / ("case" + std::to_string(n++) + ".gif");
        ASSERT_TRUE(test::WriteTestGIF(c.gif, file));
        GIFImage* handle = system->GetImageResources()->CreateGIFImage(file, Path(PathLocation::NONE, file));
        GIFImageImpl* image = handle->GetGIFImpl();
        ASSERT_TRUE(LoadAll(image));
        const std::vector<std::vector<uint8_t>> reference = test::ComposeTestGIF(c.gif);
        ASSERT_EQ(reference.size(), size_t(image->GetFrameCount()));
        {
            SCOPED_TRACE("frame 0, as made ready");
            test::ExpectPixelsNear(Read(image), reference[0], c.gif.width);
        }
        for (int32_t k = 1; k < image->GetFrameCount(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            image->ShowFrame(k);
            test::ExpectPixelsNear(Read(image), reference[size_t(k)], c.gif.width);
        }
        // Back to frame 0 on a cleared canvas, then past the end: the last frame.
        image->ShowFrame(0);
        test::ExpectPixelsNear(Read(image), reference[0], c.gif.width);
        image->ShowFrame(100);
        test::ExpectPixelsNear(Read(image), reference.back(), c.gif.width);
        system->GetImageResources()->ReleaseImageResource(handle);
    }
}

TEST_F(GIFImageGLTest, PlaysAgainAfterGraphicsSuspendAndResume) {
    TestGIF gif = Cases()[2].gif;  // restore previous: needs the backup texture again
    for (TestGIFFrame& f : gif.frames) f.delay = 5;
    const std::string file = dir / "resume.gif";
    ASSERT_TRUE(test::WriteTestGIF(gif, file));
    GIFImage* handle = system->GetImageResources()->CreateGIFImage("resume", Path(PathLocation::NONE, file));
    GIFImageImpl* image = handle->GetGIFImpl();
    ASSERT_TRUE(LoadAll(image));
    const std::vector<std::vector<uint8_t>> reference = test::ComposeTestGIF(gif);
    image->ShowFrame(2);
    test::ExpectPixelsNear(Read(image), reference[2], gif.width);

    system->SuspendGraphics();
    EXPECT_EQ(image->GetCanvas(), nullptr);
    system->ResumeGraphics();
    ASSERT_TRUE(LoadAll(image));
    test::ExpectPixelsNear(Read(image), reference[0], gif.width);

    // Playing on the clock: every frame in turn, composed as the reference says.
    std::vector<bool> seen(reference.size(), false);
    for (int i = 0; i < 40; ++i) {
        Frame(image, true);
        const int32_t current = image->GetPlayback().GetCurrentFrame();
        if (seen[size_t(current)]) continue;
        seen[size_t(current)] = true;
        SCOPED_TRACE("played frame " + std::to_string(current));
        test::ExpectPixelsNear(Read(image), reference[size_t(current)], gif.width);
    }
    EXPECT_EQ(seen, std::vector<bool>(reference.size(), true));
}

}  // namespace
}  // namespace lorimo::render
