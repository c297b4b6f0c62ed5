#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/scene/Projection.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::Move;

// A headless render system gives the shadows their generator.
class EntityTest : public ::testing::Test {
protected:
    EntityTest() { system.InitHeadless(nullptr); }
    ~EntityTest() override {
        scene.Clear();  // entities go before their models
        models.ReleaseAll();
        system.Shutdown();
    }
    RenderModel* Box(float x0, float y0, float x1, float y1, bool dynamic = false) {
        return models.Create<BoxModel>(Box2f(x0, y0, x1, y1), ModelType::Shape, dynamic)->GetRenderModel();
    }
    RenderSystem system;
    ModelManager models;
    Scene scene;
};

TEST_F(EntityTest, WorldValuesComposeDownTheTree) {
    EntityGroup* outer = scene.CreateEntityGroup();
    EntityGroup* inner = scene.CreateEntityGroup();
    Entity* leaf = scene.CreateEntity(Box(0, 0, 10, 10));
    outer->AddChild(*inner);
    inner->AddChild(*leaf);
    outer->SetTransform(Affine2D::Compose(Move(100, 0), Affine2D::Scale(2, 2)));
    inner->SetTransform(Move(5, 5));
    leaf->SetTransform(Affine2D{0, 1, -1, 0, 0, 0});  // a quarter turn
    outer->SetOpacity(0.5f);
    leaf->SetOpacity(0.5f);
    outer->SetColorTransform(Cxform({2, 1, 1, 1}, {0.1f, 0, 0, 0}));
    leaf->SetColorTransform(Cxform({0.5f, 1, 1, 1}, {0.2f, 0, 0, 0}));

    EntityImpl& e = *leaf->GetImpl();
    // The leaf's point (10, 0) turns to (0, 10), moves to (5, 15), then doubles and moves.
    const Affine2D& w = e.GetWorldTransform();
    EXPECT_DOUBLE_EQ(w.a * 10 + w.tx, 110);
    EXPECT_DOUBLE_EQ(w.b * 10 + w.ty, 30);
    EXPECT_EQ(e.GetWorldBounds(), Box2d(90, 10, 110, 30));
    EXPECT_DOUBLE_EQ(e.GetBoundingRadius(), std::sqrt(200.0));
    EXPECT_FLOAT_EQ(e.GetWorldOpacity(), 0.25f);
    // The leaf's own transform first, the outer one after it.
    const Cxform& c = e.GetWorldColorTransform();
    EXPECT_FLOAT_EQ(c.scale.r, 1.0f);
    EXPECT_FLOAT_EQ(c.offset.r, 0.2f * 2 + 0.1f);

    // A change above invalidates what depends on it below.
    outer->SetOpacity(1);
    inner->SetTransform(Move(0, 0));
    EXPECT_FLOAT_EQ(e.GetWorldOpacity(), 0.5f);
    EXPECT_EQ(e.GetWorldBounds(), Box2d(80, 0, 100, 20));
    outer->SetColorTransform(Cxform());
    EXPECT_EQ(e.GetWorldColorTransform(), leaf->GetColorTransform());
}

TEST_F(EntityTest, GroupBoundsGrowUntilContentIsMeasured) {
    EntityGroup* group = scene.CreateEntityGroup();
    Entity* a = scene.CreateEntity(Box(0, 0, 10, 10));
    Entity* b = scene.CreateEntity(Box(0, 0, 10, 10));
    group->AddChild(*a);
    group->AddChild(*b);
    b->SetTransform(Move(20, 0));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, 0, 30, 10));
    b->SetTransform(Move(50, 0));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, 0, 60, 10)) << "outward: grows";
    b->SetTransform(Move(5, 0));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, 0, 60, 10)) << "inward: keeps the old extent";
    EXPECT_EQ(group->GetImpl()->GetContentBounds(), Box2f(0, 0, 15, 10));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, 0, 15, 10));

    // A shadow widens its entity's part of the group; an empty group has empty bounds.
    a->SetShadow({4, 0}, {0, 0, 0}, true, 1, 1, 0.5f);
    EXPECT_EQ(a->GetImpl()->GetShadowRect(), Box2f(1, -3, 17, 13));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, -3, 17, 13));
    EXPECT_TRUE(scene.CreateEntityGroup()->GetLocalBounds().IsEmpty());

    // A model whose bounds change tells the entity, its parent and the scene.
    Entity* growing = scene.CreateEntity(Box(0, 0, 1, 1, true));
    group->AddChild(*growing);
    EXPECT_EQ(growing->GetImpl()->GetWorldBounds(), Box2d(0, 0, 1, 1));
    static_cast<BoxModel*>(growing->GetModel()->GetImpl())->Resize(Box2f(0, 0, 40, 40));
    EXPECT_EQ(growing->GetImpl()->GetWorldBounds(), Box2d(0, 0, 40, 40));
    EXPECT_EQ(group->GetLocalBounds(), Box2f(0, -3, 40, 40));
}

