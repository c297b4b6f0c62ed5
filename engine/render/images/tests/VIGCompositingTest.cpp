// The palette image layout and the uniforms the compositing program receives, and the CPU rule on a
// hand-checked frame.

#include <gtest/gtest.h>

#include "engine/render/images/VIGCompositing.h"

namespace lorimo::render {
namespace {

TEST(VIGCompositing, PaletteImageIsAtMost4096WideWithARowForTheRemainder) {
    const struct {
        int64_t colors;
        int32_t width, height;
    } cases[] = {{100, 100, 1}, {4096, 4096, 1}, {4097, 4096, 2}, {5000, 4096, 2}, {8192, 4096, 2}, {0, 0, 0}};
    for (const auto& c : cases) {
        const VIGPaletteSize size = GetVIGPaletteSize(c.colors);
        EXPECT_EQ(size.width, c.width) << c.colors;
        EXPECT_EQ(size.height, c.height) << c.colors;
    }
}

TEST(VIGCompositing, UniformsWithAndWithoutDelta) {
    const image::VIGImageHeader reference{0, 0, 40, 20, 1, 9, 2, image::kVIGTwoByteIndex};
    const image::VIGImageHeader delta{10, 5, 8, 4, 2, 3, 77, 0};
    const std::vector<uint32_t> offsets = {0, 100, 300};
    const VIGPaletteSize palette{400, 2};

    const VIGFrameUniforms alone = MakeVIGFrameUniforms(reference, nullptr, offsets, palette);
    const std::array<float, 20> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(alone.vertex, identity);
    const std::array<float, 16> aloneFragment = {100.0f / 400, 0, 255.0f / 400, 2, 256, 0, 9, -1,
                                                 0, -1, 0.5f / 400, 0.25f, 1, 0, 0, 0};
    EXPECT_EQ(alone.fragment, aloneFragment);

    const VIGFrameUniforms both = MakeVIGFrameUniforms(reference, &delta, offsets, palette);
    EXPECT_FLOAT_EQ(both.vertex[16], 40.0f / 8);
    EXPECT_FLOAT_EQ(both.vertex[17], 20.0f / 4);
    EXPECT_FLOAT_EQ(both.vertex[18], -10.0f / 8);
    EXPECT_FLOAT_EQ(both.vertex[19], -5.0f / 4);
    EXPECT_FLOAT_EQ(both.fragment[1], 300.0f / 400);
    EXPECT_EQ(both.fragment[5], 0.0f);
    EXPECT_EQ(both.fragment[7], 3.0f);
    EXPECT_EQ(both.fragment[8], 255.0f);
    EXPECT_EQ(both.fragment[9], 77.0f);
}

TEST(VIGCompositing, CPURuleOnAHandCheckedFrame) {
    // Reference 3 x 1 of two-byte indices with palette offset 1; delta 1 x 1 at x = 2.
    const std::vector<uint8_t> referencePixels = {0, 0, 1, 0, 0, 1};  // indices 0, 1, 256
    const std::vector<uint8_t> deltaPixels = {5};
    std::vector<uint32_t> colors(300, 0xFF000000u);
    colors[1] = 0xFF0000FFu;    // red
    colors[2] = 0x80FFFFFFu;    // half-transparent white
    colors[257] = 0xFF00FF00u;  // green
    colors[7] = 0xFFFF0000u;    // blue
    const std::vector<uint32_t> offsets = {1, 2};
    VIGIndexImage reference{{0, 0, 3, 1, 0, 0xFFFFFFFFu, 0, image::kVIGTwoByteIndex}, &referencePixels};
    VIGIndexImage delta{{2, 0, 1, 1, 1, 0xFFFFFFFFu, 0, 0}, &deltaPixels};

    EXPECT_EQ(CompositeVIGFrame(reference, nullptr, offsets, colors),
              (std::vector<uint8_t>{255, 0, 0, 255, 128, 128, 128, 128, 0, 255, 0, 255}));
    EXPECT_EQ(CompositeVIGFrame(reference, &delta, offsets, colors),
              (std::vector<uint8_t>{255, 0, 0, 255, 128, 128, 128, 128, 0, 0, 255, 255}));
    // See-through indices: the delta's lets the reference show, the reference's is transparent.
    delta.header.valueA = 5;
    reference.header.valueA = 0;
    EXPECT_EQ(CompositeVIGFrame(reference, &delta, offsets, colors),
              (std::vector<uint8_t>{0, 0, 0, 0, 128, 128, 128, 128, 0, 255, 0, 255}));
    // An entry past the colour table is transparent.
    colors.resize(100);
    EXPECT_EQ(CompositeVIGFrame(reference, nullptr, offsets, colors),
              (std::vector<uint8_t>{0, 0, 0, 0, 128, 128, 128, 128, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace lorimo::render
