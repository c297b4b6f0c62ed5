#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "engine/viewer/scene/tests/EntityTestSupport.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;
using testing::MakeSceneObject;

// A scene object made without a document object; its own bounds are the zero box.
struct Plain final : ZObject {
    using ZObject::ZObject;
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
};

// Which component getters answer: Hyperlink, Placeholder, Connector, Text, Lockable, shadoW.
std::string Components(ZObject& o) {
    std::string s;
    if (o.GetHyperlinkComponent()) s += 'H';
    if (o.GetPossiblyPlaceholderComponent()) s += 'P';
    if (o.GetConnectorComponent()) s += 'C';
    if (o.GetTextComponent()) s += 'T';
    if (o.GetLockableComponent()) s += 'L';
    if (o.GetShadowComponent()) s += 'W';
    return s;
}

// A document object of every kind with its size fields set: width 40, height 20, radius 7, image
// scale 2 by 1, and for the masked variants a mask of 10 by 6.
tl::UniquePtr<tl::ZObject> MakeDocumentObject(int32_t kind, bool masked) {
    tl::UniquePtr<tl::ZObject> object = tl::ZObject::createForKind(kind);
    object->setId("o" + std::to_string(kind));
    if (auto* r = dynamic_cast<tl::Rectangular*>(object.get())) {
        r->setWidth(40);
        r->setHeight(20);
    }
    if (auto* c = dynamic_cast<tl::Circular*>(object.get())) c->setRadius(7);
    if (auto* image = dynamic_cast<tl::TransformedImage*>(object.get())) {
        image->setWidth(40);
        image->setHeight(20);
        image->setImageScaleX(2);
        if (masked) image->setMask(tl::Rectangle{1, 2, 10, 6});
    }
    if (auto* video = dynamic_cast<tl::ZVideo*>(object.get())) video->setVideoType("video");
    if (auto* topic = dynamic_cast<tl::ZTopicContainer*>(object.get())) topic->setTopic(tl::Topic::createForKind(1));
    if (auto* smart = dynamic_cast<tl::ZSmartObject*>(object.get()))
        smart->setDescription(tl::SmartObjectDescription::createForKind(3));
    return object;
}

struct KindCase {
    int32_t documentKind;
    bool masked;
    int32_t viewerKind;
    const char* components;
    Box2f bounds;
};

TEST(SceneEntityTest, EveryDocumentKind) {
    const Box2f rect(-20, -10, 20, 10), zero(0, 0), image(-40, -10, 40, 10), maskedImage(-10, -3, 10, 3);
    const Box2f maskedSwf(-5, -3, 5, 3);
    const float kInf = std::numeric_limits<float>::infinity();
    const std::vector<KindCase> cases = {
        {0, false, kZGroup, "", zero},
        {1, false, kZBracketFrame, "L", rect},
        {2, false, kZCircle, "", Box2f(-7, -7, 7, 7)},
        {3, false, kZCircleFrame, "", rect},
        {4, false, kZInvisibleFrame, "", rect},
        {5, false, kZZoomArea, "", rect},
        {6, false, kZShape, "HLW", rect},
        {7, false, kZRectangleFrame, "", rect},
        {8, false, kZSquare, "", rect},
        {9, false, kZTriangle, "", rect},
        {10, false, kZSwfGraphics, "HPLW", image},
        {10, true, kZSwfGraphics, "HPLW", maskedSwf},
        {11, false, kZPdf, "HPLW", image},
        {11, true, kZPdf, "HPLW", maskedImage},
        {12, false, kZChartPdf, "HLW", image},
        {13, false, kZImage, "HPLW", image},
        {13, true, kZImage, "HPLW", maskedImage},
        {14, false, kZPlaceholder, "", rect},
        {15, false, kZLine, "CLW", zero},
        {16, false, kZArrow, "CLW", zero},
        {17, false, kZText, "PTLW", zero},
        {18, false, kZRichText, "PTLW", zero},
        {19, false, kZVideoExternal, "LW", Box2f(-240, -135, 240, 135)},
        {20, false, kZMarker, "", zero},
        {21, false, kZPencil, "", zero},
        // No bounds mode yet: the empty double box, which becomes infinite in floats.
        {22, false, kZTopicContainer, "", Box2f(kInf, kInf, -kInf, -kInf)},
        {23, false, kZSlide, "HLW", image},
        {24, false, kZAnimatedImage, "HL", Box2f(0, 0, 1, 1)},
        {25, false, kZSmartObjectFrame, "L", rect},
    };
    Scene scene;
    tl::StyleIndex styles;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "document kind " << c.documentKind << (c.masked ? " masked" : ""));
        const auto document = MakeDocumentObject(c.documentKind, c.masked);
        auto object = MakeSceneObject(&scene, *document, styles);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetType(), c.viewerKind);
        EXPECT_EQ(object->GetId(), document->id());
        EXPECT_EQ(Components(*object), c.components);
        EXPECT_EQ(object->GetLocalBounds(), c.bounds);
        EXPECT_EQ(object->IsFlipped(), false);
    }
    EXPECT_EQ(ViewerKindOfDocumentKind(26), kZUnknown);
    EXPECT_EQ(ViewerKindOfDocumentKind(-1), kZUnknown);
}

