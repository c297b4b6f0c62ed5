#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Prefab.h"
#include "engine/render/scene/PrefabStream.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Stream.h"

namespace lorimo::render {
namespace {

using test::BoxModel;
using test::Move;

// A loader whose load the test finishes by hand.
class TestLoader final : public PrefabLoader {
public:
    using PrefabLoader::PrefabLoader;
    void StartLoading() override { ++starts; }
    int starts = 0;
};

class PrefabTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return std::make_unique<test::RecordingBackend>(); });
        ASSERT_TRUE(system.Init(&fonts));
        system.BeginFrame();
        scene = system.CreateScene();
    }
    void TearDown() override {
        system.DestroyScene(scene);
        system.Shutdown();
    }
    RenderModelPtr Box(float size) {
        return system.GetModels().MakeHandle(
            system.GetModels().Create<BoxModel>(Box2f(0, 0, size, size))->GetRenderModel());
    }
    // Node 0: a group with three children added in the order 1, 2, 3; node 3 masked by node 4;
    // node 5 names a model that is missing.
    PrefabContent Content() {
        PrefabData data;
        data.AddEntityNode();
        for (int32_t i = 0; i < 3; ++i) {
            const PrefabNodeHandle child = data.AddEntityNode(i);
            data.GetEntityNode(child)->name = "child " + std::to_string(i + 1);
            data.AddChild(0, child.index);
        }
        data.AddEntityNode(0);
        data.nodes[3].maskIndex = 4;
        data.AddEntityNode(7);
        data.nodes[0].SetOpacity(0.5f);
        data.nodes[0].SetTransform(Move(10, 20));
        data.nodes[0].SetColorTransform(Cxform::FromAlpha(0.25f));
        data.nodes[0].name = "top";
        PrefabContent content;
        content.nodes = std::move(data.nodes);
        for (float size : {1.0f, 2.0f, 3.0f}) content.models.push_back(Box(size));
        return content;
    }
    static std::vector<Entity*> Children(Entity* e) { return e->GetChildren(); }
    void Draw() {
        RenderContextSettings stencil;
        stencil.flags[1] = true;
        static RenderContext* context = nullptr;
        context = static_cast<RenderContext*>(system.CreateRenderContext({64, 64}, stencil));
        Projection camera = Projection::Orthographic(-50, 50, 50, -50, -1, 1);
        camera.viewport[2] = camera.viewport[3] = 64;
        context->RenderScene(*scene, camera, 0);
        system.DestroyRenderContext(context);
    }

    FontManager fonts;
    RenderSystem system;
    Scene* scene = nullptr;
};

TEST_F(PrefabTest, NodeTreesListChildrenNewestFirstAndHandlesCheckTheirIndex) {
    PrefabData data;
    const PrefabNodeHandle parent = data.AddEntityNode();
    const PrefabNodeHandle first = data.AddEntityNode(0);
    const PrefabNodeHandle second = data.AddEntityNode(1);
    data.GetEntityNode(parent)->AddChild(*data.GetEntityNode(first), first.index);
    data.GetEntityNode(parent)->AddChild(*data.GetEntityNode(second), second.index);
    EXPECT_EQ(data.nodes[0].firstChild, 2) << "the second child comes first";
    EXPECT_EQ(data.nodes[2].followingSibling, 1);
    EXPECT_EQ(data.nodes[1].followingSibling, -1);
    EXPECT_EQ(data.nodes[1].modelIndex, 0);

    const PrefabNode fresh;
    EXPECT_EQ(fresh.opacity, 1.0f);
    EXPECT_EQ(fresh.transform, Affine2D{});
    EXPECT_TRUE(fresh.colorTransform.IsIdentity());
    EXPECT_EQ(fresh.modelIndex, -1);
    EXPECT_EQ(data.GetEntityNode({-1, &data}), nullptr);
    EXPECT_EQ(data.GetEntityNode({3, &data}), nullptr);
    PrefabData other;
    EXPECT_EQ(data.GetEntityNode({0, &other}), nullptr);

    EXPECT_EQ(data.AddModelDesc(PrefabImageDesc{0, {4, 4}}), 0);
    EXPECT_EQ(data.AddModelDesc(PrefabShapeDesc{}), 1);
    EXPECT_EQ(data.AddImage(PrefabImageRecord::Make("a", Path(PathLocation::NONE, "/a.png"), false)), 0);
    data.AddImage(PrefabImageRecord{});
    EXPECT_EQ(data.GetShapeDesc(0), nullptr) << "an image description";
    EXPECT_NE(data.GetShapeDesc(1), nullptr);
    EXPECT_EQ(data.GetShapeDesc(-1), nullptr);
    EXPECT_EQ(data.GetShapeDesc(2), nullptr);
    EXPECT_NE(data.GetImageRecord(0), nullptr);
    EXPECT_EQ(data.GetImageRecord(1), nullptr) << "an empty record";
    EXPECT_EQ(data.GetImageRecord(5), nullptr);
    EXPECT_EQ(PrefabModelDesc().GetTag(), -1);
    EXPECT_EQ(data.modelDescs[0].GetTag(), 1);
}

