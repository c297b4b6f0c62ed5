#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/images/RenderImage.h"
#include "foundation/testing/LogCapture.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

// The render system on the OpenGL backend over Mesa's llvmpipe, drawing into offscreen contexts
// that are read back.
class RenderSystemGLTest : public testing::GLRenderSystemTest {
protected:
    IRenderContext* Context(int32_t width, int32_t height) {
        IRenderContext* context = system.CreateRenderContext({width, height}, RenderContextSettings{});
        EXPECT_NE(context, nullptr);
        return context;
    }

    static std::vector<RGBA> Read(IRenderContext& context) { return testing::SubmitAndReadBack(context); }

    // A 2 x 2 picture: red, green on top; blue, white below.
    Image* Picture() {
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Image* image = system.GetRenderImageCache()->CreateImage("picture", false, false);
        image->CreateTexture(2, 2, kTextureFormatRGBA8);
        image->Upload(pixels);
        return image;
    }

};

bool Near(const RGBA& a, const RGBA& b, int tolerance = 1) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[size_t(i)] - b[size_t(i)]) > tolerance) return false;
    return true;
}

constexpr RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

TEST_F(RenderSystemGLTest, FillsReplaceTheirRectangleTopRowFirst) {
    IRenderContext* context = Context(4, 4);
    context->SetScale(2);  // 2 x 2 logical units
    context->FillRect(Color(0, 0, 1, 1), 0, 0, 2, 2);
    context->FillRect(Color(1, 0, 0, 0.5f), 0, 0, 2, 0.5f);  // the top row, translucent
    const auto out = Read(*context);
    EXPECT_EQ(out[0], (RGBA{255, 0, 0, 128})) << "replaced, not blended";
    EXPECT_EQ(out[3], (RGBA{255, 0, 0, 128}));
    EXPECT_EQ(out[4], kBlue);
    EXPECT_EQ(out[15], kBlue);
}

TEST_F(RenderSystemGLTest, ImagesDrawAtFourOrientations) {
    Image* image = Picture();
    const std::array<RGBA, 4> expected[4] = {
        {kRed, kGreen, kBlue, kWhite},  // as stored
        {kBlue, kRed, kWhite, kGreen},  // a quarter turn clockwise
        {kWhite, kBlue, kGreen, kRed},  // half a turn
        {kGreen, kWhite, kRed, kBlue},  // three quarters
    };
    for (int32_t orientation = 0; orientation < 4; ++orientation) {
        IRenderContext* context = Context(2, 2);
        context->DrawImage(*image, Cxform{}, Box2f(0, 0, 1, 1), orientation, 0, 0, 2, 2);
        const auto out = Read(*context);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out[i], expected[orientation][i]) << orientation << " " << i;
        system.DestroyRenderContext(context);
    }

    // A translucent (premultiplied) picture blends over what is there; the colour transform applies.
    const uint8_t half[4] = {0, 128, 0, 128};
    Image* translucent = system.GetRenderImageCache()->CreateImage("half", false, false);
    translucent->CreateTexture(1, 1, kTextureFormatRGBA8);
    translucent->Upload(half);
    IRenderContext* context = Context(2, 1);
    context->FillRect(Color(0, 0, 1, 1), 0, 0, 2, 1);
    context->DrawImage(*translucent, Cxform{}, Box2f(0, 0, 1, 1), 0, 0, 0, 1, 1);
    context->DrawImage(*image, Cxform({0, 0, 0, 1}, {1, 0, 0, 0}), Box2f(0, 0, 0.5f, 0.5f), 0, 1, 0, 1, 1);
    const auto out = Read(*context);
    EXPECT_TRUE(Near(out[0], {0, 128, 127, 255})) << out[0][0] << "," << out[0][1] << "," << out[0][2];
    EXPECT_EQ(out[1], kRed) << "every colour made red by the transform";
}

TEST_F(RenderSystemGLTest, RoundedImagesLeaveTheirCornersEmpty) {
    Image* image = Picture();
    IRenderContext* context = Context(16, 16);
    context->Clear();
    context->DrawImageRounded(*image, Cxform({0, 0, 0, 1}, {1, 1, 1, 0}), Box2f(0, 0, 1, 1), 0, 0, 0, 16, 16, 6);
    const auto out = Read(*context);
    const auto at = [&](int x, int y) { return out[size_t(y * 16 + x)]; };
    EXPECT_EQ(at(0, 0)[3], 0) << "outside the corner's arc";
    EXPECT_EQ(at(15, 15)[3], 0);
    EXPECT_EQ(at(8, 8), kWhite);
    EXPECT_EQ(at(0, 8), kWhite) << "the straight edge is filled";
    EXPECT_EQ(at(8, 15), kWhite);
    EXPECT_GT(at(1, 1)[3], 0) << "the arc is smooth, not a missing square";
    EXPECT_LT(at(1, 1)[3], 255);
}

