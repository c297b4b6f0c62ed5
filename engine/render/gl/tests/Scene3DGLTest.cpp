#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gl/tests/GLTestSupport.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene3d/Scene3DRenderer.h"
#include "engine/render/testing/GIFTestSupport.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using testing::RGBA;

class TextureImage final : public IRenderImage {
public:
    GPUTexture* GetTexture() override { return texture.get(); }
    TSize<int> GetSize() override { return {texture->GetWidth(), texture->GetHeight()}; }
    std::unique_ptr<GPUTexture> texture;
};

// 3D cards drawn on llvmpipe into a 64 x 64 target with depth and stencil, one unit a pixel.
class Scene3DGLTest : public testing::GLRenderSystemTest {
protected:
    void SetUp() override {
        GLRenderSystemTest::SetUp();
        context = system.CreateRenderContext({64, 64}, MakeRenderContextSettings("3D", 2));
        ASSERT_NE(context, nullptr);
        scene = system.CreateScene3D();
    }

    void MakeImage(uint32_t rgba) {
        std::vector<uint32_t> pixels(64 * 32, rgba);
        image.texture = system.GetRenderBackend()->CreateTexture(64, 32, kTextureFormatRGBA8, pixels.data(), false);
        ASSERT_NE(image.texture, nullptr);
    }

    // A 64 x 32 picture: left half red, right half blue.
    void MakeImage() {
        std::vector<uint8_t> pixels(64 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &pixels[size_t((y * 64 + x) * 4)];
                p[0] = x < 32 ? 255 : 0;
                p[2] = x < 32 ? 0 : 255;
                p[3] = 255;
            }
        image.texture = system.GetRenderBackend()->CreateTexture(64, 32, kTextureFormatRGBA8, pixels.data(), false);
        ASSERT_NE(image.texture, nullptr);
    }

    static Projection Flat() {
        Projection projection = Projection::Orthographic(0, 64, 64, 0, -1, 1);
        projection.viewport[2] = projection.viewport[3] = 64;
        return projection;
    }

    std::vector<RGBA> Draw(Scene3DDrawResult* result = nullptr, const Projection& projection = Flat()) {
        context->Clear();
        const Scene3DDrawResult r = context->RenderScene3D(*scene, projection);
        if (result) *result = r;
        return testing::SubmitAndReadBack(*context);
    }

    IRenderContext* context = nullptr;
    Scene3D* scene = nullptr;
    TextureImage image;
};

// Signed distance in pixels from a point to a rounded rectangle (negative inside).
double RoundedRectDistance(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double qx = std::abs(x - cx) - ((x1 - x0) / 2 - r), qy = std::abs(y - cy) - ((y1 - y0) / 2 - r);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

TEST_F(Scene3DGLTest, ARoundedCropShowsItsPartWithSoftEdgesAndTransparentCorners) {
    MakeImage();
    // Blended alone, and opaque: interior with depth writes, then the edge band.
    for (bool opaque : {false, true}) {
        system.DestroyScene3D(scene);
        scene = system.CreateScene3D();
        auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(&image));
        // The right half, radius 8, placed at 16.5..48.5 x 16..48 so that the left edge halves
        // its pixels.
        card->SetCrop(32, 0, 64, 32, 8);
        card->SetTransform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -15.5f, 16, 0, 1});
        card->opaque = opaque;

        Scene3DDrawResult result;
        const auto out = Draw(&result);
        EXPECT_FALSE(result.contentMissing);
        int partial = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const RGBA p = out[size_t(y * 64 + x)];
                ASSERT_EQ(p[0], 0) << "no red: the crop shows only the right half (" << x << ", " << y << ")";
                const double d = RoundedRectDistance(x + 0.5, y + 0.5, 16.5, 16, 48.5, 48, 8);
                if (d < -1) {
                    ASSERT_EQ(p, (RGBA{0, 0, 255, 255})) << "inside at (" << x << ", " << y << "), opaque " << opaque;
                } else if (d > 1) {
                    ASSERT_EQ(p[3], 0) << "outside at (" << x << ", " << y << "), opaque " << opaque;
                } else {
                    EXPECT_NEAR(p[3], 255 * std::clamp(0.5 - d, 0.0, 1.0), 40) << x << ", " << y;
                    EXPECT_NEAR(p[2], p[3], 2) << "premultiplied blue";
                    if (p[3] > 20 && p[3] < 235) ++partial;
                }
            }
        }
        EXPECT_NEAR(out[size_t(32 * 64 + 16)][3], 128, 30) << "the left edge halves its pixels";
        EXPECT_EQ(out[size_t(17 * 64 + 17)][3], 0) << "the rounded corner leaves the corner clear";
        EXPECT_GT(partial, 20) << "the edge is soft";
    }
}

