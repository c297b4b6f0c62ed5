#include <gtest/gtest.h>

#include <json/reader.h>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {
using testing::LinearFlightFactory;
using testing::ReadDocument;

std::string Square(const std::string& id, double x, double y, double size) {
    const std::string n = std::to_string(size);
    return "<zSquare><id><string value=\"" + id + "\"/></id><localToWorld><transform2D x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\" rotation=\"0\" scale=\"1\"/></localToWorld><width><double value=\"" +
           n + "\"/></width><height><double value=\"" + n + "\"/></height></zSquare>";
}
const std::string kConverted =
    "<xFields><xField name=\"lorimoType\"><xEnum type=\"LorimoType\" value=\"converted-from-core\"/></xField></xFields>";

// Records the order in which views are asked to load; answers its object's own bounds.
class RecordingView final : public View {
public:
    RecordingView(const ZObject& object, std::vector<std::string>& loads)
        : bounds_(object.GetLocalBounds()), id_(object.GetId()), loads_(loads) {}
    Box2f GetBounds() const override { return bounds_; }
    void Load(ViewLoadContext&) override { loads_.push_back(id_); }

private:
    Box2f bounds_;
    std::string id_;
    std::vector<std::string>& loads_;
};

struct LoadingScene {
    std::unique_ptr<testing::MemoryDocument> document;
    Scene scene;
    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::string> loads;

    explicit LoadingScene(const std::string& objects) {
        document = ReadDocument("<lorimo><zObjects><array>" + objects + "</array></zObjects>" + kConverted + "</lorimo>");
        scene.SetDocument(document.get(), ViewerConfig());
    }
    ZObject* Get(const char* id) { return scene.GetEntityStore().Find(id); }
    void AttachViews(const std::vector<const char*>& ids) {
        for (const char* id : ids) {
            views.push_back(std::make_unique<RecordingView>(*Get(id), loads));
            Get(id)->SetView(views.back().get());
        }
    }
};

// Three stops along the x axis; x1 is wholly seen only halfway through the first flight, x2 only
// halfway through the second, far never.
TEST(LoadOrderTest, ViewsLoadInTheOrderThePathShowsThem) {
    LoadingScene s(Square("A", 0, 0, 10) + Square("B", 100, 0, 10) + Square("C", 200, 0, 10) + Square("x2", 150, 0, 4) +
                   Square("x1", 50, 0, 4) + Square("far", 0, 500, 4) + Square("noview", 50, 0, 2));
    s.AttachViews({"A", "B", "C", "x2", "x1", "far"});
    ViewLoadContext context;
    LinearFlightFactory flights;

    const ZPath path{{{s.Get("A"), {}}, {s.Get("B"), {}}, {s.Get("C"), {}}}};
    s.scene.LoadViewsInPathOrder(path, context, flights);
    EXPECT_EQ(s.loads, (std::vector<std::string>{"A", "x1", "B", "x2", "C", "far"}));
    EXPECT_EQ(flights.created, 2);
    EXPECT_EQ(flights.lastKind, 0);
    EXPECT_TRUE(flights.lastFlag);

    // One step, a step without a target or a flight that takes no time: the object order.
    const std::vector<std::string> objectOrder{"A", "B", "C", "x2", "x1", "far"};
    s.loads.clear();
    s.scene.LoadViewsInPathOrder(ZPath{{{s.Get("C"), {}}}}, context, flights);
    EXPECT_EQ(s.loads, objectOrder);
    s.loads.clear();
    s.scene.LoadViewsInPathOrder(ZPath{{{s.Get("C"), {}}, {nullptr, {}}}}, context, flights);
    EXPECT_EQ(s.loads, objectOrder);
    s.loads.clear();
    LinearFlightFactory instant(0.0);
    s.scene.LoadViewsInPathOrder(path, context, instant);
    EXPECT_EQ(s.loads, objectOrder);
}