TEST_F(PrefabTest, InstancesBuildTheTreeInTheOrderChildrenWereAdded) {
    const PrefabContent content = Content();
    std::vector<Entity*> entities;
    EntityGroup* root = scene->CreatePrefabInstance(content, &entities);
    ASSERT_EQ(entities.size(), 6u);
    EXPECT_EQ(Children(entities[0]), (std::vector<Entity*>{entities[1], entities[2], entities[3]}));
    EXPECT_EQ(Children(root), (std::vector<Entity*>{entities[0], entities[4], entities[5]}));
    EXPECT_EQ(entities[3]->GetMask(), entities[4]);
    EXPECT_EQ(entities[1]->GetName(), "child 1");
    EXPECT_EQ(entities[2]->GetModel(), content.models[1].get());
    EXPECT_EQ(entities[0]->GetOpacity(), 0.5f);
    EXPECT_EQ(entities[0]->GetTransform(), Move(10, 20));
    EXPECT_EQ(entities[0]->GetColorTransform(), Cxform::FromAlpha(0.25f));
    EXPECT_EQ(entities[0]->GetName(), "top");
    EXPECT_TRUE(entities[5]->IsGroup()) << "a node whose model is missing stays as an empty group";
    EXPECT_TRUE(Children(entities[5]).empty());

    // Malformed links (loops, self masks, ancestors as children) leave a tree.
    PrefabContent looped;
    looped.nodes.resize(2);
    looped.nodes[0].firstChild = 1;
    looped.nodes[1].firstChild = 0;
    looped.nodes[1].followingSibling = 1;
    looped.nodes[0].maskIndex = 0;
    std::vector<Entity*> made;
    scene->CreatePrefabInstance(looped, &made);
    EXPECT_EQ(made[1]->GetParent(), made[0]);
    EXPECT_NE(made[0]->GetParent(), made[1]);
    EXPECT_EQ(made[0]->GetMask(), nullptr);
}

TEST_F(PrefabTest, InstancesShowThePlaceholderUntilTheContentIsReady) {
    TestLoader loader(Box2f(0, 0, 8, 8), 3, true);
    EXPECT_EQ(loader.starts, 0) << "nothing loads before it is drawn";
    auto instance = std::make_unique<PrefabInstance>(loader, *scene);
    Entity* placeholder = instance->GetPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetModel(), loader.GetProxyModel());
    EXPECT_EQ(Children(instance->GetRoot()), std::vector<Entity*>{placeholder});
    std::vector<bool> ready;
    instance->SetOnReady([&](PrefabInstance& i, bool ok) {
        EXPECT_EQ(&i, instance.get());
        ready.push_back(ok);
    });
    EXPECT_TRUE(ready.empty());

    Draw();
    Draw();
    EXPECT_EQ(loader.starts, 2) << "every pass that meets the placeholder asks again";

    // One instance goes before the load ends: it is never called back.
    auto gone = std::make_unique<PrefabInstance>(loader, *scene);
    bool goneCalled = false;
    gone->SetOnReady([&](PrefabInstance&, bool) { goneCalled = true; });
    EXPECT_EQ(loader.GetWaitingCount(), 2u);
    const size_t before = scene->GetImpl().GetEntityCount();
    gone.reset();
    EXPECT_EQ(loader.GetWaitingCount(), 1u);
    EXPECT_EQ(scene->GetImpl().GetEntityCount(), before - 2) << "its root and placeholder";

    loader.OnLoadSucceeded(Content(), Box2f(0, 0, 8, 8));
    EXPECT_FALSE(goneCalled);
    EXPECT_EQ(ready, std::vector<bool>{true});
    EXPECT_EQ(instance->GetPlaceholder(), nullptr);
    ASSERT_EQ(Children(instance->GetRoot()).size(), 1u);
    Entity* content = Children(instance->GetRoot())[0];
    EXPECT_EQ(Children(content).size(), 3u);
    EXPECT_EQ(loader.GetWaitingCount(), 0u);
    EXPECT_EQ(loader.GetState(), PrefabLoader::kReady);

    // A new instance of a ready loader shows the content at once; its callback runs at once.
    PrefabInstance late(loader, *scene);
    EXPECT_EQ(late.GetPlaceholder(), nullptr);
    EXPECT_EQ(Children(Children(late.GetRoot())[0]).size(), 3u);
    int lateCalls = 0;
    late.SetOnReady([&](PrefabInstance&, bool ok) { lateCalls += ok ? 1 : 100; });
    EXPECT_EQ(lateCalls, 1);
    EXPECT_EQ(loader.WhenLoaded([&](bool ok) { lateCalls += ok ? 1 : 100; }), 0u);
    EXPECT_EQ(lateCalls, 2);
}

