#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/scene3d/Scene3DPasses.h"

namespace lorimo::render {
namespace {

class UnitImage final : public IRenderImage {
public:
    GPUTexture* GetTexture() override { return nullptr; }
    TSize<int> GetSize() override { return {1, 1}; }
};

const Matrix4f kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A card of 0.1 x 0.1 moved to (x, y, z).
Matrix4f Place(float x, float y, float z) { return {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

class Scene3DPassesTest : public ::testing::Test {
protected:
    Entity3D* Card(float z, bool opaque = false) {
        auto* entity = static_cast<Entity3D*>(scene.CreateRenderImageEntity(&image));
        entity->SetTransform(Place(0, 0, z));
        entity->opaque = opaque;
        return entity;
    }
    void Build() { BuildScene3DPasses(scene, kIdentity, settings, opaqueList, drawList); }

    UnitImage image;
    Scene3D scene{nullptr};
    RenderSettings settings;
    std::vector<Entity3D*> opaqueList, drawList;
};

TEST_F(Scene3DPassesTest, SecondPassIsFarthestFirst) {
    Entity3D* a = Card(0.2f);
    Entity3D* b = Card(0.7f);
    Entity3D* c = Card(0.5f);
    Build();
    EXPECT_EQ(drawList, (std::vector<Entity3D*>{b, c, a}));
    EXPECT_FLOAT_EQ(b->depthKey, 0.7f);
}

TEST_F(Scene3DPassesTest, OpaqueListIsNearestFirstWhenSorted) {
    Entity3D* far = Card(0.6f, true);
    Entity3D* near = Card(-0.3f, true);
    settings.sortOpaqueList = true;
    Build();
    EXPECT_EQ(opaqueList, (std::vector<Entity3D*>{near, far}));
    settings.sortOpaqueList = false;
    Build();
    EXPECT_EQ(opaqueList, (std::vector<Entity3D*>{far, near}));
}

TEST_F(Scene3DPassesTest, TransparentAndHiddenEntitiesStayOutOfTheOpaquePass) {
    Entity3D* hidden = Card(0, true);
    hidden->SetOpacity(0);
    Entity3D* half = Card(0.1f, true);
    half->SetOpacity(0.5f);
    Entity3D* opaque = Card(0.2f, true);
    Entity3D* shadowed = Card(0.3f, true);
    shadowed->SetShadow({1, 1}, {0, 0, 0}, 1, 2, 1);
    Entity3D* clear = Card(0.4f, false);
    Build();
    EXPECT_FALSE(hidden->boundsValid) << "an invisible entity is not even bounds-updated";
    EXPECT_EQ(opaqueList, (std::vector<Entity3D*>{opaque}));
    EXPECT_EQ(drawList, (std::vector<Entity3D*>{clear, shadowed, opaque, half}));

    struct Case {
        const char* what;
        Entity3D* entity;
        CardMesh firstPass, secondPass;
    };
    const Case cases[] = {
        {"opaque card", opaque, CardMesh::InsetQuad, CardMesh::EdgeRing},
        {"half transparent", half, CardMesh::OutsetQuad, CardMesh::OutsetQuad},
        {"with a shadow", shadowed, CardMesh::OutsetQuad, CardMesh::OutsetQuad},
        {"not opaque", clear, CardMesh::OutsetQuad, CardMesh::OutsetQuad},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectCardMesh(*c.entity, true, settings), c.firstPass) << c.what;
        EXPECT_EQ(SelectCardMesh(*c.entity, false, settings), c.secondPass) << c.what;
    }

    settings.noOpaquePass = true;
    Build();
    EXPECT_TRUE(opaqueList.empty());
    EXPECT_EQ(SelectCardMesh(*opaque, false, settings), CardMesh::OutsetQuad);
}

TEST_F(Scene3DPassesTest, FrustumCullingDropsCardsOutsideAndGivesThemNoDepthKey) {
    Entity3D* inside = Card(0);
    Entity3D* left = Card(0);
    left->SetTransform(Place(-5, 0, 0));
    left->depthKey = 42;
    Entity3D* behind = Card(0);
    behind->SetTransform(Place(0, 0, 3));
    Build();
    EXPECT_EQ(drawList, (std::vector<Entity3D*>{inside}));
    EXPECT_FLOAT_EQ(left->depthKey, 42);
    settings.frustumCulling = false;
    Build();
    EXPECT_EQ(drawList.size(), 3u);
}

TEST_F(Scene3DPassesTest, OnlyShapeTextAndUIModelsAreDrawn) {
    const std::pair<ModelType, bool> kinds[] = {
        {ModelType::Shape, true}, {ModelType::Text, true}, {ModelType::UI, true}, {ModelType::Image, false}};
    for (const auto& [type, drawn] : kinds) {
        test::BoxModel model(Box2f(0, 0, 0.1f, 0.1f), type);
        Scene3D models(nullptr);
        models.CreateModelEntity(&model);
        BuildScene3DPasses(models, kIdentity, settings, opaqueList, drawList);
        EXPECT_EQ(drawList.size(), drawn ? 1u : 0u) << int(type);
        EXPECT_TRUE(opaqueList.empty());
    }
}

}  // namespace
}  // namespace lorimo::render

namespace lorimo::render {
namespace {

TEST(CardShapeValuesTest, CropPicksItsPartOfTheImageAndRoundsOnlyVisibleCorners) {
    // A 200 x 100 image cropped to (50, 0)-(200, 60) with a radius of 10.
    const Box2f bounds(50, 0, 200, 60);
    CardShapeValues v = ComputeCardShapeValues(bounds, 200, 100, 10, {25, 25}, 1280, 720);
    EXPECT_FLOAT_EQ(v.texOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(v.texOffset[1], 0);
    EXPECT_FLOAT_EQ(v.texScale[0], 0.75f);
    EXPECT_FLOAT_EQ(v.texScale[1], 0.6f);
    EXPECT_FLOAT_EQ(v.pixelDiagonal, std::sqrt((2.0f / 1280) * (2.0f / 1280) + (2.0f / 720) * (2.0f / 720)));
    EXPECT_NEAR(v.cornerInset, 10 - 10 / std::sqrt(2.0f), 1e-4);
    EXPECT_FLOAT_EQ(v.cornerDiameter, 20.0f / 60);
    EXPECT_FLOAT_EQ(v.aspect[0], 2.5f);
    EXPECT_FLOAT_EQ(v.aspect[1], 1);

    CardShapeValues tiny = ComputeCardShapeValues(Box2f(0, 0, 50, 100), 50, 100, 10, {0.5f, 3}, 100, 100);
    EXPECT_EQ(tiny.cornerInset, 0) << "under a pixel on screen the corner stays sharp";
    EXPECT_EQ(tiny.cornerDiameter, 0);
    EXPECT_FLOAT_EQ(tiny.aspect[0], 1);
    EXPECT_FLOAT_EQ(tiny.aspect[1], 2);
}

}  // namespace
}  // namespace lorimo::render
