// Whole presentations read from XML and set on a scene: entities, depths, parents, behaviours,
// topic lists, placements, groups, frames and what is logged on the way.

#include <gtest/gtest.h>

#include <variant>

#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/ThreadCpuTime.h"

namespace lorimo::viewer {
namespace {
using testing::ReadDocument;

std::string Id(const std::string& id) { return "<id><string value=\"" + id + "\"/></id>"; }
std::string Num(const std::string& field, double value) {
    return "<" + field + "><double value=\"" + std::to_string(value) + "\"/></" + field + ">";
}
std::string Place(double x, double y, double scale = 1, double rotation = 0) {
    return "<localToWorld><transform2D x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" rotation=\"" +
           std::to_string(rotation) + "\" scale=\"" + std::to_string(scale) + "\"/></localToWorld>";
}
std::string Ext(const std::string& fields) { return "<xFields>" + fields + "</xFields>"; }
std::string GroupId(const std::string& id) {
    return "<xField name=\"groupId\"><xJust><xRef value=\"" + id + "\"/></xJust></xField>";
}
std::string Groups(const std::string& field, const std::vector<std::string>& ids) {
    std::string s = "<xField name=\"" + field + "\"><xArray>";
    for (const std::string& id : ids) s += "<xRecord type=\"group\"><xField name=\"id\"><xString value=\"" + id + "\"/></xField></xRecord>";
    return s + "</xArray></xField>";
}
std::string Refs(const std::vector<std::string>& ids) {
    std::string s = "<array>";
    for (const std::string& id : ids) s += "<ref value=\"" + id + "\"/>";
    return s + "</array>";
}
std::string XRefs(const std::vector<std::string>& ids) {
    std::string s = "<xArray>";
    for (const std::string& id : ids) s += "<xRef value=\"" + id + "\"/>";
    return s + "</xArray>";
}
std::string Square(const std::string& id, double x, double y, double size, const std::string& ext = "") {
    return "<zSquare>" + Id(id) + Place(x, y) + Num("width", size) + Num("height", size) +
           (ext.empty() ? "" : Ext(ext)) + "</zSquare>";
}
// Topic children of a chapter: (child id, behaviour constructor).
std::string TopicChildren(const std::vector<std::pair<std::string, std::string>>& children) {
    std::string s = "<xField name=\"topicChildren\"><xArray>";
    for (const auto& [child, behaviour] : children) {
        s += "<xRecord type=\"topicChild\"><xField name=\"child\"><xRef value=\"" + child +
             "\"/></xField><xField name=\"behaviour\"><xConstructor name=\"" + behaviour +
             "\" type=\"topicChildBehaviour\"/></xField></xRecord>";
    }
    return s + "</xArray></xField>";
}
std::string Container(const std::string& id, const std::string& topic) {
    return "<zTopicContainer>" + Id(id) + "<topic>" + topic + "</topic></zTopicContainer>";
}
std::string Document(const std::string& objects, const std::string& rest = "") {
    return "<lorimo><zObjects><array>" + objects + "</array></zObjects>" + rest + "</lorimo>";
}

// A stack chapter placed absolutely, with two pages, a planet chapter and one child of every
// behaviour; loose objects that join the overview; videos, a frame, and objects that make no
// entity or repeat an id.
std::string TopicPresentation() {
    const std::string stack = Container(
        "stack", "<stackChapter><position><absolute>" + Place(100, 50, 2, 0.25) + "</absolute></position>" +
                     Ext(TopicChildren({{"pageA", "content"},
                                        {"pageB", "content"},
                                        {"planet", "visual"},
                                        {"cover1", "cover"},
                                        {"surf1", "surface"},
                                        {"mast1", "master"},
                                        {"vis1", "visual"},
                                        {"ghost", "content"},
                                        {"odd1", "orbit"}})) +
                     "</stackChapter>");
    const std::string pageA = Container("pageA", "<page><children>" + Refs({"img1", "txt1", "inner"}) +
                                                     "</children>" + Ext(Groups("contentGroups", {"g1"})) + "</page>");
    const std::string pageB = Container("pageB", "<page><children>" + Refs({"sq1"}) + "</children></page>");
    const std::string inner = Container("inner", "<page><children>" + Refs({}) + "</children></page>");
    const std::string planet = Container(
        "planet", "<planetChapter><position><wrapChildrenNoBaseline>" + Num("rotationRad", 0.5) +
                      "</wrapChildrenNoBaseline></position><smartStructure><linearSmartStructure>" + Id("ss") +
                      Ext("<xField name=\"baseline\"><xJust><xRef value=\"sq2\"/></xJust></xField>") +
                      "</linearSmartStructure></smartStructure>" + Ext(TopicChildren({{"sq2", "content"}})) +
                      "</planetChapter>");
    const std::string image = "<zImage>" + Id("img1") + Place(1, 2) + Num("width", 40) + Num("height", 30) +
                              Ext(GroupId("g1")) + "</zImage>";
    const std::string text = "<zText>" + Id("txt1") + Place(0, 0) + Ext(GroupId("g1")) + "</zText>";
    const std::string video = "<zVideo>" + Id("vid1") + "<videoType><string value=\"video\"/></videoType></zVideo>";
    const std::string youtube = "<zVideo>" + Id("vid2") + "<videoType><string value=\"youtube\"/></videoType></zVideo>";
    const std::string frame =
        "<zSmartObject>" + Id("frame1") + Num("width", 10) + Num("height", 10) +
        "<description><xConstructor name=\"frame\" type=\"smartObjectDescription\">"
        "<xField name=\"backgroundChildren\">" + XRefs({"bg1"}) + "</xField>"
        "<xField name=\"contentChildren\">" + XRefs({"ct1", "nope"}) + "</xField>"
        "<xField name=\"backgroundVisible\"><xBool value=\"false\"/></xField>"
        "</xConstructor></description></zSmartObject>";
    const std::string list = "<zSmartObject>" + Id("list1") +
                             "<description><xConstructor name=\"smartList\" type=\"smartObjectDescription\">"
                             "<xField name=\"items\"><xArray/></xField></xConstructor></description></zSmartObject>";
    const std::string hologram =
        "<xConstructor name=\"zHologram\" type=\"zObject\"><xField name=\"id\"><xString value=\"holo\"/></xField>"
        "</xConstructor>";
    const std::string objects =
        stack + pageA + pageB + inner + planet + image + text + Square("sq1", 0, 0, 4) + Square("sq2", 5, 5, 4) +
        Square("cover1", 0, 0, 2) + Square("surf1", 0, 0, 2) + Square("mast1", 0, 0, 2) + Square("vis1", 0, 0, 2) +
        Square("odd1", 0, 0, 2) + Square("loose", 300, 300, 10, GroupId("g2")) +
        Square("loose2", -300, 300, 10, GroupId("g2")) + Square("lonely", 0, -300, 10, GroupId("g3")) + video +
        youtube + frame + Square("bg1", 0, 0, 2) + Square("ct1", 0, 0, 2) + list + hologram + Square("sq1", 9, 9, 1);
    const std::string overview = "<overview><overview><minimumScale><transform2D x=\"10\" y=\"0\" rotation=\"0\" "
                                 "scale=\"2\"/></minimumScale>" +
                                 Ext(Groups("contentGroups", {"g2", "g3"})) + "</overview></overview>";
    return Document(objects, overview);
}

// A converted presentation: frames and groups hold their children by id.
std::string ConvertedPresentation() {
    const std::string objects =
        "<zRectangleFrame>" + Id("frm") + Place(0, 0) + Num("width", 100) + Num("height", 100) + "<children>" +
        Refs({"grp"}) + "</children></zRectangleFrame>" + "<zGroup>" + Id("grp") + Place(10, 0) + "<children>" +
        Refs({"a", "b", "missing"}) + "</children></zGroup>" + Square("a", 0, 0, 4, GroupId("ga")) +
        Square("b", 20, 0, 4, GroupId("ga")) + "<zImage>" + Id("placeholder") + Place(0, 0) + Num("width", 5) +
        Num("height", 5) + "<isPlaceholder><bool value=\"true\"/></isPlaceholder></zImage>" + "<zLine>" + Id("line") +
        Ext("<xField name=\"degenerateInvisible\"><xBool value=\"true\"/></xField>") + "</zLine>" +
        "<zVideo>" + Id("vid") + "<videoType><string value=\"video\"/></videoType></zVideo>";
    return Document(objects, Ext("<xField name=\"lorimoType\"><xEnum type=\"LorimoType\" value=\"converted-from-core\"/></xField>"));
}

struct ObjectRow {
    const char* id;
    int32_t kind;
    int32_t depth;
    const char* parent;  // "" for none
    int32_t behaviour;
    bool visible;
};

void ExpectRows(Scene& scene, const std::vector<ObjectRow>& rows) {
    for (const ObjectRow& row : rows) {
        SCOPED_TRACE(row.id);
        ZObject* object = scene.GetEntityStore().Find(row.id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), row.kind);
        EXPECT_EQ(object->GetDepth(), row.depth);
        EXPECT_EQ(object->GetSceneIndex(), row.depth - 1000);
        EXPECT_EQ(GetObjectId(object->GetParent()), row.parent);
        EXPECT_EQ(object->GetTopicBehaviour(), row.behaviour);
        EXPECT_EQ(object->GetVisibleFlag(), row.visible);
    }
}

std::vector<std::string> Ids(const std::vector<ZObject*>& objects) {
    std::vector<std::string> ids;
    for (const ZObject* o : objects) ids.push_back(GetObjectId(o));
    return ids;
}
std::vector<std::string> Ids(const std::vector<TopicNode*>& topics) {
    std::vector<std::string> ids;
    for (const TopicNode* t : topics) ids.push_back(GetObjectId(t->GetOwner()));
    return ids;
}
using Strings = std::vector<std::string>;

TopicNode& TopicOf(Scene& scene, const char* id) {
    return static_cast<ZTopicContainer*>(scene.GetEntityStore().Find(id))->GetTopic();
}

TEST(ViewModelTest, TopicPresentationBuildsTheWholeScene) {
    auto document = ReadDocument(TopicPresentation());
    test::LogCapture log;
    Scene scene;
    ViewerConfig config;
    config.onCanvasPlayback = true;
    scene.SetDocument(document.get(), config);

    // Depths follow the object list, after the overview; objects that make no entity leave no gap.
    ExpectRows(scene, {
                          {"__overview__", kZTopicContainer, 1000, "", 0, true},
                          {"stack", kZTopicContainer, 1001, "__overview__", 0, true},
                          {"pageA", kZTopicContainer, 1002, "stack", 0, true},
                          {"inner", kZTopicContainer, 1004, "pageA", 0, true},
                          {"planet", kZTopicContainer, 1005, "stack", 0, true},
                          {"img1", kZImage, 1006, "pageA", kBehaviourContent, true},
                          {"txt1", kZText, 1007, "pageA", kBehaviourContent, true},
                          {"sq2", kZSquare, 1009, "planet", kBehaviourContent, true},
                          {"cover1", kZSquare, 1010, "stack", kBehaviourCover, true},
                          {"surf1", kZSquare, 1011, "stack", kBehaviourSurface, true},
                          {"mast1", kZSquare, 1012, "stack", kBehaviourMaster, true},
                          {"vis1", kZSquare, 1013, "stack", kBehaviourVisual, true},
                          {"odd1", kZSquare, 1014, "stack", 0, true},
                          {"loose", kZSquare, 1015, "__overview__", 0, true},
                          {"vid1", kZVideoEmbedded, 1018, "__overview__", 0, true},
                          {"vid2", kZVideoExternal, 1019, "__overview__", 0, true},
                          {"frame1", kZSmartObjectFrame, 1020, "__overview__", 0, true},
                          {"bg1", kZSquare, 1021, "__overview__", 0, false},
                          {"ct1", kZSquare, 1022, "__overview__", 0, true},
                      });
    EXPECT_EQ(scene.GetObjects().size(), 24u);
    EXPECT_EQ(scene.GetObjects().back()->GetDepth(), 1023) << "the second sq1";

    // Surface and master trade their codes between the document and the scene.
    EXPECT_EQ(scene.GetEntityStore().Find("surf1")->GetTopicBehaviour(), 4);
    EXPECT_EQ(scene.GetEntityStore().Find("mast1")->GetTopicBehaviour(), 3);

    // The stack chapter's lists; containers are subtopics, not listed objects.
    TopicNode& stack = TopicOf(scene, "stack");
    EXPECT_EQ(Ids(stack.GetOwner()->GetChildren()),
              (Strings{"pageA", "pageB", "planet", "cover1", "surf1", "mast1", "vis1", "odd1"}));
    EXPECT_EQ(Ids(stack.GetVisualObjects()), Strings{"vis1"});
    EXPECT_EQ(Ids(stack.GetCoverObjects()), Strings{"cover1"});
    EXPECT_EQ(Ids(stack.GetSurfaceObjects()), Strings{"surf1"});
    EXPECT_EQ(Ids(stack.GetMasterObjects()), Strings{"mast1"});
    EXPECT_TRUE(stack.GetContentObjects().empty());
    EXPECT_EQ(Ids(stack.GetSubtopics()), (Strings{"pageA", "pageB", "planet"}));
    EXPECT_EQ(stack.GetParentTopic(), scene.GetOverviewTopic());

    // A page lists all its objects as visual, its child container as a subtopic too.
    TopicNode& pageA = TopicOf(scene, "pageA");
    EXPECT_EQ(Ids(pageA.GetVisualObjects()), (Strings{"img1", "txt1", "inner"}));
    EXPECT_EQ(Ids(pageA.GetSubtopics()), Strings{"inner"});
    EXPECT_EQ(pageA.GetParentTopic(), &stack);
    EXPECT_EQ(TopicOf(scene, "inner").GetParentTopic(), &pageA);

    // Placements: the stack's pages sit where its position says, the stack itself does not move;
    // the planet wraps its children with its own rotation.
    const SimilarityTransform placed(glm::dvec2(100, 50), 2, 0.25);
    for (const char* page : {"pageA", "pageB"}) {
        ZTopicContainer* container = TopicOf(scene, page).GetOwner();
        EXPECT_EQ(container->GetTransform(), placed) << page;
        const auto* fixed = std::get_if<TopicBoundsFixed>(&container->GetBoundsMode());
        ASSERT_NE(fixed, nullptr) << page;
        EXPECT_EQ(fixed->box, Box2d(-8, -4.5, 8, 4.5));
    }
    EXPECT_EQ(stack.GetOwner()->GetTransform(), SimilarityTransform());
    ASSERT_TRUE(std::holds_alternative<TopicBoundsRotated>(stack.GetOwner()->GetBoundsMode()));
    EXPECT_EQ(std::get<TopicBoundsRotated>(stack.GetOwner()->GetBoundsMode()).rotation, 0.0);
    TopicNode& planet = TopicOf(scene, "planet");
    EXPECT_EQ(planet.GetOwner()->GetTransform(), SimilarityTransform(glm::dvec2(0, 0), 1, 0.5));
    ASSERT_TRUE(std::holds_alternative<TopicBoundsRotated>(planet.GetOwner()->GetBoundsMode()));
    EXPECT_EQ(std::get<TopicBoundsRotated>(planet.GetOwner()->GetBoundsMode()).rotation, 0.5);
    ASSERT_TRUE(planet.GetSmartStructureObject().has_value());
    EXPECT_EQ(*planet.GetSmartStructureObject(), scene.GetEntityStore().Find("sq2"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(TopicOf(scene, "inner").GetOwner()->GetBoundsMode()));

    // The overview: the placed 16:9 box (scale 2 around (10, 0)), every loose object as content.
    TopicNode* overview = scene.GetOverviewTopic();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(scene.GetOverviewEntity(), scene.GetObjects().front());
    const auto* grown = std::get_if<TopicBoundsUnion>(&overview->GetOwner()->GetBoundsMode());
    ASSERT_TRUE(grown && grown->extra);
    EXPECT_EQ(*grown->extra, Box2d(-6, -9, 26, 9));
    EXPECT_EQ(Ids(overview->GetSubtopics()), Strings{"stack"});
    EXPECT_EQ(Ids(overview->GetContentObjects()),
              (Strings{"stack", "loose", "loose2", "lonely", "vid1", "vid2", "frame1", "bg1", "ct1", "sq1"}));

    // Groups: declared by the page for its content, by the overview for its own; one member is none.
    EXPECT_EQ(Ids(scene.GetGroup("g1")), (Strings{"img1", "txt1"}));
    EXPECT_EQ(Ids(scene.GetGroup("g2")), (Strings{"loose", "loose2"}));
    log.clear();
    EXPECT_TRUE(scene.GetGroup("g3").empty());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scene.GetGroup("nothing").empty());
    EXPECT_EQ(log.Count("WARN Group with id \"nothing\" not found"), 1u);

    // The frame's children by role; the hidden background.
    auto* frame = static_cast<ZSmartObjectFrame*>(scene.GetEntityStore().Find("frame1"));
    EXPECT_EQ(Ids(frame->GetBackgroundChildren()), Strings{"bg1"});
    EXPECT_EQ(Ids(frame->GetContentChildren()), Strings{"ct1"});
    EXPECT_EQ(scene.GetEntityStore().Find("bg1")->GetFrame(), frame);
    EXPECT_EQ(scene.GetEntityStore().Find("bg1")->GetFrameRole(), 2);
    EXPECT_EQ(scene.GetEntityStore().Find("ct1")->GetFrameRole(), 1);

    // The duplicate id: both drawn, the first one found.
    EXPECT_EQ(scene.FindObject("sq1"), scene.GetObjects()[8]);
    EXPECT_EQ(scene.GetObjects().back()->GetId(), "sq1");
    EXPECT_EQ(scene.GetContentLayer().GetFitMode(), 0);
    EXPECT_EQ(scene.GetPresenterLayer().GetFitMode(), 1);
    EXPECT_TRUE(scene.GetMovedObjects().empty());
    EXPECT_TRUE(scene.UsesOnCanvasPlayback());
}

TEST(ViewModelTest, TopicPresentationLogsWhatItLeavesOut) {
    auto document = ReadDocument(TopicPresentation());
    test::LogCapture log;
    Scene scene;
    scene.SetDocument(document.get(), ViewerConfig());
    EXPECT_EQ(log.Count("WARN Scene: SmartList is unsupported"), 1u);
    EXPECT_EQ(log.Count("WARN Scene: Unknown ZObject encountered"), 1u);
    EXPECT_EQ(log.Count("ERROR Failed to load a LDOM ZObject \"list1\""), 1u);
    EXPECT_EQ(log.Count("ERROR Failed to load a LDOM ZObject \"holo\""), 1u);
    EXPECT_EQ(log.Count("WARN Duplicate entity id \"sq1\" in SceneEntityStore"), 1u);
    EXPECT_EQ(log.Count("WARN Couldn't find object for id: 'ghost'"), 1u);
    EXPECT_EQ(log.Count("WARN Missing entity \"ghost\" from scene"), 1u);
    EXPECT_EQ(log.Count("WARN Missing frame child \"nope\" from scene"), 1u);
    EXPECT_EQ(log.Count("INFO Scene::CreateViewModel(): created 24 entities"), 1u);
    // Without on-canvas playback every video is external.
    EXPECT_EQ(scene.GetEntityStore().Find("vid1")->GetType(), kZVideoExternal);
    EXPECT_FALSE(scene.UsesOnCanvasPlayback());
}

TEST(ViewModelTest, ConvertedPresentationLinksChildrenById) {
    auto document = ReadDocument(ConvertedPresentation());
    test::LogCapture log;
    Scene scene;
    ViewerConfig config;
    config.onCanvasPlayback = true;
    scene.SetDocument(document.get(), config);

    ExpectRows(scene, {
                          {"frm", kZRectangleFrame, 1000, "", 0, true},
                          {"grp", kZGroup, 1001, "frm", 0, true},
                          {"a", kZSquare, 1002, "grp", 0, true},
                          {"b", kZSquare, 1003, "grp", 0, true},
                          {"placeholder", kZImage, 1004, "", 0, false},
                          {"line", kZLine, 1005, "", 0, false},
                          {"vid", kZVideoExternal, 1006, "", 0, true},
                      });
    EXPECT_EQ(Ids(scene.GetEntityStore().Find("grp")->GetChildren()), (Strings{"a", "b"}));
    EXPECT_EQ(scene.GetOverviewTopic(), nullptr);
    EXPECT_FALSE(scene.UsesOnCanvasPlayback());
    EXPECT_EQ(log.Count("WARN Couldn't find object for id: 'missing'"), 1u);
    // Group members must sit in a topic container.
    EXPECT_EQ(log.Count("WARN Object's (a) parent (grp) is not a ZTopicContainer"), 1u);
    EXPECT_TRUE(scene.GetGroup("ga").empty());

    // Without an overview the content is every object; a group covers its linked children.
    Box2d expected;
    for (const ZObject* object : scene.GetObjects()) expected.Extend(object->GetWorldBounds());
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_EQ(scene.GetContentBounds(), expected);
    EXPECT_EQ(scene.GetObjectsBounds(), expected);
    EXPECT_EQ(scene.GetEntityStore().Find("grp")->GetWorldBounds(), Box2d(-2, -2, 22, 2));
}

TEST(ViewModelTest, VideoFlagsFollowTheConfiguration) {
    const std::string objects =
        "<zVideo>" + Id("file") + "<videoType><string value=\"video\"/></videoType></zVideo>" + "<zVideo>" +
        Id("tube") + "<videoType><string value=\"youtube\"/></videoType></zVideo>";
    auto document = ReadDocument(Document(objects));
    struct Case {
        ViewerConfig config;
        bool download, fileButton, tubeButton;
    };
    auto flags = [](bool disableVideoDownload, bool externalButton, bool embeddedButton) {
        ViewerConfig config;
        config.disableVideoDownload = disableVideoDownload;
        config.showExternalVideoPlayButton = externalButton;
        config.showEmbeddedVideoPlayButton = embeddedButton;
        return config;
    };
    const std::vector<Case> cases = {
        {flags(false, true, true), true, true, true},
        {flags(false, true, false), true, false, true},
        {flags(false, false, true), true, true, false},
        {flags(true, true, true), false, false, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.SetDocument(document.get(), c.config);
        auto* file = static_cast<ZVideoExternal*>(scene.GetEntityStore().Find("file"));
        auto* tube = static_cast<ZVideoExternal*>(scene.GetEntityStore().Find("tube"));
        EXPECT_EQ(file->IsDownloadAllowed(), c.download);
        EXPECT_EQ(tube->IsDownloadAllowed(), c.download);
        EXPECT_EQ(file->IsPlayButtonEnabled(), c.fileButton);
        EXPECT_EQ(tube->IsPlayButtonEnabled(), c.tubeButton);
    }
    ViewerConfig onCanvas;
    onCanvas.onCanvasPlayback = true;
    onCanvas.disableVideoDownload = true;
    Scene scene;
    scene.SetDocument(document.get(), onCanvas);
    auto* embedded = static_cast<ZVideoEmbedded*>(scene.GetEntityStore().Find("file"));
    ASSERT_EQ(embedded->GetType(), kZVideoEmbedded);
    EXPECT_FALSE(embedded->IsDownloadAllowed());
}

// Groups nest through their child lists, not through the XML: a presentation of 50,000 groups
// each holding the next is no deeper for the reader than a flat one. The scene builds, answers
// queries and follows a move of the innermost object.
TEST(ViewModelTest, FiftyThousandNestedGroupsBuildAndAnswer) {
    constexpr int kDepth = 50000;
    std::string objects;
    objects.reserve(static_cast<size_t>(kDepth) * 160);
    for (int i = 0; i < kDepth; ++i) {
        const std::string child = i + 1 < kDepth ? "g" + std::to_string(i + 1) : "leaf";
        objects += "<zGroup>" + Id("g" + std::to_string(i)) + "<children>" + Refs({child}) + "</children></zGroup>";
    }
    objects += Square("leaf", 3, 4, 2);
    auto document = ReadDocument(Document(
        objects, Ext("<xField name=\"lorimoType\"><xEnum type=\"LorimoType\" value=\"converted-from-core\"/></xField>")));
    Scene scene;
    scene.SetDocument(document.get(), ViewerConfig());
    ASSERT_EQ(scene.GetObjects().size(), static_cast<size_t>(kDepth) + 1);
    ZObject* top = scene.GetEntityStore().Find("g0");
    ZObject* leaf = scene.GetEntityStore().Find("leaf");
    ASSERT_TRUE(top && leaf);
    EXPECT_EQ(leaf->GetParent(), scene.GetEntityStore().Find("g" + std::to_string(kDepth - 1)));
    EXPECT_EQ(top->GetWorldBounds(), Box2d(2, 3, 4, 5));
    EXPECT_EQ(scene.GetContentBounds(), Box2d(2, 3, 4, 5));
    std::vector<ZObject*> hit = scene.QueryObjectsAt({3, 4});
    ASSERT_EQ(hit.size(), static_cast<size_t>(kDepth) + 1);
    EXPECT_EQ(hit.front(), leaf);

    leaf->SetTransform(SimilarityTransform({13, 4}, 1, 0));
    leaf->MarkChanged();
    scene.ProcessMovedObjects();
    EXPECT_EQ(top->GetWorldBounds(), Box2d(12, 3, 14, 5));
    EXPECT_EQ(scene.QueryObjectsAt({13, 4}).size(), static_cast<size_t>(kDepth) + 1);
    EXPECT_TRUE(scene.QueryObjectsAt({3, 4}).empty());
}

// Cycles a hostile document can hold: a group listing itself, groups and frames listing each
// other, chapters listing each other, a page listing itself. Loading ends quickly and the
// scene's bounds and queries still answer.
TEST(ViewModelTest, CyclesLoadWithinATimeLimit) {
    const std::string converted = Document(
        "<zGroup>" + Id("self") + "<children>" + Refs({"self"}) + "</children></zGroup>" + "<zGroup>" + Id("g1") +
            "<children>" + Refs({"g2"}) + "</children></zGroup>" + "<zRectangleFrame>" + Id("g2") +
            Num("width", 4) + Num("height", 4) + "<children>" + Refs({"g1"}) + "</children></zRectangleFrame>",
        Ext("<xField name=\"lorimoType\"><xEnum type=\"LorimoType\" value=\"converted-from-core\"/></xField>"));
    const std::string chapter = "<stackChapter><position><absolute>" + Place(0, 0) + "</absolute></position>";
    const std::string vemba = Document(
        Container("c1", chapter + Ext(TopicChildren({{"c2", "content"}, {"p", "content"}})) + "</stackChapter>") +
        Container("c2", chapter + Ext(TopicChildren({{"c1", "content"}, {"c2", "cover"}})) + "</stackChapter>") +
        Container("p", "<page><children>" + Refs({"p", "sq"}) + "</children></page>") + Square("sq", 0, 0, 2));
    for (const std::string& xml : {converted, vemba}) {
        auto document = ReadDocument(xml);
        const double start = lorimo::test::ThreadCpuSeconds();
        Scene scene;
        scene.SetDocument(document.get(), ViewerConfig());
        scene.GetContentBounds();
        scene.GetPaddedContentBounds();
        scene.QueryObjectsInBox(Box2d(-100, -100, 100, 100));
        scene.SortTopicChildrenByPath(ZPath{{{scene.GetObjects().back(), {}}, {scene.GetObjects().front(), {}}}});
        for (ZObject* object : scene.GetObjects()) {
            object->MarkChanged();
            CollectDescendants(object);
            GetEnclosingTopic(object);
        }
        scene.ProcessMovedObjects();
        // Bounded in this thread's CPU time (a busy machine does not stretch it): a cycle that
        // is walked round and round never ends or takes far longer.
        EXPECT_LT(lorimo::test::ThreadCpuSeconds() - start, 5.0);
    }
}

}  // namespace
}  // namespace lorimo::viewer