TEST_F(EntityTest, WhichChangesRegenerateWhichShadows) {
    EntityGroup* top = scene.CreateEntityGroup();
    EntityGroup* group = scene.CreateEntityGroup();
    Entity* child = scene.CreateEntity(Box(0, 0, 10, 10));
    Entity* masker = scene.CreateEntity(Box(0, 0, 5, 5));
    Entity* other = scene.CreateEntity(Box(0, 0, 5, 5));
    top->AddChild(*group);
    group->AddChild(*child);
    for (Entity* e : {static_cast<Entity*>(top), static_cast<Entity*>(group), child})
        e->SetShadow({0, 0}, {0, 0, 0}, true, 1, 2, 1);
    child->SetMask(masker);

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool top, group, child;
    };
    const Case cases[] = {
        {"child moves", [&] { child->SetTransform(Move(1, 1)); }, true, true, false},
        {"child opacity", [&] { child->SetOpacity(0.5f); }, true, true, false},
        {"same opacity again", [&] { child->SetOpacity(0.5f); }, false, false, false},
        {"child colour", [&] { child->SetColorTransform(Cxform::FromAlpha(0.5f)); }, true, true, false},
        {"same colour again", [&] { child->SetColorTransform(Cxform::FromAlpha(0.5f)); }, false, false, false},
        {"child hidden", [&] { child->SetVisible(false); }, true, true, false},
        {"hidden again", [&] { child->SetVisible(false); }, false, false, false},
        {"child's model", [&] { child->SetModel(Box(0, 0, 3, 3)); }, false, false, true},
        {"child's mask", [&] { child->SetMask(other); }, false, false, true},
        {"mask moves", [&] { other->SetTransform(Move(2, 2)); }, false, false, true},
        {"group gets a child", [&] { group->AddChild(*scene.CreateEntity(Box(0, 0, 1, 1))); }, true, true, false},
        {"shadow colour only", [&] { child->SetShadow({3, 3}, {1, 0, 0}, true, 1, 2, 0.5f); }, false, false, false},
        {"shadow blur", [&] { child->SetShadow({3, 3}, {1, 0, 0}, true, 1, 3, 0.5f); }, false, false, true},
    };
    for (const Case& c : cases) {
        const int32_t before[3] = {top->GetShadow()->generatorId, group->GetShadow()->generatorId,
                                   child->GetShadow()->generatorId};
        c.apply();
        EXPECT_EQ(top->GetShadow()->generatorId != before[0], c.top) << c.change;
        EXPECT_EQ(group->GetShadow()->generatorId != before[1], c.group) << c.change;
        EXPECT_EQ(child->GetShadow()->generatorId != before[2], c.child) << c.change;
    }
    child->SetShadow({0, 0}, {0, 0, 0}, true, 0, 0, 0);
    EXPECT_EQ(child->GetShadow(), nullptr);
    other->SetShadow({0, 0}, {0, 0, 0}, true, 0, 0, 0);  // none to remove
    EXPECT_EQ(other->GetShadow(), nullptr);
}

