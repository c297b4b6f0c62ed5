#include <gtest/gtest.h>

#include "engine/render/images/RenderImage.h"
#include "engine/render/scene3d/Scene3D.h"

namespace lorimo::render {
namespace {

// Image content of a fixed size without a texture.
class SizedImage final : public IRenderImage {
public:
    SizedImage(int w, int h) : size_{w, h} {}
    GPUTexture* GetTexture() override { return nullptr; }
    TSize<int> GetSize() override { return size_; }

private:
    TSize<int> size_;
};

class FakeImpostor final : public IImpostorContent {
public:
    bool IsReady() override { return ready; }
    Box2f GetWorldRect() override { return Box2f(10, 10, 70, 40); }
    ObjectId AddReadyCallback(std::function<void()> callback) override {
        callback_ = std::move(callback);
        return ObjectId(1, 1);
    }
    void RemoveReadyCallback(ObjectId) override { ++removed; }
    Image* GetImage() override { return nullptr; }
    void Request() override {}
    void Fire() { callback_(); }
    bool ready = false;
    int removed = 0;

private:
    std::function<void()> callback_;
};

void ExpectBox(const Box2f& box, float x0, float y0, float x1, float y1) {
    EXPECT_FLOAT_EQ(box.minX, x0);
    EXPECT_FLOAT_EQ(box.minY, y0);
    EXPECT_FLOAT_EQ(box.maxX, x1);
    EXPECT_FLOAT_EQ(box.maxY, y1);
}

Entity3D* AsEntity(IEntity3D* e) { return static_cast<Entity3D*>(e); }

TEST(Scene3DTest, CropRadiusIsClampedToHalfTheSmallerSideAndNeverNegative) {
    SizedImage image(200, 100);
    Scene3D scene(nullptr);
    auto* entity = AsEntity(scene.CreateRenderImageEntity(&image));
    entity->SetCrop(0, 0, 100, 40, 50);
    EXPECT_FLOAT_EQ(entity->cornerRadius, 20);
    entity->SetCrop(0, 0, 100, 40, -3);
    EXPECT_FLOAT_EQ(entity->cornerRadius, 0);
}

TEST(Scene3DTest, LocalBoundsAreTheContentCutByTheCrop) {
    SizedImage image(200, 100);
    Scene3D scene(nullptr);
    auto* entity = scene.CreateRenderImageEntity(&image);
    ExpectBox(entity->GetLocalBounds(), 0, 0, 200, 100);
    entity->SetCrop(50, -10, 300, 60, 0);
    ExpectBox(entity->GetLocalBounds(), 50, 0, 200, 60);
    entity->ClearCrop();
    ExpectBox(entity->GetLocalBounds(), 0, 0, 200, 100);
}

TEST(Scene3DTest, ShadowBoxAndTranslationFollowScaleBlurAndOffset) {
    SizedImage image(100, 50);
    Scene3D scene(nullptr);
    auto* entity = AsEntity(scene.CreateRenderImageEntity(&image));
    entity->SetShadow({5, 5}, {0, 0, 0}, 1.5f, 4.0f, 0.8f);
    entity->UpdateWorldBounds();
    ExpectBox(entity->shadowBox, -37, -24.5f, 137, 74.5f);
    EXPECT_FLOAT_EQ(entity->shadowTransform[12], -32);
    EXPECT_FLOAT_EQ(entity->shadowTransform[13], -19.5f);
    // The world box holds the shadow box (without the offset), through the model matrix.
    EXPECT_FLOAT_EQ(entity->worldBox[0], -37);
    EXPECT_FLOAT_EQ(entity->worldBox[4], 74.5f);
    EXPECT_TRUE(entity->boundsValid);
}

TEST(Scene3DTest, WorldBoxGoesThroughTheModelMatrix) {
    SizedImage image(10, 20);
    Scene3D scene(nullptr);
    auto* entity = AsEntity(scene.CreateRenderImageEntity(&image));
    // Rotate a quarter turn about y (x goes to -z) and move by (1, 2, 3).
    entity->SetTransform({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1});
    EXPECT_FALSE(entity->boundsValid);
    entity->UpdateWorldBounds();
    const std::array<float, 6> expected{1, 2, -7, 1, 22, 3};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(entity->worldBox[i], expected[i]) << i;
}

TEST(Scene3DTest, WhatMakesTheShadowImageAndBoundsStale) {
    SizedImage image(10, 10);
    Scene3D scene(nullptr);
    auto* entity = AsEntity(scene.CreateRenderImageEntity(&image));
    entity->SetShadow({0, 0}, {1, 0, 0}, 1.0f, 2.0f, 1.0f);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool shadowStale;
        bool boundsStale;
    };
    const Case cases[] = {
        {"colour and offset only", [&] { entity->SetShadow({3, 3}, {0, 1, 0}, 1.0f, 2.0f, 0.5f); }, false, true},
        {"another blur radius", [&] { entity->SetShadow({3, 3}, {0, 1, 0}, 1.0f, 3.0f, 0.5f); }, true, true},
        {"another scale", [&] { entity->SetShadow({3, 3}, {0, 1, 0}, 2.0f, 3.0f, 0.5f); }, true, true},
        {"opacity", [&] { entity->SetOpacity(0.3f); }, false, false},
        {"colour transform", [&] { entity->SetColorTransform({1, 1, 1}, {0, 0, 0}); }, false, false},
        {"crop", [&] { entity->SetCrop(0, 0, 5, 5, 1); }, true, true},
        {"clear crop", [&] { entity->ClearCrop(); }, true, true},
        {"transform", [&] { entity->SetTransform(entity->GetTransform()); }, false, true},
    };
    for (const Case& c : cases) {
        entity->shadowImageValid = true;
        entity->UpdateWorldBounds();
        c.change();
        EXPECT_EQ(!entity->shadowImageValid, c.shadowStale) << c.what;
        EXPECT_EQ(!entity->boundsValid, c.boundsStale) << c.what;
    }
}

TEST(Scene3DTest, ColourTransformsFillAllCornersOrEachCorner) {
    SizedImage image(10, 10);
    Scene3D scene(nullptr);
    auto* entity = AsEntity(scene.CreateRenderImageEntity(&image));
    entity->SetCornerColorTransforms({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}},
                                     {{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}, {0, 0, 0.4f}}});
    EXPECT_TRUE(entity->perCorner);
    EXPECT_FLOAT_EQ(entity->corners[2].multiplier[2], 1);
    EXPECT_FLOAT_EQ(entity->corners[3].offset[2], 0.4f);
    EXPECT_FLOAT_EQ(entity->corners[3].multiplier[3], 1);
    EXPECT_FLOAT_EQ(entity->corners[3].offset[3], 0);
    entity->SetColorTransform({0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(entity->perCorner);
    for (const auto& corner : entity->corners) {
        EXPECT_FLOAT_EQ(corner.multiplier[0], 0.5f);
        EXPECT_FLOAT_EQ(corner.multiplier[3], 1);
        EXPECT_FLOAT_EQ(corner.offset[1], 0.2f);
        EXPECT_FLOAT_EQ(corner.offset[3], 0);
    }
}

TEST(Scene3DTest, DestroyEntityMovesTheLastIntoTheFreedPlaceAndIgnoresStrangers) {
    SizedImage image(10, 10);
    Scene3D scene(nullptr);
    Scene3D other(nullptr);
    auto* first = scene.CreateRenderImageEntity(&image);
    scene.CreateRenderImageEntity(&image);
    auto* third = scene.CreateRenderImageEntity(&image);
    auto* stranger = other.CreateRenderImageEntity(&image);
    scene.DestroyEntity(stranger);
    ASSERT_EQ(scene.GetEntities().size(), 3u);
    scene.DestroyEntity(first);
    ASSERT_EQ(scene.GetEntities().size(), 2u);
    EXPECT_EQ(scene.GetEntities()[0].get(), third);
    scene.DestroyEntity(third);
    scene.DestroyEntity(scene.GetEntities()[0].get());
    EXPECT_TRUE(scene.GetEntities().empty());
}

TEST(Scene3DTest, ImpostorEntityIsOneByOneUntilGeneratedAndUnregistersOnDestruction) {
    FakeImpostor impostor;
    {
        Scene3D scene(nullptr);
        auto* entity = AsEntity(scene.CreateImpostorEntity(&impostor));
        ExpectBox(entity->GetLocalBounds(), 0, 0, 1, 1);
        entity->UpdateWorldBounds();
        entity->shadowImageValid = true;
        impostor.ready = true;
        impostor.Fire();
        EXPECT_FALSE(entity->boundsValid);
        EXPECT_FALSE(entity->shadowImageValid);
        ExpectBox(entity->GetLocalBounds(), 0, 0, 60, 30);
    }
    EXPECT_EQ(impostor.removed, 1);
}

}  // namespace
}  // namespace lorimo::render

#include "engine/render/scene3d/Scene3DRenderer.h"

namespace lorimo::render {
namespace {

TEST(Scene3DTest, RendererDestroysItsScenesWithTheirEntitiesAndIgnoresOthers) {
    FakeImpostor impostor;
    CorvinRenderer renderer;
    Scene3D* first = renderer.CreateScene3D();
    Scene3D* second = renderer.CreateScene3D();
    first->CreateImpostorEntity(&impostor);
    Scene3D stranger(nullptr);
    renderer.DestroyScene3D(&stranger);
    renderer.DestroyScene3D(nullptr);
    ASSERT_EQ(renderer.GetScenes().size(), 2u);
    renderer.DestroyScene3D(first);
    EXPECT_EQ(impostor.removed, 1) << "the scene's entities went with it";
    ASSERT_EQ(renderer.GetScenes().size(), 1u);
    EXPECT_EQ(renderer.GetScenes()[0].get(), second);
}

}  // namespace
}  // namespace lorimo::render
