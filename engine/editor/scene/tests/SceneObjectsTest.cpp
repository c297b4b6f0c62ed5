#include "engine/editor/scene/SceneObjects.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/editor/scene/tests/SceneTestObjects.h"
#include "engine/viewer/scene/Navigation.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

using scenetest::RecordingListener;

// A view whose dirty flag the test reads and clears.
class CountingView final : public View {};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() : scene(glm::ivec4(0, 0, 1000, 1000)) { scene.CreateRoot(); }
    JScene scene;
};

TEST_F(SceneTest, NewObjectsAndWorldValues) {
    JGroup* parent = scene.Create<JGroup>();
    JGroup* child = scene.Create<JGroup>();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetAlpha(), 1.0f);
    EXPECT_EQ(child->GetWorldMatrix(), glm::mat4(1.0f));
    EXPECT_FALSE(child->GetBox().has_value());

    parent->AddChild(child);
    parent->SetAlpha(0.5f);
    child->SetAlpha(0.5f);
    EXPECT_EQ(child->GetWorldAlpha(), 0.25f);

    parent->SetPosition({10, 20, 0});
    child->SetScale({2, 2, 1});
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
    EXPECT_EQ(child->GetWorldMatrix(), expected);
    const glm::vec4 corner = child->GetWorldMatrix() * glm::vec4(1, 1, 0, 1);
    EXPECT_EQ(corner, glm::vec4(12, 22, 0, 1));
}