TEST_F(EntityTest, MasksAndChildListsKeepOneLinkEach) {
    Entity* a = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* b = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* c = scene.CreateEntity(Box(0, 0, 1, 1));
    b->SetMask(a);
    EXPECT_EQ(b->GetMask(), a);
    EXPECT_TRUE(a->IsMask());
    c->SetMask(a);
    EXPECT_EQ(b->GetMask(), nullptr) << "a mask clips one entity";
    EXPECT_EQ(a->GetMaskedEntity(), c);
    c->SetMask(nullptr);
    EXPECT_FALSE(a->IsMask());

    // Destroying either end clears the link.
    c->SetMask(a);
    scene.DestroyEntity(a);
    EXPECT_EQ(c->GetMask(), nullptr);

    EntityGroup* g1 = scene.CreateEntityGroup();
    EntityGroup* g2 = scene.CreateEntityGroup();
    g1->AddChild(*b);
    g1->AddChild(*c);
    g2->AddChild(*b);
    EXPECT_EQ(g1->GetChildren(), std::vector<Entity*>{c});
    EXPECT_EQ(g2->GetChildren(), std::vector<Entity*>{b});
    EXPECT_EQ(b->GetParent(), g2);

    Entity* d = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* e = scene.CreateEntity(Box(0, 0, 1, 1));
    g2->AddChildFirst(*d);     // d b
    g2->InsertChildAfter(*d, *e);   // d e b
    g2->InsertChildBefore(*d, *b);  // b d e
    g2->InsertChildBefore(*b, *b);  // unchanged
    g2->InsertChildAfter(*d, *e);   // unchanged: e already follows d
    EXPECT_EQ(g2->GetChildren(), (std::vector<Entity*>{b, d, e}));
    EXPECT_EQ(g2->GetDebugString(), FormatString("%p [group]  %p  %p  %p", static_cast<void*>(g2->GetImpl()),
                                                 static_cast<void*>(b->GetImpl()), static_cast<void*>(d->GetImpl()),
                                                 static_cast<void*>(e->GetImpl())));

    lorimo::test::LogCapture log;
    d->AddChild(*e);  // not a group
    EXPECT_EQ(e->GetParent(), g2);
    EXPECT_TRUE(log.Contains("only groups have children"));
}

TEST(ProjectionTest, Matrices) {
    const Projection standard;
    const glm::dmat4 p = standard.GetProjectionMatrix();
    EXPECT_EQ(p[0][0], 1);
    EXPECT_EQ(p[1][1], 1);
    EXPECT_EQ(p[2][2], -1);
    EXPECT_EQ(p[3][3], 1);

    Projection turned;
    turned.angles[0] = 90;
    turned.position = {10, 0, 0};
    const glm::dvec4 v = turned.GetViewMatrix() * glm::dvec4(10, 1, 0, 1);
    EXPECT_NEAR(v.x, 1, 1e-12);
    EXPECT_NEAR(v.y, 0, 1e-12);
    EXPECT_NEAR(v.z, 0, 1e-12);

    const Projection canvas = Projection::Orthographic(-50, 50, 25, -25, -50000, 50000);
    EXPECT_LT(canvas.GetProjectionMatrix()[1][1], 0) << "y downwards";

    const Projection fov = Projection::PerspectiveFov(2, 45, 1, 100);
    double box[6];
    fov.GetFrustum(box);
    EXPECT_TRUE(fov.IsPerspective());
    EXPECT_NEAR(box[1], 2, 1e-12);
    EXPECT_NEAR(box[2], 1, 1e-12);
    EXPECT_NEAR(box[3], -1, 1e-12);
    EXPECT_EQ(fov.GetProjectionMatrix()[2][3], -1);

    // The canvas view: a 100 x 50 world box on 200 x 100 points at scale 2.
    Projection camera = canvas;
    camera.viewport[2] = 200;
    camera.viewport[3] = 100;
    const ViewTransform view(camera, 2);
    EXPECT_EQ(view.viewport[2], 400);
    EXPECT_FALSE(view.perspective);
    EXPECT_NEAR(view.viewBox.minX, -50, 1e-9);
    EXPECT_NEAR(view.viewBox.maxY, 25, 1e-9);
    EXPECT_NEAR(view.GetMinVisibleRadius(), 0.5, 1e-6) << "two pixels are half a unit";
}

}  // namespace
}  // namespace lorimo::render