TEST(SceneEntityTest, NewObjectStateAndSetters) {
    Scene scene;
    Plain object(&scene, "a", kZGroup);
    EXPECT_TRUE(object.IsVisible());
    EXPECT_EQ(object.GetOpacity(), 1.0f);
    EXPECT_EQ(object.GetDepth(), -1);
    EXPECT_EQ(object.GetSceneIndex(), -1);
    EXPECT_TRUE(object.IsTransformChanged());
    EXPECT_TRUE(object.IsColorFilterChanged());

    scene.MarkClean();
    object.SetOpacity(1.0f);
    object.SetVisible(true);
    object.SetDepth(-1);
    object.SetTransform(SimilarityTransform());
    object.SetColorFilter(Color());
    EXPECT_FALSE(scene.IsDirty()) << "setting the stored values is no change";

    object.ClearTransformChanged();
    object.SetTransform(SimilarityTransform({1, 0}, 1, 0));
    EXPECT_TRUE(object.IsTransformChanged());
    EXPECT_TRUE(scene.IsDirty());

    scene.MarkClean();
    object.SetOpacity(0.0f);
    EXPECT_TRUE(scene.IsDirty());
    EXPECT_FALSE(object.IsVisible());
    EXPECT_TRUE(object.GetVisibleFlag());
    object.SetOpacity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(object.IsVisible());
    scene.MarkClean();
    object.SetOpacity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(scene.IsDirty()) << "a NaN never equals the stored value";
}

TEST(SceneEntityTest, WorldBoundsAndAttachedView) {
    struct FixedView final : View {
        Box2f GetBounds() const override { return Box2f(0, 0, 2, 4); }
    } view;
    Plain object(nullptr, "v", SimilarityTransform({10, 20}, 2, M_PI / 2), Color(), kZLine, 0);
    EXPECT_EQ(object.GetBounds(), Box2f(0, 0));
    object.SetView(&view);
    // The view's box (0, 0)-(2, 4), centre (1, 2), scaled by 2 and turned a quarter: centre
    // (10 - 4, 20 + 2), extents 8 by 4.
    const Box2d world = object.GetWorldBounds();
    EXPECT_NEAR(world.minX, 2, 1e-9);
    EXPECT_NEAR(world.maxX, 10, 1e-9);
    EXPECT_NEAR(world.minY, 20, 1e-9);
    EXPECT_NEAR(world.maxY, 24, 1e-9);
}

