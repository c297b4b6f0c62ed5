// A VIG image loaded from a file and played on the render system over llvmpipe: every frame it
// composites into its level's render target must match the CPU reference of the colour rule, for
// one-byte indices with palette offsets and a see-through index, a delta image overlaid at an
// offset, and two-byte indices; the copy of frame 0 kept for still drawing matches frame 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/testing/VIGWriter.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/VIGCompositing.h"
#include "engine/render/images/VIGImage.h"
#include "engine/render/testing/PixelCompare.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "foundation/testing/TempDir.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using image::kVIGNoDelta;
using image::testing::VIGTestImage;

VIGTestImage Indices(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t palette, bool twoByte, uint32_t valueA,
                     uint32_t seed, uint32_t range) {
    VIGTestImage image;
    image.header = image::VIGImageHeader{x, y, w, h, palette, valueA, 0x55u,
                                         uint8_t(twoByte ? image::kVIGTwoByteIndex : 1)};
    for (uint32_t k = 0; k < uint32_t(w) * h; ++k) {
        const uint32_t index = (k * 2654435761u + seed) % range;
        image.pixels.push_back(uint8_t(index & 0xFF));
        if (twoByte) image.pixels.push_back(uint8_t(index >> 8));
    }
    return image;
}

class VIGImageGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        previous_ = SetJobSystem(&jobs);
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
        SetJobSystem(previous_);
    }
    void Pump() {
        for (int i = 0; i < 6; ++i) {
            jobs.RunPending();
            system.EndFrame();
            system.BeginFrame();
        }
    }
    static std::vector<uint8_t> Read(IRenderContext& context) {
        const TSize<int> size = context.GetSize();
        std::vector<uint8_t> bytes(size_t(size.width * size.height * 4), 0xCD);
        context.ReadPixels(0, 0, size.width, size.height, bytes.data());
        return bytes;
    }

    test::RecordingJobSystem jobs;
    RenderSystem system;
    lorimo::test::TempDir dir;

private:
    IJobSystem* previous_ = nullptr;
};

TEST_F(VIGImageGLTest, ComposedFramesMatchTheCPUReference) {
    image::testing::VIGTestFile file;
    const uint16_t width = 10, height = 8;
    file.header = image::VIGHeader{2, width, height, 4, 0, false};
    file.paletteOffsets = {0, 6, 17};
    for (uint32_t k = 0; k < 40; ++k) {
        const uint32_t alpha = k % 7 == 0 ? 128u : 255u;
        file.colors.push_back(alpha << 24 | (k * 37 % 256) << 16 | (k * 11 % 256) << 8 | (k % 256));
    }
    file.images = {
        Indices(0, 0, width, height, 1, false, 3, 5, 20),          // palette offset 6, index 3 see-through
        Indices(3, 2, 5, 3, 2, false, 4, 7, 10),                   // delta at (3, 2), offset 17
        Indices(0, 0, width, height, 0, true, 0xFFFFFFFFu, 11, 45),  // two-byte, some past the table
        Indices(1, 5, 6, 2, 1, true, 700, 3, 30),                  // two-byte delta
    };
    file.images[1].compressed = true;
    file.frames = {{0, 100, 0, kVIGNoDelta}, {100, 100, 0, 1}, {200, 100, 2, 3}};
    const std::string path = dir / "frames.vig";
    {
        const std::vector<uint8_t> bytes = image::testing::WriteVIG(file);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    VIGImage* image = system.GetImageResources()->CreateVIGImage("gl", width, height, 1);
    VIGImageImpl* impl = image->GetVIGImpl();
    image->SetLevelFile(0, Path(PathLocation::NONE, path));
    Pump();
    ASSERT_TRUE(image->IsReady());
    impl->UpdateTime(0.0);
    impl->PrefetchFrames(0);
    Pump();

    auto reference = [&](int32_t frame) {
        const image::AnimFrameInfo& f = file.frames[size_t(frame)];
        const VIGIndexImage r{file.images[f.referenceImage].header, &file.images[f.referenceImage].pixels};
        VIGIndexImage d;
        if (f.deltaImage != kVIGNoDelta) d = {file.images[f.deltaImage].header, &file.images[f.deltaImage].pixels};
        return CompositeVIGFrame(r, f.deltaImage != kVIGNoDelta ? &d : nullptr, file.paletteOffsets, file.colors);
    };
    const char* names[] = {"one-byte reference", "one-byte delta overlay", "two-byte reference and delta"};
    for (int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(names[frame]);
        impl->UpdateTime(0.1 * frame + 0.05);
        ASSERT_TRUE(impl->IsLevelPlayable(0));
        impl->RenderLevel(0);
        ASSERT_EQ(impl->GetLevel(0).currentFrame, frame);
        test::ExpectPixelsNear(Read(*impl->GetLevelRenderTarget(0)), reference(frame), width);
    }

    // The still copy of frame 0, drawn as it is into a context of its size.
    IRenderContext* still = system.CreateRenderContext({width, height}, RenderContextSettings{});
    ASSERT_NE(still, nullptr);
    ASSERT_NE(impl->GetLevel(0).firstFrameImage, nullptr);
    still->Clear();
    still->DrawImageNearest(*impl->GetLevel(0).firstFrameImage, 0, 0, width, height);
    still->Submit();
    SCOPED_TRACE("first-frame copy");
    test::ExpectPixelsNear(Read(*still), reference(0), width);
}

}  // namespace
}  // namespace lorimo::render
