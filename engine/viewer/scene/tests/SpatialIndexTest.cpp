#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;
using testing::MemoryDocument;

// A converted document of squares (id "s<i>", centre, size, rotation).
struct SquareSpec {
    double x, y, w, h, rotation;
};

std::unique_ptr<MemoryDocument> SquaresDocument(const std::vector<SquareSpec>& squares) {
    tl::Lorimo root;
    root.setLorimoType(tl::LorimoType("converted-from-core"));
    for (size_t i = 0; i < squares.size(); ++i) {
        auto square = std::make_unique<tl::ZSquare>();
        square->setId("s" + std::to_string(i));
        square->setWidth(squares[i].w);
        square->setHeight(squares[i].h);
        square->setLocalToWorld(tl::Transform{squares[i].x, squares[i].y, 1.0, squares[i].rotation});
        root.mutableZObjects().push_back(std::move(square));
    }
    return std::make_unique<MemoryDocument>(std::move(root));
}

std::set<const ZObject*> BruteForce(const std::vector<ZObject*>& objects, const Box2d& box, bool contained) {
    std::set<const ZObject*> result;
    for (const ZObject* object : objects) {
        const Box2d bounds = object->GetWorldBounds();
        if (contained ? box.Contains(bounds) && bounds.Intersects(box) : bounds.Intersects(box)) result.insert(object);
    }
    return result;
}

// Every object sits exactly once, in the smallest grid cell that holds its current bounds.
void ExpectIndexed(const Scene& scene) {
    const SceneSpatialIndex& index = *scene.GetSpatialIndex();
    size_t total = 0;
    for (int cell = 0; cell < index.GetGrid().NodeCount(); ++cell) total += index.GetCell(cell).size();
    EXPECT_EQ(total, scene.GetObjects().size());
    for (const ZObject* object : scene.GetObjects()) {
        const auto [cell, slot] = index.GetLocation(object);
        ASSERT_GE(cell, 0) << object->GetId();
        EXPECT_EQ(cell, index.GetGrid().NodeIndexOf(object->GetWorldBounds())) << object->GetId();
        EXPECT_EQ(index.GetCell(cell)[slot], object);
    }
}

// Random scenes, random moves (some far out of the grid, which rebuilds it) and random query
// boxes: the index answers exactly what a scan of all objects answers.
TEST(SpatialIndexTest, QueriesMatchBruteForceThroughMoves) {
    SetLogEnabled(false);
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0, 1000), size(0, 120), angle(-3.2, 3.2), unit(0, 1);
        std::vector<SquareSpec> specs;
        const int count = 5 + static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i) {
            // Some objects of zero width or height: they overlap nothing, strictly.
            specs.push_back({pos(rng), pos(rng), i % 9 == 0 ? 0.0 : size(rng), size(rng), i % 3 ? 0.0 : angle(rng)});
        }
        auto document = SquaresDocument(specs);
        Scene scene;
        scene.SetDocument(document.get(), ViewerConfig());
        ASSERT_EQ(scene.GetObjects().size(), specs.size());
        std::vector<ZObject*> reported;
        scene.AddMovedListener([&](const std::vector<ZObject*>& moved) { reported = moved; });

        for (int round = 0; round < 12; ++round) {
            std::vector<ZObject*> moved;
            reported.clear();
            for (ZObject* object : scene.GetObjects()) {
                if (unit(rng) > 0.25) continue;
                SimilarityTransform t = object->GetTransform();
                // Now and then far outside everything; else a short step.
                t.position = unit(rng) < 0.15 ? glm::dvec2(pos(rng) * 8 - 4000, pos(rng) * 8 - 4000)
                                              : t.position + glm::dvec2(pos(rng) / 10 - 50, pos(rng) / 10 - 50);
                if (unit(rng) < 0.2) t.scale = 0.5 + unit(rng) * 3;
                object->SetTransform(t);
                object->MarkChanged();
                moved.push_back(object);
            }
            scene.ProcessMovedObjects();
            EXPECT_EQ(reported, moved);
            EXPECT_TRUE(scene.GetMovedObjects().empty());
            ExpectIndexed(scene);
            for (const ZObject* object : scene.GetObjects())
                EXPECT_TRUE(scene.GetSpatialIndex()->GetBounds().Contains(object->GetWorldBounds()));

            const Box2d all = scene.GetObjectsBounds();
            std::uniform_real_distribution<double> qx(all.minX - 200, all.maxX + 200), qy(all.minY - 200, all.maxY + 200);
            for (int q = 0; q < 40; ++q) {
                const double x0 = qx(rng), y0 = qy(rng);
                const double w = unit(rng) < 0.5 ? unit(rng) * 150 : unit(rng) * all.GetWidth();
                const double h = unit(rng) < 0.5 ? unit(rng) * 150 : unit(rng) * all.GetHeight();
                const Box2d box(x0, y0, x0 + w, y0 + h);
                const std::vector<ZObject*> found = scene.QueryObjectsInBox(box);
                EXPECT_EQ(std::set<const ZObject*>(found.begin(), found.end()), BruteForce(scene.GetObjects(), box, false));
                EXPECT_EQ(found.size(), std::set<const ZObject*>(found.begin(), found.end()).size()) << "listed twice";
                EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const ZObject* a, const ZObject* b) {
                    return a->GetDepth() > b->GetDepth();
                }));
                const std::vector<ZObject*> inside = scene.GetSpatialIndex()->QueryContained(box);
                EXPECT_EQ(std::set<const ZObject*>(inside.begin(), inside.end()),
                          BruteForce(scene.GetObjects(), box, true));
            }
        }
    }
    SetLogEnabled(true);
}