TEST(SceneEntityTest, GroupBoundsAreCachedAndInvalidatedUpTheChain) {
    Scene scene;
    ZGroup* outer;
    ZGroup* inner;
    tl::ZGroup documentGroup;
    tl::StyleIndex styles;
    ZGroup outerGroup(&scene, documentGroup, documentGroup.style(styles));
    ZGroup innerGroup(&scene, documentGroup, documentGroup.style(styles));
    outer = &outerGroup;
    inner = &innerGroup;
    outer->SetTransform(SimilarityTransform({0, 0}, 2, 0));
    Plain leaf(&scene, "leaf", SimilarityTransform({20, 20}, 1, 0), Color(), kZLine, 0);
    struct Square final : View {
        Box2f GetBounds() const override { return Box2f(-10, -10, 10, 10); }
    } view;
    leaf.SetView(&view);

    EXPECT_EQ(inner->GetLocalBounds(), Box2f(0, 0));
    inner->AddChild(&leaf);
    leaf.SetParent(inner);
    outer->AddChild(inner);
    inner->SetParent(outer);
    // The inner group at the origin holds (10, 10)-(30, 30); the outer group at scale 2 halves it
    // about its centre.
    EXPECT_EQ(inner->GetLocalBounds(), Box2f(10, 10, 30, 30));
    EXPECT_EQ(outer->GetLocalBounds(), Box2f(15, 15, 25, 25));

    const size_t before = scene.GetMovedObjects().size();
    leaf.SetTransform(SimilarityTransform({40, 20}, 1, 0));
    leaf.MarkChanged();
    const std::vector<ZObject*> moved(scene.GetMovedObjects().begin() + static_cast<std::ptrdiff_t>(before),
                                      scene.GetMovedObjects().end());
    EXPECT_EQ(moved, (std::vector<ZObject*>{&leaf, outer, inner})) << "the outermost group is reported first";
    EXPECT_EQ(inner->GetLocalBounds(), Box2f(30, 10, 50, 30));
    EXPECT_EQ(outer->GetLocalBounds(), Box2f(35, 15, 45, 25));
}

// A change report walks up only to the first parent that took one in the same round: building a
// chain of groups reports each group once, not once per group below it. Filling a bound or taking
// the moved list starts a new round, after which a change reaches the top again.
TEST(SceneEntityTest, ChangeReportsStopAtAParentThatTookOneInTheSameRound) {
    constexpr size_t kDepth = 2000;
    Scene scene;
    tl::ZGroup documentGroup;
    tl::StyleIndex styles;
    std::vector<std::unique_ptr<ZGroup>> groups;
    for (size_t i = 0; i < kDepth; ++i)
        groups.push_back(std::make_unique<ZGroup>(&scene, documentGroup, documentGroup.style(styles)));
    Plain leaf(&scene, "leaf", SimilarityTransform({20, 20}, 1, 0), Color(), kZLine, 0);
    struct Square final : View {
        Box2f GetBounds() const override { return Box2f(-1, -1, 1, 1); }
    } view;
    leaf.SetView(&view);
    // Outermost first, as a document lists them.
    for (size_t i = 0; i < kDepth; ++i) {
        ZObject* child = i + 1 < kDepth ? static_cast<ZObject*>(groups[i + 1].get()) : &leaf;
        child->SetParent(groups[i].get());
        groups[i]->SetChildren({child});
    }
    EXPECT_EQ(scene.GetMovedObjects().size(), kDepth);
    EXPECT_EQ(groups[0]->GetLocalBounds(), Box2f(19, 19, 21, 21));

    const auto reportedAfter = [&](size_t before) { return scene.GetMovedObjects().size() - before; };
    size_t before = scene.GetMovedObjects().size();
    leaf.SetTransform(SimilarityTransform({40, 20}, 1, 0));
    leaf.MarkChanged();
    EXPECT_EQ(reportedAfter(before), kDepth + 1) << "a bound was filled since: every group again";
    before = scene.GetMovedObjects().size();
    leaf.SetTransform(SimilarityTransform({60, 20}, 1, 0));
    leaf.MarkChanged();
    EXPECT_EQ(reportedAfter(before), 1u) << "nothing filled since: the groups still know";
    EXPECT_EQ(groups[0]->GetLocalBounds(), Box2f(59, 19, 61, 21));

    scene.ProcessMovedObjects();
    leaf.SetTransform(SimilarityTransform({80, 20}, 1, 0));
    leaf.MarkChanged();
    EXPECT_EQ(scene.GetMovedObjects().size(), kDepth + 1);
    scene.ProcessMovedObjects();
    leaf.MarkChanged();
    EXPECT_EQ(scene.GetMovedObjects().size(), kDepth + 1) << "a new round after the list was taken";
    EXPECT_EQ(groups[kDepth / 2]->GetLocalBounds(), Box2f(79, 19, 81, 21));
}