TEST_F(PrefabTest, AFailedLoadKeepsThePlaceholderAndAnswersFalse) {
    TestLoader loader(Box2f(0, 0, 8, 8), 0, false);
    PrefabInstance instance(loader, *scene);
    std::vector<bool> ready;
    instance.SetOnReady([&](PrefabInstance&, bool ok) { ready.push_back(ok); });
    loader.OnLoadFailed();
    EXPECT_EQ(ready, std::vector<bool>{false});
    EXPECT_NE(instance.GetPlaceholder(), nullptr);
    EXPECT_EQ(loader.GetState(), PrefabLoader::kFailed);

    bool answer = true;
    EXPECT_EQ(loader.WhenLoaded([&](bool ok) { answer = ok; }), 0u);
    EXPECT_FALSE(answer);
    loader.RemoveInstance(0);
    PrefabInstance late(loader, *scene);
    EXPECT_TRUE(Children(late.GetRoot()).empty()) << "nothing to show";
}

PrefabData SampleData() {
    PrefabData data;
    data.AddEntityNode();
    const PrefabNodeHandle child = data.AddEntityNode(1);
    data.AddChild(0, child.index);
    PrefabNode& node = *data.GetEntityNode(child);
    node.SetOpacity(0.75f);
    node.SetTransform(Affine2D{0.5, 0.25, -0.25, 2, 100.125, -3});
    node.SetColorTransform(Cxform({1, 0.5f, 1, 1}, {0, 0.25f, 0, 0}));
    node.SetMaskIndex(0);
    node.name = "étoile";
    data.AddModelDesc(PrefabModelDesc());
    data.AddModelDesc(PrefabImageDesc{0, {640, 480}});
    PrefabTextDesc text;
    text.glyphs = {{1.5f, 2.5f, 12, 0xFF00FF80u, 0}, {10, 2.5f, 12, 0xFF00FF80u, 1}};
    text.bounds = Box2f(0, -10, 20, 3);
    data.AddModelDesc(text);
    PrefabTextDesc none;  // empty bounds travel as they are
    data.AddModelDesc(none);
    // A red square, a bitmap fill of image 0 and one of image 1 (an empty record).
    PrefabShapeDesc shape;
    Path2D square;
    square.AddRectangle({0, 0}, {10, 10});
    shape.shape.AddPath(std::move(square), FillStyle(Color(1, 0, 0, 1)), LineStyle());
    shape.shape.FindOrAddFillStyle(FillStyle(BitmapFillDef()));
    BitmapFillDef other;
    other.kind = 1;
    shape.shape.FindOrAddFillStyle(FillStyle(other));
    shape.shape = shape.shape.Build();
    shape.bitmapImages = {-1, 0, 1};
    data.AddModelDesc(std::move(shape));
    data.valueLists = {{1, 2, 0xFFFFFFFFu}, {}};
    data.AddImage(PrefabImageRecord::Make("first", Path(PathLocation::NONE, "/tmp/a.png"), true, TSize<int>{7, 9}));
    data.AddImage(PrefabImageRecord{});
    data.AddImage(PrefabImageRecord::Make("third", Path(PathLocation::DEFAULT, "b.jpg"), false));
    PrefabGlyph glyph;
    glyph.commands = {0, 1, 1, 6};
    glyph.points = {{0, 0}, {0.1, 0.7}, {1, 1}, {0, 0}};
    glyph.bounds = Box2d(0, 0, 1, 1);
    glyph.flag = true;
    data.glyphs.push_back(glyph);
    data.glyphs.emplace_back();
    return data;
}