TEST_F(SceneTest, InvalidationReachesOnlyValidDescendantsAndTheirViews) {
    // root → a → b, and a second child c of root that nobody has read.
    JImage* root = scene.Create<JImage>(nullptr);
    JImage* a = scene.Create<JImage>(nullptr);
    JImage* b = scene.Create<JImage>(nullptr);
    JImage* c = scene.Create<JImage>(nullptr);
    root->AddChild(a);
    a->AddChild(b);
    root->AddChild(c);
    CountingView views[4];
    JImage* objects[4] = {root, a, b, c};
    for (int i = 0; i < 4; ++i) {
        objects[i]->SetView(&views[i]);
    }
    b->GetWorldMatrix();
    b->GetWorldAlpha();
    EXPECT_TRUE(root->IsWorldMatrixValid());
    EXPECT_TRUE(a->IsWorldMatrixValid());
    EXPECT_FALSE(c->IsWorldMatrixValid());
    auto clean = [&] {
        for (auto& v : views)
            v.ClearDirty();
    };
    auto dirty = [&] {
        std::vector<bool> marks;
        for (auto& v : views)
            marks.push_back(v.IsDirty());
        return marks;
    };

    clean();
    root->SetPosition({0, 0, 0});  // equal: nothing
    root->SetAlpha(1.0f);
    root->SetTransform(Transform3D());
    EXPECT_EQ(dirty(), (std::vector<bool>{false, false, false, false}));

    root->SetPosition({1, 0, 0});
    EXPECT_EQ(dirty(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(b->IsWorldMatrixValid());
    EXPECT_TRUE(b->IsWorldAlphaValid());  // alpha is cached apart

    // Nobody read the matrices since: a second change walks nothing.
    clean();
    root->SetPosition({2, 0, 0});
    EXPECT_EQ(dirty(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(b->GetWorldMatrix()[3][0], 2.0f);

    clean();
    a->SetAlpha(0.5f);
    EXPECT_EQ(dirty(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(b->GetWorldAlpha(), 0.5f);

    // Moving b under c: its world values follow its new parent.
    c->SetPosition({0, 5, 0});
    c->AddChild(b);
    EXPECT_EQ(b->GetParent(), c);
    EXPECT_EQ(a->GetChildren().size(), 0u);
    EXPECT_EQ(b->GetWorldMatrix()[3][1], 5.0f);
    EXPECT_EQ(b->GetWorldAlpha(), 1.0f);
}

TEST_F(SceneTest, BoxChangesReachTheParentOrTheScene) {
    std::vector<JObject*> reported;
    scene.SetBoxChangedCallback([&](JObject* o) { reported.push_back(o); });
    JGroup* group = scene.Create<JGroup>();
    JImage* image = scene.Create<JImage>(nullptr);
    JImage* loose = scene.Create<JImage>(nullptr);
    auto* timer = scene.Create<JTimerWidget>(nullptr, nullptr);
    JText* timerText = scene.Create<JText>("00", nullptr);
    group->AddChild(image);
    timer->AddChild(timerText);

    image->SetBoxSize(640, 480);
    EXPECT_EQ(image->GetBox(), Box2f(0, 0, 640, 480));
    loose->SetBox(Box2f(1, 2, 3, 4));
    loose->ClearBox();
    timerText->SetBoxSize(10, 10);
    EXPECT_EQ(reported, (std::vector<JObject*>{image, loose, loose}));

    // The crop box stands in for the content box of an image.
    EXPECT_EQ(image->GetContentBox(), &image->GetBox());
    image->SetCropBox(Box2f(0, 0, 10, 10));
    EXPECT_EQ(*image->GetContentBox(), OptionalBox(Box2f(0, 0, 10, 10)));
}

TEST_F(SceneTest, DestroyingTellsChildrenBeforeParentsAndEmptiesTheParentsSlot) {
    RecordingListener listener;
    scene.AddListener(&listener);
    JRootObject* root = scene.GetRoot();
    JSlide* slide = scene.Create<JSlide>(7);
    JImage* visual = scene.Create<JImage>(nullptr);
    JText* title = scene.Create<JText>("t", nullptr);
    slide->SetVisual(visual);
    slide->SetTitle(title);
    root->AppendSlide(slide);
    JLogo* logo = scene.Create<JLogo>();
    root->SetLogo(logo);
    EXPECT_EQ(listener.events.size(), 4u);
    listener.events.clear();

    scene.DestroyObject(slide);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"destroyed Image", "destroyed Text", "destroyed Slide"}));
    EXPECT_EQ(root->GetSlideCount(), 0);
    EXPECT_EQ(root->GetChildren(), std::vector<JObject*>{logo});

    scene.DestroyObject(logo);
    EXPECT_EQ(root->GetLogo(), nullptr);
    EXPECT_EQ(scene.GetObjects(), std::vector<JObject*>{root});

    // A child destroyed alone leaves its slide's slot empty, not dangling.
    JSlide* other = scene.Create<JSlide>(8);
    JText* otherTitle = scene.Create<JText>("x", nullptr);
    other->SetTitle(otherTitle);
    scene.DestroyObject(otherTitle);
    EXPECT_EQ(other->GetTitle(), nullptr);

    scene.DestroyObject(nullptr);
    scene.RemoveListener(&listener);
    scene.RemoveListener(&listener);  // no longer there: nothing
    listener.events.clear();
    scene.DestroyObject(other);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(SceneTest, InsertSlideIndexTable) {
    JRootObject* root = scene.GetRoot();
    JSlide* s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = scene.Create<JSlide>(i);
    for (int i = 0; i < 3; ++i)
        root->AppendSlide(s[i]);
    auto ids = [&] {
        std::vector<int> out;
        for (JSlide* slide : root->GetSlides())
            out.push_back(slide->GetId());
        return out;
    };
    struct Case {
        int index;
        int slide;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {0, 3, {3, 0, 1, 2}},   // first
        {3, 3, {0, 1, 2, 3}},   // at the count: last
        {-1, 3, {0, 1, 2, 3}},  // -1: after the last
        {-2, 3, {0, 1, 3, 2}},  // before the last
        {1, 1, {0, 1, 2}},      // where it already stands
        {2, 0, {1, 0, 2}},      // in front of the slide now at 2
        {-4, 2, {2, 0, 1}},     // before the first
    };
    // Each case starts from slides 0, 1, 2 in order.
    for (const Case& c : cases) {
        JScene fresh(glm::ivec4(0, 0, 100, 100));
        fresh.CreateRoot();
        JRootObject* r = fresh.GetRoot();
        JSlide* t[4];
        for (int i = 0; i < 4; ++i)
            t[i] = fresh.Create<JSlide>(i);
        for (int i = 0; i < 3; ++i)
            r->AppendSlide(t[i]);
        r->InsertSlide(c.index, t[c.slide]);
        std::vector<int> got;
        for (JSlide* slide : r->GetSlides())
            got.push_back(slide->GetId());
        EXPECT_EQ(got, c.expected) << "index " << c.index << " slide " << c.slide;
        EXPECT_EQ(t[c.slide]->GetParent(), r);
    }
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));

    test::LogCapture log;
    root->InsertSlide(4, s[3]);
    root->InsertSlide(-5, s[3]);
    EXPECT_EQ(s[3]->GetParent(), nullptr);
    EXPECT_EQ(root->GetSlideAt(3), nullptr);
    EXPECT_EQ(root->GetSlideAt(-1), nullptr);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(root->GetSlideAt(-2), s[2]);
    EXPECT_EQ(root->GetSlideAt(0), s[0]);
    EXPECT_EQ(root->FindSlideById(1), s[1]);
    EXPECT_EQ(root->FindSlideById(9), nullptr);
}

TEST_F(SceneTest, LayoutRecordsAreTrackedInCreationOrder) {
    JGroup* a = scene.Create<JGroup>();
    JGroup* b = scene.Create<JGroup>();
    b->CreateLayoutRecord();
    a->CreateLayoutRecord();
    a->SetLayoutState(2);
    EXPECT_EQ(a->GetLayoutRecord()->state, 2);
    EXPECT_EQ(scene.GetTrackedObjects(), (std::vector<JObject*>{b, a}));
    b->CreateLayoutRecord();  // a fresh record at the end
    EXPECT_EQ(scene.GetTrackedObjects(), (std::vector<JObject*>{a, b}));
    a->ClearLayoutRecord();
    EXPECT_EQ(a->GetLayoutRecord(), nullptr);
    scene.DestroyObject(b);
    EXPECT_TRUE(scene.GetTrackedObjects().empty());
}

TEST_F(SceneTest, CameraFramesTheWorldAndMapsTheViewport) {
    const viewer::Camera& camera = scene.GetCamera();
    EXPECT_EQ(camera.GetPosition(), glm::dvec2(960, 540));
    EXPECT_EQ(camera.GetSize(), glm::dvec2(1920, 1080));
    const glm::ivec4 viewport = scene.GetViewportRect();
    EXPECT_EQ(viewport.z, 1000);
    EXPECT_LT(viewport.w, 1000);
    const glm::vec2 centre = scene.WorldToViewport(960, 540);
    EXPECT_FLOAT_EQ(centre.x, 500.0f);
    EXPECT_FLOAT_EQ(centre.y, 500.0f);
    const glm::dvec2 back = scene.ViewportToWorld(centre.x, centre.y);
    EXPECT_NEAR(back.x, 960, 1e-3);
    EXPECT_NEAR(back.y, 540, 1e-3);
}

TEST(ObjectTypeNameTest, NamesAndOutOfRange) {
    EXPECT_STREQ(GetObjectTypeName(kObjectSWF), "SWF");
    EXPECT_STREQ(GetObjectTypeName(kObjectAnimImage), "AnimImage");
    EXPECT_STREQ(GetObjectTypeName(kObjectSpaceLayerInstance), "SpaceLayerInstance");
    EXPECT_STREQ(GetObjectTypeName(kObjectRoot), "Root");
    EXPECT_STREQ(GetObjectTypeName(17), "");
    EXPECT_STREQ(GetObjectTypeName(-1), "");
}

}  // namespace
}  // namespace lorimo::nimbo::internal
