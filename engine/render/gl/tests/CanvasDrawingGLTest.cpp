#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/geometry/ShapeStyles.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

// Canvas drawing on Mesa's llvmpipe: what is recorded into offscreen contexts is read back.
class CanvasDrawingGLTest : public testing::GLRenderSystemTest {
protected:
    RenderContext* Context(int32_t width, int32_t height, bool stencil = false) {
        RenderContextSettings settings;
        settings.flags[1] = stencil;
        auto* context = static_cast<RenderContext*>(system.CreateRenderContext({width, height}, settings));
        EXPECT_NE(context, nullptr);
        RenderSystem::ClearToDefault(*context->GetCommands());
        return context;
    }

    static std::vector<RGBA> Read(RenderContext& context) { return testing::SubmitAndReadBack(context); }

    // The unit quad filled with the gradient over the whole context (box (0, 0)-(1, 1)).
    std::vector<RGBA> FillWithGradient(const FillStyle& style, int32_t width, int32_t height) {
        RenderContext* context = Context(width, height);
        float transform[16];
        context->RectTransform(0, 0, float(width), float(height), transform);
        system.SetGradientFill(*context->GetCommands(), transform, Box2f(0, 0, 1, 1), *style.GetGradient(),
                               PipelineSettings{});
        system.DrawUnitQuad(*context->GetCommands());
        auto out = Read(*context);
        system.DestroyRenderContext(context);
        return out;
    }

};

bool Near(const RGBA& a, const RGBA& b, int tolerance) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string Text(const RGBA& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

TEST_F(CanvasDrawingGLTest, TwoStopGradientsRampMonotonicallyBetweenTheirEndColours) {
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case {
        const char* name;
        FillStyle style;
        bool vertical;
    };
    const Case cases[] = {
        {"horizontal", FillStyle::MakeHorizontalGradient(red, blue), false},
        {"vertical", FillStyle::MakeVerticalGradient(red, blue), true},
        {"point units, right to left",
         FillStyle::MakeLinearGradient({{blue, 0}, {red, 1}}, GradientSpread::Pad, GradientUnit::Point, 1, 0, 0, 0),
         false},
    };
    const int32_t n = 32;
    for (const Case& c : cases) {
        const auto out = FillWithGradient(c.style, n, n);
        const auto at = [&](int32_t i) { return c.vertical ? out[size_t(i * n + 5)] : out[size_t(5 * n + i)]; };
        EXPECT_TRUE(Near(at(0), {255, 0, 0, 255}, 12)) << c.name << ": " << Text(at(0));
        EXPECT_TRUE(Near(at(n - 1), {0, 0, 255, 255}, 12)) << c.name << ": " << Text(at(n - 1));
        for (int32_t i = 1; i < n; ++i) {
            EXPECT_LE(at(i)[0], at(i - 1)[0]) << c.name << " red falls at " << i;
            EXPECT_GE(at(i)[2], at(i - 1)[2]) << c.name << " blue rises at " << i;
            EXPECT_EQ(at(i)[3], 255) << c.name;
        }
        EXPECT_LT(at(n / 2)[0], 200) << c.name << ": a ramp, not a step";
        EXPECT_GT(at(n / 2)[0], 55) << c.name;
    }
}

TEST_F(CanvasDrawingGLTest, RadialGradientsGrowFromTheirCentre) {
    // Centre (0.5, 0.5), radius 0.5: white in the middle, black at the edge circle.
    const FillStyle style = FillStyle::MakeRadialGradient({{Color(1, 1, 1, 1), 0}, {Color(0, 0, 0, 1), 1}},
                                                          GradientSpread::Pad, GradientUnit::Ratio, 0.5f, 0.5f,
                                                          0.5f, 0.5f, 0.5f);
    const int32_t n = 32;
    const auto out = FillWithGradient(style, n, n);
    const auto at = [&](int x, int y) { return out[size_t(y * n + x)]; };
    EXPECT_GT(at(16, 16)[0], 235) << Text(at(16, 16));
    EXPECT_LT(at(0, 16)[0], 12) << Text(at(0, 16));
    EXPECT_LT(at(0, 0)[0], 12) << "past the circle the end colour holds";
    EXPECT_NEAR(at(16, 7)[0], at(24, 16)[0], 4) << "round: both 8.5 pixels from the centre";
    EXPECT_NEAR(at(16, 7)[0], 135, 20) << "half way";
}

TEST_F(CanvasDrawingGLTest, ManyStopGradientsUseTheirFirstSixteenStops) {
    // Three stops: red, green, blue at 0, 0.5, 1; the unused slots repeat blue.
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    {
        const FillStyle style = FillStyle::MakeLinearGradient({{red, 0}, {green, 0.5f}, {blue, 1}},
                                                              GradientSpread::Pad, GradientUnit::Ratio, 0, 0, 1, 0);
        const auto out = FillWithGradient(style, 64, 4);
        EXPECT_TRUE(Near(out[64 + 0], {255, 0, 0, 255}, 12)) << Text(out[64]);
        EXPECT_TRUE(Near(out[64 + 32], {0, 255, 0, 255}, 16)) << Text(out[64 + 32]);
        EXPECT_TRUE(Near(out[64 + 63], {0, 0, 255, 255}, 12)) << Text(out[64 + 63]);
    }
    // Twenty stops: grey, then stops 1..15 white over 0.05..0.75, stops 16..19 black from 0.8 on.
    // Only the first sixteen count, so the right end stays white.
    {
        std::vector<GradientStop> stops;
        for (int i = 0; i < 20; ++i)
            stops.push_back({i == 0 ? Color(0.5f, 0.5f, 0.5f, 1) : i < 16 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1),
                             float(i) * 0.05f});
        const FillStyle style =
            FillStyle::MakeLinearGradient(stops, GradientSpread::Pad, GradientUnit::Ratio, 0, 0, 1, 0);
        const auto out = FillWithGradient(style, 64, 4);
        EXPECT_LT(out[64 + 0][0], 170) << "near the grey first stop: " << Text(out[64]);
        EXPECT_TRUE(Near(out[64 + 63], {255, 255, 255, 255}, 2)) << "stops past the sixteenth are left out: "
                                                                  << Text(out[64 + 63]);
    }
}

}  // namespace
}  // namespace lorimo::render