TEST_F(Scene3DGLTest, AnOpaqueCardInPerspectiveLooksTheSameAsABlendedOne) {
    // The interior and the edge band of an opaque card must meet without gaps or overlaps,
    // however the card is turned.
    MakeImage(0xFF00FF00u);
    Projection projection = Projection::PerspectiveFov(1, 30, 1, 100);
    projection.position = {0, 0, 60};
    projection.viewport[2] = projection.viewport[3] = 64;
    glm::mat4 m = glm::rotate(glm::mat4(1), glm::radians(50.0f), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(25.0f), glm::vec3(1, 0, 0));
    m = glm::translate(m, glm::vec3(-32, -16, 0));
    Matrix4f transform;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) transform[size_t(c * 4 + r)] = m[c][r];

    std::vector<RGBA> looks[2];
    for (bool opaque : {false, true}) {
        system.DestroyScene3D(scene);
        scene = system.CreateScene3D();
        auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(&image));
        card->SetTransform(transform);
        card->opaque = opaque;
        looks[opaque] = Draw(nullptr, projection);
    }
    int solid = 0, partial = 0;
    for (size_t i = 0; i < looks[0].size(); ++i) {
        const RGBA& a = looks[0][i];
        const RGBA& b = looks[1][i];
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(a[size_t(channel)], b[size_t(channel)], 3) << "pixel " << i % 64 << ", " << i / 64;
        solid += a == RGBA{0, 255, 0, 255};
        partial += a[3] > 0 && a[3] < 255;
    }
    EXPECT_GT(solid, 300) << "the card is in view";
    EXPECT_GT(partial, 20) << "with soft edges";
}

TEST_F(Scene3DGLTest, CornerColourTransformsBlendAcrossTheCard) {
    MakeImage(0xFFFFFFFFu);
    auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(&image));
    card->SetCrop(0, 0, 32, 32, 0);
    card->SetTransform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 16, 16, 0, 1});
    // Red at the top left, green at the top right, blue at the bottom right, white below left.
    card->SetCornerColorTransforms({Float3{1, 0, 0}, Float3{0, 1, 0}, Float3{0, 0, 1}, Float3{1, 1, 1}}, {});
    const auto out = Draw();
    auto at = [&](int x, int y) { return out[size_t(y * 64 + x)]; };
    const RGBA topLeft = at(17, 17), topRight = at(46, 17), bottomRight = at(46, 46), bottomLeft = at(17, 46);
    EXPECT_GT(topLeft[0], 200);
    EXPECT_LT(topLeft[1], 60);
    EXPECT_GT(topRight[1], 200);
    EXPECT_LT(topRight[0], 60);
    EXPECT_GT(bottomRight[2], 200);
    EXPECT_LT(bottomRight[1], 60);
    EXPECT_GT(std::min({bottomLeft[0], bottomLeft[1], bottomLeft[2]}), 200);
    EXPECT_EQ(at(32, 32)[3], 255);
}

// GIF cards: the file is read and its frames decoded by the real jobs, run between frames.
class Scene3DGIFGLTest : public Scene3DGLTest {
protected:
    // Ends the frame, runs the jobs it issued and begins the next.
    void NextFrame() {
        system.EndFrame();
        jobs.jobs.RunPending();
        system.BeginFrame();
    }

    test::ScopedRecordingJobSystem jobs;
    lorimo::test::TempDir dir;
};

