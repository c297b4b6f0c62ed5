#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GLRenderSystem.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::platform {
namespace {

class GLRenderSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GetGLDevice().Setup(nullptr, nullptr);
        ASSERT_TRUE(GetGLDevice().Init(false));
        ASSERT_TRUE(GetGLRenderSystem().InitHeadless(nullptr));
    }
    static void TearDownTestSuite() {
        GetGLRenderSystem().Shutdown();
        GetGLDevice().Shutdown();
    }
    GLRenderSystem& renderSystem = GetGLRenderSystem();
};

using RGBA = std::array<uint8_t, 4>;

RGBA At(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const uint8_t* p = &pixels[size_t((y * width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// A quad from (x0, y0) to (x1, y1) in points, in one colour (packed RGBA, red lowest).
void AddQuad(UIModel& model, float x0, float y0, float x1, float y1, uint32_t color, const int32_t scissor[4]) {
    const int32_t base = int32_t(model.GetVertices().size());
    const UIVertex v[4] = {{x0, y0, 0, 0, color}, {x1, y0, 1, 0, color}, {x1, y1, 1, 1, color}, {x0, y1, 0, 1, color}};
    const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    UIPrimitive p;
    p.elementCount = 6;
    p.indexOffset = int32_t(model.GetIndices().size());
    p.vertexOffset = base;
    std::copy(scissor, scissor + 4, p.scissor);
    model.AddVertices(4, v);
    model.AddIndices(6, i);
    model.AddPrimitives(1, &p);
}

TEST_F(GLRenderSystemTest, UIModelsDrawTopDownWithinTheirScissor) {
    const RenderContextSettings settings;
    auto* context = static_cast<GLRenderContext*>(renderSystem.CreateRenderContext(nullptr, 8, 8, settings));
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->GetTargetTexture(), nullptr) << "no native window: an offscreen target";
    context->SetContentScale(2);  // 4 x 4 points on 8 x 8 pixels
    context->Clear(Color(0, 0, 1, 1));

    UIModel* model = renderSystem.CreateUIModel();
    const int32_t everything[4] = {0, 0, 8, 8};
    const int32_t bottomRows[4] = {0, 6, 8, 2};
    AddQuad(*model, 0, 0, 2, 2, 0xFF0000FFu, everything);     // red, the top-left 4 x 4 pixels
    AddQuad(*model, 0, 0, 4, 4, 0xFF00FF00u, bottomRows);     // green, clipped to the two bottom rows
    ASSERT_NE(model->GetPrimitives()[0].texture, nullptr) << "null becomes the white image";
    context->DrawUIModel(*model);

    std::vector<uint8_t> pixels(8 * 8 * 4);
    ASSERT_TRUE(context->GetTargetTexture()->Read(pixels.data()));
    EXPECT_EQ(At(pixels, 8, 0, 0), (RGBA{255, 0, 0, 255})) << "top row first";
    EXPECT_EQ(At(pixels, 8, 3, 3), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 8, 4, 0), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(At(pixels, 8, 0, 4), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(At(pixels, 8, 5, 6), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 8, 7, 7), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 8, 5, 5), (RGBA{0, 0, 255, 255})) << "outside the scissor";

    context->Resize(4, 2);
    int32_t w = 0, h = 0;
    context->GetSize(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(context->GetTargetTexture()->GetHeight(), 2);
    renderSystem.ReleaseModel(model);
    renderSystem.DestroyRenderContext(context);
}

TEST_F(GLRenderSystemTest, StaticImagesAndASecondInit) {
    const uint8_t pixels[2 * 1 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    IImageResource* image = renderSystem.CreateStaticImage("ImGui_Font", pixels, 2, 1, 3, 0);
    ASSERT_NE(image, nullptr);
    auto* texture = static_cast<GPUTexture*>(image->GetRenderImage());
    uint8_t back[8] = {};
    ASSERT_TRUE(texture->Read(back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(pixels, pixels + 8));
    renderSystem.ReleaseImageResource(image);

    test::LogCapture log;
    EXPECT_EQ(renderSystem.CreateStaticImage("odd", pixels, 2, 1, 7, 0), nullptr);
    EXPECT_FALSE(renderSystem.Init(nullptr));
    EXPECT_TRUE(log.Contains("ERROR RenderSystem::Init: already initialized"));
}

}  // namespace
}  // namespace lorimo::platform