// Runs `work` on a thread with a small stack, so that anything that recurses once per level of a
// chain fails at a depth a test can build quickly.
void RunOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Groups and topics nest through their lists, not through the call stack: the bounds of chains
// far deeper than the stack allows recursion for are computed.
TEST(SceneEntityTest, DeepGroupChainsComputeTheirBoundsWithoutRecursion) {
    constexpr size_t kDepth = 50000;
    Scene scene;
    tl::ZGroup documentGroup;
    tl::StyleIndex styles;
    std::vector<std::unique_ptr<ZGroup>> groups;
    for (size_t i = 0; i < kDepth; ++i)
        groups.push_back(std::make_unique<ZGroup>(&scene, documentGroup, documentGroup.style(styles)));
    Plain leaf(&scene, "leaf", SimilarityTransform({3, 4}, 1, 0), Color(), kZLine, 0);
    for (size_t i = kDepth; i-- > 0;) {
        ZObject* child = i + 1 < kDepth ? static_cast<ZObject*>(groups[i + 1].get()) : &leaf;
        child->SetParent(groups[i].get());
        groups[i]->AddChild(child);
    }
    RunOnSmallStack([&] {
        EXPECT_EQ(groups[0]->GetWorldBounds(), Box2d(3, 4, 3, 4));
        // A cycle through the whole chain: the innermost group also lists the outermost.
        groups[kDepth - 1]->AddChild(groups[0].get());
        (void)groups[kDepth / 2]->GetWorldBounds();
        (void)groups[0]->GetWorldBounds();
    });
}

// Pages nested in pages, each bounded by its topic seen turned: every page reads all below it, so a
// shorter chain.
TEST(SceneEntityTest, DeepTopicChainsComputeTheirBoundsWithoutRecursion) {
    constexpr size_t kPages = 1000;
    Scene scene;
    std::vector<std::unique_ptr<ZTopicContainer>> pages;
    for (size_t i = 0; i < kPages; ++i) {
        pages.push_back(std::make_unique<ZTopicContainer>(&scene, "p" + std::to_string(i), kTopicPage));
        pages.back()->SetBoundsMode(TopicBoundsRotated{0.0});
    }
    Plain content(&scene, "content", SimilarityTransform({5, 6}, 1, 0), Color(), kZLine, 0);
    pages.back()->GetTopic().AddContentObject(&content);
    for (size_t i = 0; i + 1 < kPages; ++i) {
        pages[i]->GetTopic().AddSubtopic(&pages[i + 1]->GetTopic());
        pages[i + 1]->GetTopic().SetParentTopic(&pages[i]->GetTopic());
    }
    RunOnSmallStack([&] {
        EXPECT_EQ(CalculateTopicLocalBounds(pages[1]->GetTopic(), TopicBoundsRotated{0.0}), Box2d(5, 6, 5, 6));
        EXPECT_EQ(pages[0]->GetLocalBounds(), Box2f(5, 6, 5, 6));
    });
}