TEST_F(RenderSystemGLTest, UIModelsDrawTopDownWithinTheirScissor) {
    IRenderContext* context = Context(8, 8);
    context->SetContentScale(2);  // 4 x 4 points on 8 x 8 pixels
    context->FillRect(Color(0, 0, 1, 1), 0, 0, 4, 4);

    UIModel* model = system.GetModelManager()->CreateUIModel();
    const auto quad = [&](float x0, float y0, float x1, float y1, uint32_t color, std::array<int32_t, 4> scissor) {
        const uint16_t base = uint16_t(model->GetVertices().size());
        const UIVertex v[4] = {{x0, y0, 0, 0, color}, {x1, y0, 1, 0, color}, {x1, y1, 1, 1, color}, {x0, y1, 0, 1, color}};
        const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
        UIPrimitive p;
        p.elementCount = 6;
        p.indexOffset = int32_t(model->GetIndices().size());
        p.vertexOffset = base;
        std::copy(scissor.begin(), scissor.end(), p.scissor);
        model->AddVertices(4, v);
        model->AddIndices(6, i);
        model->AddPrimitives(1, &p);
    };
    quad(0, 0, 2, 2, 0xFF0000FFu, {0, 0, 8, 8});  // red, the top-left 4 x 4 pixels
    quad(0, 0, 4, 4, 0xFF00FF00u, {0, 6, 8, 2});  // green, clipped to the two bottom rows
    ASSERT_EQ(model->GetPrimitives()[0].texture, system.GetWhiteImage()) << "no image: the white one";
    context->DrawUIModel(*model);
    const auto out = Read(*context);
    const auto at = [&](int x, int y) { return out[size_t(y * 8 + x)]; };
    EXPECT_EQ(at(0, 0), kRed) << "top row first";
    EXPECT_EQ(at(3, 3), kRed);
    EXPECT_EQ(at(4, 0), kBlue);
    EXPECT_EQ(at(0, 4), kBlue);
    EXPECT_EQ(at(5, 6), kGreen);
    EXPECT_EQ(at(7, 7), kGreen);
    EXPECT_EQ(at(5, 5), kBlue) << "outside the scissor";
    system.GetModelManager()->ReleaseModel(model);
}

TEST_F(RenderSystemGLTest, AOnePixelBlurIsSymmetricAndKeepsItsEnergy) {
    auto* a = static_cast<RenderContext*>(Context(9, 9));
    auto* b = static_cast<RenderContext*>(Context(9, 9));
    a->FillRect(Color(0, 0, 0, 1), 0, 0, 9, 9);
    a->FillRect(Color(1, 1, 1, 1), 4, 4, 1, 1);
    a->Submit();
    system.BlurBetweenContexts(*a, *b, 0, 0, 9, 9, 1, 1, 3, 5);
    const auto out = Read(*a);
    int total = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int red = out[size_t(y * 9 + x)][0];
            total += red;
            const bool inside = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            EXPECT_NEAR(red, inside ? 255 / 9 : 0, 1) << x << "," << y;
            EXPECT_EQ(red, out[size_t((8 - y) * 9 + (8 - x))][0]) << "symmetric at " << x << "," << y;
        }
    EXPECT_NEAR(total, 255, 9);
}

TEST_F(RenderSystemGLTest, LinesAreDrawnAtFinish) {
    IRenderContext* context = Context(8, 4);
    context->FillRect(Color(0, 0, 0, 1), 0, 0, 8, 4);
    context->DrawLine(0, 1.5f, 8, 1.5f, Color(0, 1, 0, 1));
    context->Finish();
    const auto out = Read(*context);
    EXPECT_EQ(out[size_t(1 * 8 + 3)], kGreen);
    EXPECT_EQ(out[size_t(3 * 8 + 3)], (RGBA{0, 0, 0, 255}));
}

TEST_F(RenderSystemGLTest, GraphicsSurviveASuspension) {
    Image* image = Picture();
    IRenderContext* context = Context(2, 2);
    system.SuspendGraphics();
    EXPECT_EQ(system.GetRenderBackend()->GetBackendType(), kBackendTypeNull);
    system.ResumeGraphics();
    ASSERT_EQ(system.GetRenderBackend()->GetBackendType(), kBackendTypeGPU);
    image->CreateTexture(2, 2, kTextureFormatRGBA8);
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    image->Upload(pixels);
    context->DrawImage(*image, Cxform{}, Box2f(0, 0, 1, 1), 0, 0, 0, 2, 2);
    EXPECT_EQ(Read(*context)[1], kGreen);
}

TEST(RenderSystemGLStart, AProgramThatDoesNotBuildFailsTheStartNamingIt) {
    platform::GetGLDevice().Setup(nullptr, nullptr);
    ASSERT_TRUE(platform::GetGLDevice().Init(false));
    static GLShaderLibrary broken = GetDefaultShaderLibrary();
    broken.Add("texture_box_filter_frag_main", ShaderStage::Fragment,
               "#version 330 core\nvoid main() { undefined_call(); }\n");
    {
        RenderSystem system;
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(&broken); });
        lorimo::test::LogCapture log;
        EXPECT_FALSE(system.Init(nullptr));
        EXPECT_FALSE(system.IsInitialized());
        EXPECT_TRUE(log.Contains("ERROR Error creating render pipeline: Texture2D box filter "));
        EXPECT_TRUE(log.Contains("texture_box_filter_frag_main does not compile"));
    }
    platform::GetGLDevice().Shutdown();
}

}  // namespace
}  // namespace lorimo::render
