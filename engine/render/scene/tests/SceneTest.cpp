#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/render/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::Move;

class SceneTest : public ::testing::Test {
protected:
    ~SceneTest() override {
        scene.Clear();
        models.ReleaseAll();
    }
    RenderModel* Box(float x0, float y0, float x1, float y1, ModelType type = ModelType::Shape) {
        return models.Create<BoxModel>(Box2f(x0, y0, x1, y1), type)->GetRenderModel();
    }
    SceneImpl& Impl() { return scene.GetImpl(); }
    std::set<EntityImpl*> Query(const Box2d& box) {
        std::vector<EntityImpl*> found;
        Impl().QuerySpatialIndex(box, found);
        std::set<EntityImpl*> unique(found.begin(), found.end());
        EXPECT_EQ(unique.size(), found.size()) << "each entity once";
        return unique;
    }
    std::set<EntityImpl*> BruteForce(const Box2d& box) {
        std::set<EntityImpl*> hits;
        for (size_t i = 0; i < Impl().GetEntityCount(); ++i) {
            EntityImpl* e = Impl().GetEntity(i);
            if (e->GetWorldBounds().Intersects(box)) hits.insert(e);
        }
        return hits;
    }

    ModelManager models;
    Scene scene;
};

TEST_F(SceneTest, StoreRootAndRefusedModels) {
    EXPECT_EQ(Impl().GetEntityCount(), 1u);
    EXPECT_EQ(scene.GetRoot()->GetName(), "__root");
    EXPECT_EQ(scene.GetName(), "<no name>");

    {
        lorimo::test::LogCapture log;
        EXPECT_EQ(scene.CreateEntity(Box(0, 0, 1, 1, ModelType::ScaledImage)), nullptr);
        EXPECT_EQ(scene.CreateEntity(Box(0, 0, 1, 1, ModelType::Unknown)), nullptr);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Unsupported model type (ScaledImage) in CreateEntity()",
                                                            "Unsupported model type (?) in CreateEntity()"}));
        scene.DestroyEntity(scene.GetRoot());
        EXPECT_TRUE(log.Contains("root group stays"));
    }
    Entity* a = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* b = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* c = scene.CreateEntity(Box(0, 0, 1, 1));
    EXPECT_EQ(a->GetParent(), scene.GetRoot());
    EXPECT_EQ(c->GetImpl()->sceneIndex, 3);
    scene.DestroyEntity(a);
    EXPECT_EQ(c->GetImpl()->sceneIndex, 1) << "the last entity takes the freed place";
    EXPECT_EQ(Impl().GetEntity(1), c->GetImpl());
    EXPECT_EQ(scene.GetRoot()->GetChildren(), (std::vector<Entity*>{b, c}));

    // A group goes with its subtree; Clear leaves a fresh root only.
    EntityGroup* g = scene.CreateEntityGroup();
    EntityGroup* inner = scene.CreateEntityGroup();
    g->AddChild(*inner);
    inner->AddChild(*b);
    scene.DestroyEntity(g);
    EXPECT_EQ(Impl().GetEntityCount(), 2u);
    scene.Clear();
    EXPECT_EQ(Impl().GetEntityCount(), 1u);
    EXPECT_TRUE(scene.GetRoot()->GetChildren().empty());
}

TEST_F(SceneTest, CollectSubtreeTakesMasksAndChildrenBeforeTheEntity) {
    EntityGroup* g = scene.CreateEntityGroup();
    Entity* mask = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* x = scene.CreateEntity(Box(0, 0, 1, 1));
    Entity* y = scene.CreateEntity(Box(0, 0, 1, 1));
    g->AddChild(*x);
    g->AddChild(*y);
    g->SetMask(mask);
    std::vector<EntityImpl*> out;
    Impl().CollectSubtree(g->GetImpl(), out);
    EXPECT_EQ(out, (std::vector<EntityImpl*>{mask->GetImpl(), x->GetImpl(), y->GetImpl(), g->GetImpl()}));
}