TEST(SceneEntityTest, CyclesNeverLoop) {
    Scene scene;
    tl::ZGroup documentGroup;
    tl::StyleIndex styles;
    ZGroup a(&scene, documentGroup, documentGroup.style(styles));
    ZGroup b(&scene, documentGroup, documentGroup.style(styles));
    a.AddChild(&b);
    b.SetParent(&a);
    b.AddChild(&a);
    a.SetParent(&b);
    a.MarkChanged();
    (void)a.GetLocalBounds();
    (void)b.GetWorldBounds();
    EXPECT_EQ(CollectDescendants(&a), (std::vector<ZObject*>{&b}));
    ZTopicContainer t1(&scene, "t1"), t2(&scene, "t2");
    t1.GetTopic().AddSubtopic(&t2.GetTopic());
    t2.GetTopic().AddSubtopic(&t1.GetTopic());
    t1.AddChild(&t2);
    t2.SetParent(&t1);
    t2.AddChild(&t1);
    t1.SetParent(&t2);
    t1.SetBoundsMode(TopicBoundsRotated{0.3});
    (void)t1.GetLocalBounds();
    t1.SetBoundsMode(TopicBoundsUnion{});
    (void)t1.GetLocalBounds();
    EXPECT_EQ(GetEnclosingTopic(&t1), &t1.GetTopic());
}

TEST(SceneEntityTest, DebugTextAndDescendants) {
    Plain topic(nullptr, "t1", kZTopicContainer);
    std::ostringstream os;
    WriteZObject(os, topic);
    EXPECT_EQ(os.str(), "[TopicContainer id:t1]");
    const ZObject* none = nullptr;
    EXPECT_EQ(DescribeObjectOrOverview(&none, "x"), "[Overview]");
    EXPECT_EQ(DescribeObjectOrOverview(nullptr, "x"), "x");
    EXPECT_EQ(ZObjectTypeName(28), std::string());
    EXPECT_EQ(ZObjectTypeName(-1), std::string());
    EXPECT_EQ(GetObjectId(nullptr), "");
    for (int32_t kind = 0; kind <= 27; ++kind) {
        const bool expected = kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 11 ||
                              kind == 12 || kind == 13 || kind == 24;
        EXPECT_EQ(Plain(nullptr, "", kind).CanHaveChildren(), expected) << kind;
    }

    Plain root(nullptr, "r", kZGroup), a(nullptr, "a", kZGroup), b(nullptr, "b", kZGroup),
        a1(nullptr, "a1", kZLine), b1(nullptr, "b1", kZLine);
    root.SetChildren({&a, &b});
    a.SetChildren({&a1});
    b.SetChildren({&b1});
    EXPECT_EQ(CollectDescendants(&root), (std::vector<ZObject*>{&a, &b, &b1, &a1}));
}

TEST(SceneEntityTest, ShapeKindsAndCustomPath) {
    tl::StyleIndex styles;
    struct ShapeCase {
        const char* type;
        bool svg;
        int32_t kind;
        const char* path;
    };
    for (const ShapeCase& c : {ShapeCase{"custom", false, ZShape::kCustom, ""}, ShapeCase{"custom", true, 4, "M0 0"},
                               ShapeCase{"oval", false, ZShape::kOval, ""}, ShapeCase{"hexagon", false, 0, ""}}) {
        tl::ZShape shape;
        shape.setShapeType(tl::ShapeType(c.type));
        if (c.svg) {
            auto svg = std::make_unique<tl::SvgPath>();
            svg->setD("M0 0");
            shape.setCustomShape(tl::UniquePtr<tl::ShapeData>(std::move(svg)));
        }
        ZShape object(nullptr, shape, shape.style(styles));
        EXPECT_EQ(object.GetShapeKind(), c.kind) << c.type;
        EXPECT_EQ(object.GetCustomPath(), c.path) << c.type;
    }
}

}  // namespace
}  // namespace lorimo::viewer