// With LORIMO_PREFAB_CORPUS set, the bytes become seeds of the prefab fuzz target.
void WriteSeed(MemoryStream& stream, const char* name) {
    const char* folder = std::getenv("LORIMO_PREFAB_CORPUS");
    if (!folder) return;
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    const int64_t at = stream.Tell();
    stream.Seek(0, SEEK_SET);
    stream.Read(bytes.data(), uint32_t(bytes.size()));
    stream.Seek(at, SEEK_SET);
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(PrefabStreamTest, DataReadsBackEqualExceptTheDocumentedLosses) {
    const PrefabData data = SampleData();
    MemoryStream stream(256, 256);
    ASSERT_TRUE(WritePrefabData(stream, data));
    WriteSeed(stream, "sample");
    stream.Seek(0, SEEK_SET);
    PrefabData back;
    ASSERT_TRUE(ReadPrefabData(stream, back));
    EXPECT_EQ(stream.Tell(), stream.GetSize());

    EXPECT_EQ(back.nodes, data.nodes);
    ASSERT_EQ(back.modelDescs.size(), 5u);
    EXPECT_EQ(back.modelDescs[0].GetTag(), -1);
    EXPECT_EQ(std::get<PrefabImageDesc>(back.modelDescs[1].value), (PrefabImageDesc{0, {1, 1}}))
        << "the nominal size is not stored";
    EXPECT_EQ(std::get<PrefabTextDesc>(back.modelDescs[2].value), std::get<PrefabTextDesc>(data.modelDescs[2].value));
    EXPECT_TRUE(std::get<PrefabTextDesc>(back.modelDescs[3].value).bounds.IsEmpty());
    const auto& shape = std::get<PrefabShapeDesc>(back.modelDescs[4].value);
    const auto& original = std::get<PrefabShapeDesc>(data.modelDescs[4].value);
    EXPECT_EQ(shape.bitmapImages, original.bitmapImages);
    EXPECT_EQ(shape.shape.fillStyles, original.shape.fillStyles);
    EXPECT_EQ(shape.shape.bounds, original.shape.bounds);
    ASSERT_EQ(shape.shape.paths.size(), 1u);
    EXPECT_EQ(shape.shape.paths[0].path.points, original.shape.paths[0].path.points);
    EXPECT_EQ(back.valueLists, data.valueLists);
    EXPECT_EQ(back.images, data.images);
    ASSERT_EQ(back.glyphs.size(), 2u);
    EXPECT_EQ(back.glyphs[0].commands, data.glyphs[0].commands);
    EXPECT_EQ(back.glyphs[0].bounds, data.glyphs[0].bounds);
    EXPECT_TRUE(back.glyphs[0].flag);
    EXPECT_EQ(back.glyphs[0].points[1], glm::dvec2(float(0.1), float(0.7))) << "points pass through floats";
    EXPECT_TRUE(back.glyphs[1].bounds.IsEmpty());
    EXPECT_TRUE(back.glyphs[1].commands.empty());

    // The node layout as stored: count, opacity, the six doubles, an identity colour transform
    // as one byte, the name, the four indices.
    MemoryStream one(256, 256);
    PrefabData single;
    single.AddEntityNode();
    single.nodes[0].name = "ab";
    ASSERT_TRUE(WritePrefabData(one, single));
    WriteSeed(one, "single-node");
    EXPECT_EQ(one.GetSize(), 4 + (4 + 48 + 1 + 6 + 16) + 4 * 4);
}

TEST(PrefabStreamTest, CutOrInflatedDataIsRefusedWithoutAllocatingForIt) {
    const PrefabData data = SampleData();
    MemoryStream stream(256, 256);
    ASSERT_TRUE(WritePrefabData(stream, data));
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    stream.Seek(0, SEEK_SET);
    stream.Read(bytes.data(), uint32_t(bytes.size()));
    // Every cut ends the read with false and nothing kept.
    for (size_t length = 0; length < bytes.size(); ++length) {
        MemoryStream cut(bytes.data(), int64_t(length));
        PrefabData back = data;
        EXPECT_FALSE(ReadPrefabData(cut, back)) << length;
        EXPECT_TRUE(back.nodes.empty() && back.modelDescs.empty() && back.glyphs.empty()) << length;
    }
    // A count far beyond the bytes.
    std::vector<uint8_t> huge = bytes;
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
    MemoryStream inflated(huge.data(), int64_t(huge.size()));
    PrefabData back;
    EXPECT_FALSE(ReadPrefabData(inflated, back));

}

TEST_F(PrefabTest, WithoutGlyphOutlinesTextsShowNothing) {
    PrefabData data;
    PrefabTextDesc text;
    text.glyphs = {{1, 2, 12, 0xFFFFFFFFu, 0}};
    text.bounds = Box2f(0, 0, 5, 5);
    data.AddModelDesc(text);
    const PrefabContent content = BuildPrefabContent(std::move(data), std::nullopt);
    ASSERT_EQ(content.models.size(), 1u);
    ASSERT_NE(content.models[0], nullptr);
    EXPECT_EQ(content.models[0]->GetType(), ModelType::Text);
    EXPECT_TRUE(content.models[0]->GetBounds().IsEmpty());
}

TEST_F(PrefabTest, BuildingContentMakesOneModelPerDescriptionAndRegistersTheGlyphs) {
    PrefabData data = SampleData();
    data.images[0].file = Path(PathLocation::NONE, "/nonexistent/prefab.png");

    const PrefabContent content = BuildPrefabContent(std::move(data), std::nullopt);
    ASSERT_EQ(content.nodes.size(), 2u);
    EXPECT_EQ(content.nodes[1].name, "étoile");
    ASSERT_EQ(content.models.size(), 5u);
    ASSERT_NE(content.models[4], nullptr);
    EXPECT_EQ(content.models[4]->GetType(), ModelType::Shape);
    EXPECT_EQ(content.models[4]->GetBounds(), Box2f(0, 0, 10, 10));
    // Image descriptions show the image of their index at their nominal size; an index beyond
    // the images shows nothing.
    ASSERT_NE(content.models[1], nullptr);
    EXPECT_EQ(content.models[1]->GetType(), ModelType::Image);
    auto* image = static_cast<ImageModel*>(content.models[1].get());
    EXPECT_EQ(image->GetImageResource(), content.images[0].get());
    EXPECT_EQ(image->GetBounds(), Box2f(0, 0, 640, 480));
    // Texts place their glyphs with the glyph-map font; an empty description is no model.
    EXPECT_EQ(content.models[0], nullptr);
    ASSERT_NE(content.models[2], nullptr);
    EXPECT_EQ(content.models[2]->GetType(), ModelType::Text);
    EXPECT_EQ(content.models[2]->GetBounds(), Box2f(0, -10, 20, 3));
    // One bitmap fill found its mip image and shows it through an image model of its own.
    ASSERT_EQ(content.bitmapModels.size(), 1u);
    EXPECT_EQ(static_cast<ImageModel*>(content.bitmapModels[0].get())->GetImageResource(), content.images[0].get());
    ASSERT_EQ(content.images.size(), 3u);
    EXPECT_NE(content.GetMipImage(0), nullptr);
    EXPECT_EQ(content.images[1], nullptr) << "an empty record makes no image";
    EXPECT_EQ(content.GetMipImage(1), nullptr);
    EXPECT_EQ(content.GetMipImage(3), nullptr);
    EXPECT_EQ(content.GetMipImage(-1), nullptr);
    // The glyph outlines became one glyph-map font: the next one is the second.
    EXPECT_EQ(fonts.AddUserGlyphMap(GlyphMap{}), FontId::MakeUserGlyphMap(2));
}

}  // namespace
}  // namespace lorimo::render
