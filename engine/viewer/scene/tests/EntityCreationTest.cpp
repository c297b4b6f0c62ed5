#include <gtest/gtest.h>

#include <random>

#include "engine/document/writer/testing/ModelFiller.h"
#include "engine/viewer/scene/EntityCreation.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

constexpr const char* kConstructors[] = {
    "zGroup",  "zBracketFrame", "zCircle", "zCircleFrame", "zInvisibleFrame", "zZoomArea",       "zShape",
    "zRectangleFrame", "zSquare", "zTriangle", "zSwfGraphics", "zPdf", "zChartPdf", "zImage", "zPlaceholder",
    "zLine",   "zArrow",        "zText",   "zRichText",    "zVideo",          "zMarker",         "zPencil",
    "zTopicContainer", "zSlide", "zAnimatedImage", "zSmartObject"};

// Every document kind makes the entity of its viewer kind, registered under the object's id; a
// smart object needs a frame description for that.
TEST(EntityCreationTest, EveryKindMakesItsEntity) {
    Scene scene;
    tl::StyleIndex styles;
    const ConversionFlags flags;
    const EntityCreationContext context{&scene, &flags, &styles, &scene.GetEntityStore()};
    for (int32_t kind = 0; kind < 26; ++kind) {
        SCOPED_TRACE(kConstructors[kind]);
        tl::UniquePtr<tl::ZObject> object = tl::ZObject::createForName(kConstructors[kind]);
        ASSERT_EQ(object->kind(), kind);
        object->setId(std::string("object-") + kConstructors[kind]);
        if (auto* smart = dynamic_cast<tl::ZSmartObject*>(object.get()))
            smart->setDescription(tl::SmartObjectDescription::createForName("frame"));
        ZObject* created = nullptr;
        CreateEntityVisitor visitor(context, created);
        object->accept(visitor);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->GetType(), ViewerKindOfDocumentKind(kind));
        EXPECT_EQ(scene.FindObject(object->id()), created);
    }
    EXPECT_EQ(scene.GetEntityStore().Find("object-zZoomArea")->GetType(), 7);

    // What makes no entity, and an object without an id.
    test::LogCapture log;
    struct Case {
        tl::UniquePtr<tl::ZObject> object;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({tl::ZObject::createForName("zHologram"), "WARN Scene: Unknown ZObject encountered"});
    for (const auto& [description, message] : std::vector<std::pair<const char*, const char*>>{
             {"smartList", "WARN Scene: SmartList is unsupported"},
             {"smartListItem", "WARN Scene: SmartListItem is unsupported"},
             {"smartTable", "WARN Scene: Unknown SmartObjectDescription encountered"},
             {nullptr, "WARN Scene: Unknown SmartObjectDescription encountered"}}) {
        auto smart = std::make_unique<tl::ZSmartObject>();
        if (description) smart->setDescription(tl::SmartObjectDescription::createForName(description));
        cases.push_back({std::move(smart), message});
    }
    const size_t stored = scene.GetEntityStore().Size();
    for (const Case& c : cases) {
        log.clear();
        ZObject* created = reinterpret_cast<ZObject*>(&log);
        CreateEntityVisitor visitor(context, created);
        c.object->accept(visitor);
        EXPECT_EQ(created, nullptr) << c.message;
        EXPECT_EQ(log.All(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(scene.GetEntityStore().Size(), stored);
    log.clear();
    tl::ZSquare unnamed;
    ZObject* created = nullptr;
    CreateEntityVisitor visitor(context, created);
    unnamed.accept(visitor);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(scene.GetEntityStore().Size(), stored + 1);
    EXPECT_TRUE(log.empty());
}

TEST(EntityCreationTest, ChildrenOnlyFromFrameKinds) {
    std::vector<tl::Ref> ids{tl::Ref("stale")};
    CollectChildrenVisitor visitor(&ids);
    tl::ZGroup group;
    group.setChildren({tl::Ref("b"), tl::Ref("a")});
    group.accept(visitor);
    EXPECT_EQ(ids, (std::vector<tl::Ref>{tl::Ref("b"), tl::Ref("a")}));
    tl::ZShape shape;
    shape.accept(visitor);
    EXPECT_TRUE(ids.empty());
    ids = {tl::Ref("stale")};
    tl::ZTopicContainer container;
    container.accept(visitor);
    EXPECT_TRUE(ids.empty());
}

// Random documents with every kind of hostile value, of both presentation types: loading,
// querying, moving and ordering never crash.
TEST(EntityCreationTest, RandomDocumentsLoadAndAnswer) {
    SetLogEnabled(false);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        tl::testing::ModelFiller filler(seed);
        tl::Lorimo root;
        filler.fill(root);
        if (seed % 2) root.setLorimoType(tl::LorimoType(seed % 4 == 1 ? "vemba" : "converted-from-core"));
        testing::MemoryDocument document(std::move(root));
        Scene scene;
        ViewerConfig config;
        config.onCanvasPlayback = seed % 3 == 0;
        scene.SetDocument(&document, config);
        scene.GetContentBounds();
        scene.GetPaddedContentBounds();
        scene.QueryObjectsInBox(Box2d(-1e6, -1e6, 1e6, 1e6));
        scene.QueryObjectsAt(glm::dvec2(0, 0));
        ZPath path;
        for (ZObject* object : scene.GetObjects()) path.steps.push_back({object, {}});
        scene.SortTopicChildrenByPath(path);
        ViewLoadContext context;
        scene.LoadViewsInPathOrder(path, context, testing::LinearFlightFactory());
        for (ZObject* object : scene.GetObjects()) {
            object->SetTransform(SimilarityTransform(glm::dvec2(seed * 1000.0, 0), 2, 0));
            object->MarkChanged();
            Camera camera;
            CameraForObject(*object, 1.5f, camera);
            CameraForObjectWithRotation(*object, 1.5f, 30, camera);
        }
        scene.ProcessMovedObjects();
    }
    SetLogEnabled(true);
}

}  // namespace
}  // namespace lorimo::viewer