// Random scenes and boxes: the index answers exactly what testing every entity answers, also after
// moves that stay inside the index's bounds and moves that leave them.
TEST_F(SceneTest, SpatialIndexAnswersLikeBruteForce) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::uniform_real_distribution<double> extent(0, 80);
    std::vector<Entity*> entities;
    std::vector<EntityGroup*> groups;
    for (int i = 0; i < 4; ++i) groups.push_back(scene.CreateEntityGroup());
    for (int i = 0; i < 300; ++i) {
        const float w = float(extent(random)), h = float(i % 17 == 0 ? 0.0 : extent(random));
        Entity* e = scene.CreateEntity(Box(0, 0, w, h));
        e->SetTransform(Move(coordinate(random), coordinate(random)));
        if (i % 5 == 0) groups[size_t(i) % groups.size()]->AddChild(*e);
        entities.push_back(e);
    }
    groups[1]->SetTransform(Move(40, -30));
    auto check = [&](const char* when) {
        Impl().UpdateSpatialIndex();
        for (int q = 0; q < 60; ++q) {
            const double x = coordinate(random) * 1.3, y = coordinate(random) * 1.3;
            const Box2d box(x, y, x + extent(random) * 3, y + extent(random) * 3);
            EXPECT_EQ(Query(box), BruteForce(box)) << when << " query " << q;
        }
        const Box2d everything(-1e6, -1e6, 1e6, 1e6);
        EXPECT_EQ(Query(everything), BruteForce(everything)) << when;
    };
    check("built");
    const Box2d built = Impl().GetSpatialIndex()->GetBounds();
    for (int i = 0; i < 40; ++i) entities[size_t(i) * 7]->SetTransform(Move(coordinate(random) * 0.5, coordinate(random) * 0.5));
    check("moved inside");
    EXPECT_EQ(Impl().GetSpatialIndex()->GetBounds(), built) << "re-inserted, not rebuilt";
    entities[3]->SetTransform(Move(5000, 5000));
    groups[2]->SetTransform(Move(-3000, 0));
    check("moved outside");
    EXPECT_NE(Impl().GetSpatialIndex()->GetBounds(), built);
    scene.DestroyEntity(entities[10]);
    scene.DestroyEntity(groups[0]);
    check("destroyed");
}

TEST_F(SceneTest, IndexCellsAndRebuilds) {
    Entity* left = scene.CreateEntity(Box(0, 0, 10, 10));
    Entity* right = scene.CreateEntity(Box(0, 0, 10, 10));
    right->SetTransform(Move(90, 90));
    Impl().UpdateSpatialIndex();
    const SpatialIndex& index = *Impl().GetSpatialIndex();
    // Built around the root's bounds (0..100) grown by 1.2 about their centre.
    EXPECT_EQ(index.GetBounds(), Box2d(-10, -10, 110, 110));
    EXPECT_EQ(index.CellOf(*scene.GetRoot()->GetImpl()), 0) << "straddles the centre: the level-0 cell";
    EXPECT_GT(index.CellOf(*left->GetImpl()), 0);

    // Moving one entity inside re-inserts only it; moving it outside rebuilds around the new bounds.
    const int32_t leftCell = index.CellOf(*left->GetImpl());
    right->SetTransform(Move(50, 50));
    Impl().UpdateSpatialIndex();
    EXPECT_EQ(Impl().GetSpatialIndex(), &index);
    EXPECT_EQ(index.CellOf(*left->GetImpl()), leftCell);
    right->SetTransform(Move(190, 0));
    Impl().UpdateSpatialIndex();
    // The root's bounds only grow, so the old place still counts: 0..200 by 0..100.
    EXPECT_EQ(Impl().GetSpatialIndex()->GetBounds(), Box2d(-20, -10, 220, 110));
}

// A very wide scene, one unit or less high, keeps cells of finite, non-zero size.
TEST_F(SceneTest, VeryWideFlatSceneStaysSearchable) {
    Entity* line = scene.CreateEntity(Box(0, 0, 1e9f, 0));
    Entity* dot = scene.CreateEntity(Box(0, 0, 0.25f, 0.25f));
    dot->SetTransform(Move(5e8, 0));
    Impl().UpdateSpatialIndex();
    const QuadTreeGrid& grid = Impl().GetSpatialIndex()->GetGrid();
    EXPECT_TRUE(std::isfinite(grid.scaleX) && grid.scaleX > 0);
    EXPECT_TRUE(std::isfinite(grid.scaleY) && grid.scaleY > 0);
    EXPECT_EQ(Query(Box2d(5e8 - 1, -1, 5e8 + 1, 1)), (std::set<EntityImpl*>{line->GetImpl(), dot->GetImpl(),
                                                                           scene.GetRoot()->GetImpl()}));
    EXPECT_EQ(Query(Box2d(-10, 2, 10, 3)), std::set<EntityImpl*>{});
}

}  // namespace
}  // namespace lorimo::render