TEST(SpatialIndexTest, LeavingTheGridRebuildsOnceAndStaysFindable) {
    auto document = SquaresDocument({{10, 10, 10, 10, 0}, {90, 90, 10, 10, 0}, {50, 50, 10, 10, 0}});
    Scene scene;
    scene.SetDocument(document.get(), ViewerConfig());
    const SceneSpatialIndex* before = scene.GetSpatialIndex();
    EXPECT_EQ(before->GetBounds(), Box2d(5, 5, 95, 95));

    ZObject* inside = scene.GetObjects()[2];
    inside->SetTransform(SimilarityTransform(glm::dvec2(60, 60), 1, 0));
    inside->MarkChanged();
    scene.ProcessMovedObjects();
    EXPECT_EQ(scene.GetSpatialIndex(), before) << "a move inside the grid keeps the index";

    ZObject* leaving = scene.GetObjects()[0];
    leaving->SetTransform(SimilarityTransform(glm::dvec2(500, -300), 1, 0));
    leaving->MarkChanged();
    inside->MarkChanged();
    scene.ProcessMovedObjects();
    EXPECT_NE(scene.GetSpatialIndex(), before);
    EXPECT_EQ(scene.GetSpatialIndex()->GetBounds(), Box2d(55, -305, 505, 95));
    ExpectIndexed(scene);
    EXPECT_EQ(scene.QueryObjectsAt(glm::dvec2(500, -300)), std::vector<ZObject*>{leaving});
}

TEST(SpatialIndexTest, EmptySceneAndStrictEdges) {
    auto empty = SquaresDocument({});
    Scene scene;
    scene.SetDocument(empty.get(), ViewerConfig());
    EXPECT_TRUE(scene.GetSpatialIndex()->GetBounds().IsEmpty());
    EXPECT_TRUE(scene.QueryObjectsInBox(Box2d(-1e9, -1e9, 1e9, 1e9)).empty());
    EXPECT_TRUE(scene.QueryObjectsAt(glm::dvec2(0, 0)).empty());

    // Two overlapping squares and one beside them; the later object is drawn above.
    auto document = SquaresDocument({{0, 0, 10, 10, 0}, {4, 4, 10, 10, 0}, {30, 0, 10, 10, 0}});
    scene.SetDocument(document.get(), ViewerConfig());
    const std::vector<ZObject*>& objects = scene.GetObjects();
    EXPECT_EQ(scene.QueryObjectsAt(glm::dvec2(2, 2)), (std::vector<ZObject*>{objects[1], objects[0]}));
    // Touching the third square's left edge (x = 25) only: not returned.
    EXPECT_TRUE(scene.QueryObjectsInBox(Box2d(20, -2, 25, 2)).empty());
    EXPECT_EQ(scene.QueryObjectsInBox(Box2d(20, -2, 25.001, 2)), std::vector<ZObject*>{objects[2]});
    // Spanning the grid's centre puts an object in the root cell.
    EXPECT_EQ(scene.GetSpatialIndex()->GetLocation(objects[1]).first, 0);
}

class BoxObject final : public ZObject {
public:
    BoxObject(Scene* scene, const char* id, const Box2f& box) : ZObject(scene, id, kZSquare), box_(box) {}
    Box2f GetLocalBounds() const override { return box_; }

private:
    Box2f box_;
};