TEST(SceneTest, StoreKeepsDuplicatesAndLookupsLog) {
    LoadingScene s(Square("a", 0, 0, 1) + Square("", 0, 0, 1) + Square("b", 0, 0, 1) + Square("a", 5, 5, 1));
    EXPECT_EQ(s.scene.GetEntityStore().Size(), 4u);
    EXPECT_EQ(s.scene.GetEntityStore().GetAll(), s.scene.GetObjects());
    EXPECT_EQ(s.scene.GetEntityStore().Find("a"), s.scene.GetObjects()[0]);
    EXPECT_EQ(s.scene.GetEntityStore().Find(""), nullptr);

    test::LogCapture log;
    const std::vector<ZObject*> found =
        ObjectsFromIds(s.scene, {tinyldom2::Ref("b"), tinyldom2::Ref("unknown"), tinyldom2::Ref("a")});
    EXPECT_EQ(found, (std::vector<ZObject*>{s.scene.GetObjects()[2], s.scene.GetObjects()[0]}));
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN Couldn't find object for id: 'unknown'"});

    // Moves reported before a reset die with their objects.
    s.scene.GetObjects()[0]->MarkChanged();
    s.scene.Reset();
    bool heard = false;
    s.scene.AddMovedListener([&](const std::vector<ZObject*>&) { heard = true; });
    s.scene.ProcessMovedObjects();
    EXPECT_FALSE(heard);
    EXPECT_TRUE(s.scene.GetObjects().empty());
    EXPECT_EQ(s.scene.GetEntityStore().Size(), 0u);
    EXPECT_EQ(s.scene.GetDocument(), nullptr);
    EXPECT_EQ(s.scene.GetSpatialIndex(), nullptr);
}

TEST(SceneTest, ContentBoundsOfAnOverviewSkipTopicContent) {
    const std::string chapter =
        "<zTopicContainer><id><string value=\"chapter\"/></id><topic><stackChapter><position><absolute>"
        "<localToWorld><transform2D x=\"0\" y=\"0\" rotation=\"0\" scale=\"1\"/></localToWorld></absolute></position>"
        "<xFields><xField name=\"topicChildren\"><xArray>"
        "<xRecord type=\"topicChild\"><xField name=\"child\"><xRef value=\"cv\"/></xField><xField name=\"behaviour\">"
        "<xConstructor name=\"cover\" type=\"topicChildBehaviour\"/></xField></xRecord>"
        "<xRecord type=\"topicChild\"><xField name=\"child\"><xRef value=\"vs\"/></xField><xField name=\"behaviour\">"
        "<xConstructor name=\"visual\" type=\"topicChildBehaviour\"/></xField></xRecord>"
        "<xRecord type=\"topicChild\"><xField name=\"child\"><xRef value=\"ct\"/></xField><xField name=\"behaviour\">"
        "<xConstructor name=\"content\" type=\"topicChildBehaviour\"/></xField></xRecord>"
        "</xArray></xField></xFields></stackChapter></topic></zTopicContainer>";
    const std::string page =
        "<zTopicContainer><id><string value=\"page\"/></id><topic><page><children><array/></children></page>"
        "</topic></zTopicContainer>";
    const std::string overview =
        "<overview><overview><xFields><xField name=\"overviewBounds\"><xConstructor name=\"fixedOverviewBounds\" "
        "type=\"overviewBounds\"><xField name=\"boundsInWorld\"><xRectangle x=\"-100\" y=\"-50\" w=\"200\" "
        "h=\"100\"/></xField></xConstructor></xField></xFields></overview></overview>";
    auto document = ReadDocument("<lorimo><zObjects><array>" + chapter + page + Square("loose", 500, 0, 10) +
                                 Square("cv", 0, 300, 10) + Square("vs", -400, 0, 10) + Square("ct", 0, -900, 10) +
                                 "</array></zObjects>" + overview + "</lorimo>");
    Scene scene;
    scene.SetDocument(document.get(), ViewerConfig());
    EXPECT_EQ(scene.GetContentBounds(), Box2d(-405, -50, 505, 305));
    EXPECT_EQ(scene.GetObjectsBounds().minY, -905);

    // The same document's topics follow the path: the last step that shows a topic ranks it;
    // topics the path never shows go last.
    TopicNode* overviewTopic = scene.GetOverviewTopic();
    ZObject* chapterObject = scene.GetEntityStore().Find("chapter");
    ZObject* pageObject = scene.GetEntityStore().Find("page");
    ASSERT_EQ(overviewTopic->GetSubtopics().size(), 2u);
    EXPECT_EQ(overviewTopic->GetSubtopics()[0]->GetOwner(), chapterObject);
    scene.SortTopicChildrenByPath(ZPath{{{chapterObject, {}}, {pageObject, {}}, {chapterObject, {}}}});
    EXPECT_EQ(overviewTopic->GetSubtopics()[0]->GetOwner(), pageObject);
    scene.SortTopicChildrenByPath(ZPath{{{pageObject, {}}, {nullptr, {}}}});
    EXPECT_EQ(overviewTopic->GetSubtopics()[0]->GetOwner(), pageObject);
    scene.SortTopicChildrenByPath(ZPath{{{chapterObject, {}}}});
    EXPECT_EQ(overviewTopic->GetSubtopics()[0]->GetOwner(), chapterObject);
}