TEST_F(Scene3DGIFGLTest, AGIFCardShowsNothingUntilReadyThenTheFrameOfTheViewTime) {
    // 16 x 16, 0.1 s a frame: red above blue, then green.
    test::TestGIF gif;
    gif.width = gif.height = 16;
    gif.globalPalette = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};
    gif.frames = {test::PatternFrame(0, 0, 16, 16, 1, 0), test::PatternFrame(0, 0, 16, 16, 1, 0)};
    for (size_t k = 0; k < 256; ++k) {
        gif.frames[0].indices[k] = k < 128 ? 0 : 1;
        gif.frames[1].indices[k] = 2;
    }
    const std::string file = dir / "card.gif";
    ASSERT_TRUE(test::WriteTestGIF(gif, file));
    GIFImage* handle = system.GetImageResources()->CreateGIFImage("card", Path(PathLocation::NONE, file));
    auto* card = static_cast<Entity3D*>(scene->CreateGIFEntity(handle));
    card->SetTransform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 24, 24, 0, 1});
    handle->Load();

    Projection projection = Flat();
    projection.time = 5;
    Scene3DDrawResult result;
    std::vector<RGBA> out;
    const auto at = [&](int x, int y) { return out[size_t(y * 64 + x)]; };
    bool wasReady = false;
    ASSERT_FALSE(handle->IsReady());
    for (int frame = 0; frame < 30 && !wasReady; ++frame, NextFrame()) {
        wasReady = handle->IsReady();
        out = Draw(&result, projection);
        EXPECT_EQ(result.contentMissing, !wasReady) << frame;
        if (!wasReady) {
            ASSERT_TRUE(std::all_of(out.begin(), out.end(), [](const RGBA& p) { return p[3] == 0; }))
                << "nothing drawn before the GIF is ready, frame " << frame;
        }
    }
    ASSERT_TRUE(wasReady);
    EXPECT_EQ(card->GetLocalBounds(), Box2f(0, 0, 16, 16)) << "the card takes the GIF's size";

    // Frame 0 from its first ready draw on, while the view's time stays in it; then each time
    // picks its frame, looping.
    struct Step {
        double time;
        RGBA top, bottom;
    };
    const RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    const Step steps[] = {{5, red, blue}, {5.05, red, blue}, {5.15, green, green}, {5.25, red, blue}};
    EXPECT_EQ(at(32, 27), red);
    EXPECT_EQ(at(32, 36), blue);
    for (int frame = 0; frame < 5; ++frame) NextFrame();  // frame 1 decoded ahead meanwhile
    for (const Step& step : steps) {
        projection.time = step.time;
        out = Draw(&result, projection);
        EXPECT_FALSE(result.contentMissing) << step.time;
        EXPECT_EQ(at(32, 27), step.top) << step.time;
        EXPECT_EQ(at(32, 36), step.bottom) << step.time;
        EXPECT_EQ(at(20, 32)[3], 0) << "only the card";
        NextFrame();
    }
    system.DestroyScene3D(scene);
    system.GetImageResources()->ReleaseImageResource(handle);
}

using Scene3DOverdrawGLTest = testing::GLDeviceTest;

TEST_F(Scene3DOverdrawGLTest, TheOverdrawViewShowsHowManyCardsCoverEachPixel) {
    RenderSettings settings;
    settings.overdrawView = true;
    settings.overdrawLevels = 2;
    RenderSystem system(nullptr, settings);
    system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return RenderBackendGL::Create(); });
    ASSERT_TRUE(system.Init(nullptr));
    system.BeginFrame();
    IRenderContext* context = system.CreateRenderContext({64, 64}, MakeRenderContextSettings("3D", 2));
    ASSERT_NE(context, nullptr);
    TextureImage image;
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    image.texture = system.GetRenderBackend()->CreateTexture(16, 16, kTextureFormatRGBA8, white.data(), false);
    Scene3D* scene = system.CreateScene3D();
    // Two cards of 16 x 16, overlapping in 16..24 x 16..32.
    for (float x : {8.0f, 16.0f}) {
        auto* card = static_cast<Entity3D*>(scene->CreateRenderImageEntity(&image));
        card->SetTransform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 16, 0, 1});
        card->SetOpacity(0.5f);
    }
    Projection projection = Projection::Orthographic(0, 64, 64, 0, -1, 1);
    projection.viewport[2] = projection.viewport[3] = 64;
    context->Clear();
    context->RenderScene3D(*scene, projection);
    context->Submit();
    std::vector<uint8_t> bytes(64 * 64 * 4);
    context->ReadPixels(0, 0, 64, 64, bytes.data());
    auto at = [&](int x, int y) {
        const uint8_t* p = &bytes[size_t((y * 64 + x) * 4)];
        return RGBA{p[0], p[1], p[2], p[3]};
    };
    const RGBA one = at(12, 24), two = at(20, 24), none = at(50, 50);
    EXPECT_EQ(none[3], 0) << "nothing where no card is";
    // One layer is tinted blue, two and more red, both over the half-transparent white.
    EXPECT_GT(one[2], one[0] + 60);
    EXPECT_GT(two[0], two[2] + 60);
    system.Shutdown();
}

}  // namespace
}  // namespace lorimo::render