TEST(SpatialIndexTest, RemovalMovesTheLastEntryOfItsCell) {
    Scene scene;
    BoxObject a(&scene, "a", Box2f(1, 1, 2, 2)), b(&scene, "b", Box2f(1.5f, 1, 2, 2)), c(&scene, "c", Box2f(1, 1.5f, 2, 2));
    SceneSpatialIndex index(Box2d(0, 0, 160, 160), 5, [](const ZObject* o) { return o->GetWorldBounds(); });
    for (ZObject* o : {static_cast<ZObject*>(&a), static_cast<ZObject*>(&b), static_cast<ZObject*>(&c)}) index.Insert(o);
    const int cell = index.GetLocation(&a).first;
    EXPECT_EQ(cell, 85) << "finest level, first cell";
    index.Remove(&a);
    index.Remove(&a);  // not indexed any more: nothing happens
    EXPECT_EQ(index.GetLocation(&a), std::make_pair(-1, -1));
    EXPECT_EQ(index.GetLocation(&c), std::make_pair(cell, 0));
    EXPECT_EQ(index.GetLocation(&b), std::make_pair(cell, 1));
    std::vector<ZObject*> found;
    index.Query(Box2d(0, 0, 3, 3), found);
    EXPECT_EQ(std::set<ZObject*>(found.begin(), found.end()), (std::set<ZObject*>{&b, &c}));
}

TEST(ObjectFramingTest, CamerasFrameObjects) {
    Scene scene;
    BoxObject wide(&scene, "wide", Box2f(-2, -1, 2, 1));
    wide.SetTransform(SimilarityTransform(glm::dvec2(10, 20), 2.0, 0.5));
    Camera camera;
    ASSERT_TRUE(CameraForObject(wide, 1.0f, camera));
    EXPECT_DOUBLE_EQ(camera.x, 10);
    EXPECT_DOUBLE_EQ(camera.y, 20);
    EXPECT_FLOAT_EQ(camera.rotation, 360.0f - static_cast<float>(0.5 * 57.29577951308232)) << "negated, then normalised";
    EXPECT_DOUBLE_EQ(camera.sizeX, 8);
    EXPECT_DOUBLE_EQ(camera.sizeY, 8) << "fitted to a square";
    ASSERT_TRUE(CameraForObject(wide, 4.0f, camera));
    EXPECT_DOUBLE_EQ(camera.sizeX, 16);
    EXPECT_DOUBLE_EQ(camera.sizeY, 4);

    // Padding widens the frame about the centre.
    wide.padding = 1.5;
    ASSERT_TRUE(CameraForObject(wide, 2.0f, camera));
    EXPECT_DOUBLE_EQ(camera.sizeX, 12);
    EXPECT_DOUBLE_EQ(camera.sizeY, 6);

    // Rotation-aware framing: a box turned by -30 degrees seen by a camera turned by 30 is tight.
    BoxObject turned(&scene, "turned", Box2f(-2, -1, 2, 1));
    turned.SetTransform(SimilarityTransform(glm::dvec2(3, 4), 1.0, -30.0 / 57.29577951308232));
    ASSERT_TRUE(CameraForObjectWithRotation(turned, 2.0f, 30.0, camera));
    EXPECT_NEAR(camera.sizeX, 4, 1e-9);
    EXPECT_NEAR(camera.sizeY, 2, 1e-9);
    EXPECT_NEAR(camera.x, 3, 1e-9);
    EXPECT_EQ(camera.rotation, 30.0f);

    // Objects that cannot be framed.
    // A flat box is framed after widening to the aspect ratio; a point is not.
    BoxObject flat(&scene, "flat", Box2f(-2, 0, 2, 0));
    ASSERT_TRUE(CameraForObject(flat, 1.0f, camera));
    EXPECT_DOUBLE_EQ(camera.sizeY, 4);
    BoxObject dot(&scene, "dot", Box2f(1, 1, 1, 1));
    EXPECT_FALSE(CameraForObject(dot, 1.0f, camera));
    BoxObject vanished(&scene, "vanished", Box2f(-2, -1, 2, 1));
    vanished.SetTransform(SimilarityTransform(glm::dvec2(0, 0), 0.0, 0));
    EXPECT_FALSE(CameraForObject(vanished, 1.0f, camera));
    EXPECT_TRUE(PlacedBoxOfObject(vanished, false).IsEmpty());
    BoxObject point(&scene, "point", Box2f(0, 0, 0, 0));
    EXPECT_FALSE(CameraForObjectWithRotation(point, 1.0f, 0, camera));

    EXPECT_EQ(ScaleBoxAboutCenter(Box2d(0, 0, 2, 4), 0), Box2d(0, 0, 2, 4));
    EXPECT_EQ(ScaleBoxAboutCenter(Box2d(0, 0, 2, 4), 2), Box2d(-1, -2, 3, 6));
    const Box2d view = GetRotatedBounds(Camera{1, 1, 90, 4, 2});
    EXPECT_NEAR(view.GetWidth(), 2, 1e-9);
    EXPECT_NEAR(view.GetHeight(), 4, 1e-9);
}

}  // namespace
}  // namespace lorimo::viewer