TEST(SceneTest, SettersMarkOnlyRealChanges) {
    LoadingScene s("");
    Scene& scene = s.scene;
    ASSERT_NE(scene.GetBackground(), nullptr);
    scene.MarkClean();
    scene.SetBackgroundOpacity(1.0f);
    scene.SetContentOpacity(1.0f);
    EXPECT_FALSE(scene.IsDirty());
    scene.SetBackgroundOpacity(0.5f);
    EXPECT_TRUE(scene.IsDirty());
    EXPECT_EQ(scene.GetBackgroundOpacity(), 0.5f);
    scene.MarkClean();
    scene.SetContentOpacity(0.25f);
    EXPECT_TRUE(scene.IsDirty());

    SceneLayerParams& layer = scene.GetContentLayer();
    EXPECT_TRUE(layer.HasChanged());
    EXPECT_TRUE(layer.IsShown());
    layer.ClearChanged();
    layer.SetSize({1.0f, 1.0f});
    layer.SetAnchor({0.5f, 0.5f});
    layer.SetColor(Color(0, 0, 0, 1));
    layer.SetVisible(true);
    EXPECT_FALSE(layer.HasChanged());
    layer.SetSize({1.0f, 0.5f});
    EXPECT_TRUE(layer.HasChanged());
    layer.ClearChanged();
    layer.SetOpacity(0.0f);
    EXPECT_TRUE(layer.HasChanged());
    EXPECT_FALSE(layer.IsShown());
    scene.ResetPresenterLayer();
    EXPECT_EQ(scene.GetPresenterLayer().GetFitMode(), 1);
}

TEST(NavigationTypesTest, SceneAnimatorFliesFromItsClockAndResets) {
    Scene scene;
    scene.UpdateCamera(10.0);
    scene.GetCameraAnimator().StartTransition(
        std::make_unique<testing::LinearFlight>(Camera{0, 0, 0, 10, 10}, Camera{100, 0, 0, 10, 10}, 2.0f));
    scene.UpdateCamera(10.5);
    EXPECT_DOUBLE_EQ(scene.GetCamera().x, 25);
    scene.UpdateCamera(15.0);
    EXPECT_DOUBLE_EQ(scene.GetCamera().x, 100);
    EXPECT_FALSE(scene.GetCameraAnimator().IsInTransition());
    scene.Reset();
    EXPECT_EQ(scene.GetCamera(), Camera());
}

}  // namespace
}  // namespace lorimo::viewer
