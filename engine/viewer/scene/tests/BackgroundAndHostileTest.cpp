#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/document/writer/testing/ModelFiller.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/tests/EntityTestSupport.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

tl::UniquePtr<tl::BackgroundLayer> ImageLayer(double depth) {
    auto layer = std::make_unique<tl::BackgroundImage>();
    layer->setDepth(depth);
    layer->setWidth(10);
    layer->setHeight(4);
    return layer;
}

TEST(SceneBackgroundTest, LayersSortedByDepthUnknownDropped) {
    tl::StyleIndex styles;
    tl::Background background;
    EXPECT_TRUE(CreateBackground(background, styles, {})->layers.empty());

    auto& layers = background.mutableLayers();
    layers.push_back(ImageLayer(5));
    layers.push_back(tl::BackgroundLayer::createForName("futureLayer"));
    auto swf = std::make_unique<tl::BackgroundSwfGraphics>();
    swf->setDepth(2);
    swf->setWidth(8);
    swf->setHeight(6);
    swf->setOfflineAssetId("swf-asset");
    layers.push_back(std::move(swf));
    background.setLayerType(tl::BackgroundLayerType("fade-between-transparent-layers"));

    const auto scene = CreateBackground(background, styles, ConversionFlags{{true, true, true, true}});
    EXPECT_EQ(scene->opacity, 1.0f);
    EXPECT_EQ(scene->blendMode, SceneBackground::kFadeBetweenTransparentLayers);
    ASSERT_EQ(scene->layers.size(), 2u);
    EXPECT_EQ(scene->layers[0]->GetDepth(), 2);
    EXPECT_EQ(scene->layers[0]->GetKind(), BackgroundLayer::kSwfGraphics);
    EXPECT_EQ(scene->layers[0]->offlineAssetId, "swf-asset");
    EXPECT_TRUE(static_cast<BackgroundSwfGraphics&>(*scene->layers[0]).GetSwfFlag3());
    EXPECT_EQ(scene->layers[0]->GetLocalBounds(), Box2f(-4, -3, 4, 3));
    EXPECT_EQ(scene->layers[1]->GetKind(), BackgroundLayer::kImage);
    EXPECT_EQ(scene->layers[1]->GetLocalBounds(), Box2f(-5, -2, 5, 2));
    EXPECT_EQ(scene->layers[1]->GetTint(), Color());

    // A NaN depth cannot be ordered: that layer goes last instead of upsetting the sort.
    tl::Background unordered;
    for (double depth : {std::numeric_limits<double>::quiet_NaN(), 3.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 2.0})
        unordered.mutableLayers().push_back(ImageLayer(depth));
    const auto sorted = CreateBackground(unordered, styles, {});
    ASSERT_EQ(sorted->layers.size(), 5u);
    EXPECT_EQ(sorted->layers[0]->GetDepth(), 1.0);
    EXPECT_EQ(sorted->layers[1]->GetDepth(), 2.0);
    EXPECT_EQ(sorted->layers[2]->GetDepth(), 3.0);
    EXPECT_TRUE(std::isnan(sorted->layers[3]->GetDepth()) && std::isnan(sorted->layers[4]->GetDepth()));

    for (const auto& [type, mode] : std::vector<std::pair<const char*, int32_t>>{
             {"all-layers-full-alpha", 3}, {"opaque", 1}, {"stacked", 0}}) {
        background.setLayerType(tl::BackgroundLayerType(type));
        EXPECT_EQ(CreateBackground(background, styles, {})->blendMode, mode) << type;
    }
}

// Random documents with every kind of hostile value (NaN, infinities, huge numbers, unknown
// constructors and enumeration texts, missing required sums): building and reading every scene
// object and the background never crashes.
TEST(HostileDocumentTest, RandomDocumentsBuildAndAnswer) {
    SetLogEnabled(false);
    for (uint32_t seed = 0; seed < 60; ++seed) {
        tl::testing::ModelFiller filler(seed);
        tl::Lorimo root;
        filler.fill(root);
        tl::StyleIndex styles(root.documentStyle());
        const ConversionFlags flags = ConversionFlags::ForDocument(root);
        Scene scene;
        for (const tl::FontClass& fontClass : root.documentStyle().fontClasses())
            scene.AddFontClass(fontClass.name(), FontFaceOfClass(fontClass));
        std::vector<std::unique_ptr<ZObject>> objects;
        for (const auto& document : root.zObjects()) {
            if (!document) continue;
            if (auto object = testing::MakeSceneObject(&scene, *document, styles, flags)) objects.push_back(std::move(object));
        }
        // Link every object under the first one and back again, making a cycle on purpose.
        if (objects.size() >= 2) {
            std::vector<ZObject*> children;
            for (size_t i = 1; i < objects.size(); ++i) {
                children.push_back(objects[i].get());
                objects[i]->SetParent(objects[0].get());
            }
            objects[0]->SetChildren(children);
            objects[1]->AddChild(objects[0].get());
            objects[0]->SetParent(objects[1].get());
        }
        for (const auto& object : objects) {
            if (auto* topic = dynamic_cast<ZTopicContainer*>(object.get())) {
                topic->GetTopic().SetSubtopics({&topic->GetTopic()});
                topic->SetBoundsMode(TopicBoundsRotated{0.5});
                (void)topic->GetLocalBounds();
                topic->SetBoundsMode(TopicBoundsUnion{});
            }
            (void)object->GetLocalBounds();
            (void)object->GetWorldBounds();
            (void)CollectDescendants(object.get());
            (void)GetEnclosingTopic(object.get());
            object->MarkChanged();
        }
        (void)CreateBackground(root.background(), styles, flags);
        if (root.overview().overviewBounds()) (void)FromLdomType(root.overview().overviewBounds().get());
    }
    SetLogEnabled(true);
}

}  // namespace
}  // namespace lorimo::viewer
