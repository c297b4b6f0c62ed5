#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/views/BackgroundViews.h"
#include "engine/viewer/scene/views/ViewerServices.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using testing::RecordingObserver;

TEST(BackgroundFadeTest, OpacityByZoom) {
    const std::vector<std::pair<double, double>> layers{{0, 1}, {1, 2}, {2, 4}};
    const BackgroundFadeTable fade(SceneBackground::kFadeBetweenTransparentLayers, layers);
    struct Case {
        size_t index;
        double zoom, opacity;
    };
    for (const Case& c : {Case{0, 0.5, 1}, Case{0, 1, 1}, Case{0, 1.5, std::log2(1 / 1.5) + 1}, Case{0, 2, 0},
                          Case{0, 2.5, 0}, Case{1, 3, std::log2(2.0 / 3) + 1}, Case{2, 100, 1}, Case{3, 1, 0}})
        EXPECT_NEAR(fade.GetOpacity(c.index, c.zoom), c.opacity, 1e-12) << c.index << " at " << c.zoom;
    const BackgroundFadeTable opaque(SceneBackground::kOpaque, layers);
    EXPECT_EQ(opaque.GetOpacity(1, 0.5), 0) << "below the previous layer's fade scale";
    EXPECT_EQ(opaque.GetOpacity(2, 100), 1);
    EXPECT_EQ(opaque.GetOpacity(0, 0.1), 1);
    const BackgroundFadeTable full(SceneBackground::kAllLayersFullAlpha, layers);
    EXPECT_EQ(full.GetOpacity(0, 100), 1);

    EXPECT_DOUBLE_EQ(CameraZoom(Camera{0, 0, 0, 768, 1024}), 1);
    EXPECT_DOUBLE_EQ(CameraZoom(Camera{0, 0, 0, 1920, 384}), 2);
    EXPECT_DOUBLE_EQ(ParallaxFactor(0, 3), 1);
    EXPECT_DOUBLE_EQ(ParallaxFactor(1, 1), 0.5);
}

// Image and SWF views that only keep an entity and remember what they were told.
struct FakeLog {
    std::vector<std::string> made;
    int loads = 0;
    std::vector<int32_t> priorities;
};

class FakeImageView final : public ImageView {
public:
    FakeImageView(render::Scene& scene, FakeLog& log) : scene_(scene), log_(log), entity_(scene.CreateEntityGroup()) {}
    ~FakeImageView() override { scene_.DestroyEntity(entity_); }
    render::Entity* GetRenderEntity() const override { return entity_; }
    void SetCompletionCallback(std::function<void(bool)> cb) override { callback = std::move(cb); }
    void Load(AssetManager&) override { ++log_.loads; }
    void SetTransform(const SimilarityTransform& t) override { transforms.push_back(t); }
    Box2f GetBounds() const override { return Box2f(-1, -1, 1, 1); }
    bool IsImageReady() const override { return false; }
    std::function<void(bool)> callback;
    std::vector<SimilarityTransform> transforms;

private:
    render::Scene& scene_;
    FakeLog& log_;
    render::Entity* entity_;
};

class FakeSwfView final : public SwfView {
public:
    FakeSwfView(render::Scene& scene, FakeLog& log) : scene_(scene), log_(log), entity_(scene.CreateEntityGroup()) {}
    ~FakeSwfView() override { scene_.DestroyEntity(entity_); }
    render::Entity* GetRenderEntity() const override { return entity_; }
    void SetCompletionCallback(std::function<void(bool)> cb) override { callback = std::move(cb); }
    void LoadAsset(AssetManager&, int32_t priority) override {
        ++log_.loads;
        loadPriority = priority;
    }
    void SetLoadPriority(int32_t p) override { log_.priorities.push_back(p); }
    int32_t GetState() const override { return state; }
    void SetTransform(const SimilarityTransform& t) override { transforms.push_back(t); }
    Box2f GetBounds() const override { return Box2f(-2, -2, 2, 2); }
    std::function<void(bool)> callback;
    std::vector<SimilarityTransform> transforms;
    int32_t loadPriority = 0;
    int32_t state = 0;

private:
    render::Scene& scene_;
    FakeLog& log_;
    render::Entity* entity_;
};

class FakeFactory final : public MediaViewFactory {
public:
    std::unique_ptr<ImageView> CreateImageView(render::Scene& scene, const ImageComponent&,
                                               const MediaAssetComponent& asset, double, float) override {
        log.made.push_back("image " + asset.offlineAssetId);
        auto view = std::make_unique<FakeImageView>(scene, log);
        images.push_back(view.get());
        return view;
    }
    std::unique_ptr<SwfView> CreateSwfView(render::Scene& scene, const SwfGraphicsComponent&,
                                           const MediaAssetComponent& asset,
                                           const std::optional<std::pair<double, double>>&, bool, bool) override {
        log.made.push_back("swf " + asset.offlineAssetId);
        auto view = std::make_unique<FakeSwfView>(scene, log);
        swfs.push_back(view.get());
        return view;
    }
    FakeLog log;
    std::vector<FakeImageView*> images;
    std::vector<FakeSwfView*> swfs;
};

class BackgroundViewsTest : public ::testing::Test {
protected:
    ~BackgroundViewsTest() override { models.ReleaseAll(); }

    void AddImage(const char* id, double depth, double fadeScale = 1) {
        auto layer = std::make_unique<tl::BackgroundImage>();
        layer->setDepth(depth);
        layer->setFadeScale(fadeScale);
        layer->setWidth(10);
        layer->setHeight(4);
        layer->setOfflineAssetId(id);
        document.mutableLayers().push_back(std::move(layer));
    }
    void AddSwf(const char* id, double depth) {
        auto layer = std::make_unique<tl::BackgroundSwfGraphics>();
        layer->setDepth(depth);
        layer->setWidth(8);
        layer->setHeight(6);
        layer->setOfflineAssetId(id);
        document.mutableLayers().push_back(std::move(layer));
    }
    std::unique_ptr<BackgroundLayerSet> Make(const char* type) {
        document.setLayerType(tl::BackgroundLayerType(type));
        background = CreateBackground(document, styles, {});
        return std::make_unique<BackgroundLayerSet>(system, models, *background, assets, factory, &observer);
    }

    render::RenderSystem system;
    render::ModelManager models;
    tl::StyleIndex styles;
    tl::Background document;
    std::unique_ptr<SceneBackground> background;
    AssetManager assets;  // only handed through to the fake views
    FakeFactory factory;
    RecordingObserver observer;
};

TEST_F(BackgroundViewsTest, ViewsFollowTheLayerOrderAndLoadOnce) {
    AddImage("a", 1);
    AddImage("b", 2);
    AddSwf("c", 3);
    auto set = Make("fade-between-transparent-layers");
    EXPECT_EQ(set->GetScene().GetName(), "Lorimo background");
    EXPECT_EQ(factory.log.made, (std::vector<std::string>{"swf c", "image b", "image a"})) << "built last first";
    ASSERT_EQ(set->GetViews().size(), 3u);
    EXPECT_TRUE(set->GetViews()[0]->IsProgressive());
    EXPECT_TRUE(set->GetViews()[1]->IsProgressive());
    EXPECT_FALSE(set->GetViews()[2]->IsProgressive());
    EXPECT_EQ(set->GetViews()[2]->GetBounds(), Box2f(-2, -2, 2, 2));
    EXPECT_EQ(factory.log.loads, 3);
    EXPECT_EQ(factory.swfs[0]->loadPriority, -1);
    ASSERT_EQ(observer.events.size(), 3u);
    EXPECT_EQ(observer.events[0].view, set->GetViews()[0].get()) << "loaded in layer order";
    EXPECT_EQ(set->GetMaskEntity(), nullptr);

    factory.images[1]->callback(false);
    EXPECT_TRUE(set->GetViews()[0]->IsLoaded()) << "a failed image still counts as loaded";
    EXPECT_FALSE(set->GetViews()[1]->IsLoaded());
}

TEST_F(BackgroundViewsTest, OpaqueLayersAreMaskedByTheFirst) {
    AddImage("one", 1);
    AddImage("two", 2);
    AddImage("three", 3);
    auto set = Make("opaque");
    const auto& views = set->GetViews();
    render::EntityGroup* group = set->GetGroupEntity();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetChildren(),
              (std::vector<render::Entity*>{views[2]->GetRenderEntity(), views[1]->GetRenderEntity()}));
    ASSERT_NE(set->GetMaskEntity(), nullptr);
    EXPECT_EQ(group->GetMask(), set->GetMaskEntity());
    EXPECT_EQ(set->GetMaskEntity()->GetLocalBounds(), Box2f(-5, -2, 5, 2)) << "over the first layer's bounds";
    const std::vector<render::Entity*> root = set->GetScene().GetRoot()->GetChildren();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), views[0]->GetRenderEntity()) << "the first layer is drawn after the group";
}

TEST_F(BackgroundViewsTest, ParallaxFadeAndPriority) {
    AddImage("still", 0, 0.5);
    AddSwf("far", 1);
    auto set = Make("fade-between-transparent-layers");
    // A 768 x 1024 camera has zoom 1.
    set->PlaceLayers(Camera{100, 40, 0, 768, 1024});
    const SimilarityTransform still = factory.images[0]->transforms.back();
    EXPECT_DOUBLE_EQ(still.scale, 1);
    EXPECT_DOUBLE_EQ(still.position.x, 0) << "depth 0 stays on the canvas";
    const SimilarityTransform far = factory.swfs[0]->transforms.back();
    EXPECT_DOUBLE_EQ(far.scale, 0.5);
    EXPECT_DOUBLE_EQ(far.position.x, 50);
    EXPECT_DOUBLE_EQ(far.position.y, 20);
    EXPECT_FLOAT_EQ(set->GetViews()[0]->GetRenderEntity()->GetOpacity(), 0.0f) << "zoom 1 is past twice 0.5";
    EXPECT_FLOAT_EQ(set->GetViews()[1]->GetRenderEntity()->GetOpacity(), 1.0f);

    set->SetLoadPriority(9);
    EXPECT_EQ(factory.log.priorities, std::vector<int32_t>{9});
    set->GetViews()[1]->GetRenderEntity()->SetOpacity(0.0f);
    set->SetLoadPriority(4);
    EXPECT_EQ(factory.log.priorities, std::vector<int32_t>{9}) << "a transparent layer keeps its priority";

    background->opacity = 0.25f;
    set->SetTime(2.0);
    EXPECT_FLOAT_EQ(set->GetScene().GetRoot()->GetOpacity(), 0.25f);
}

TEST_F(BackgroundViewsTest, FailedSwfLoadReportsLoadedWithoutPlacingAgain) {
    AddSwf("s", 1);
    auto set = Make("all-layers-full-alpha");
    FakeSwfView& swf = *factory.swfs[0];
    const size_t placed = swf.transforms.size();
    swf.callback(false);
    EXPECT_TRUE(set->GetViews()[0]->IsLoaded());
    EXPECT_EQ(swf.transforms.size(), placed);
    set->GetViews()[0]->LoadAssets();
    EXPECT_FALSE(set->GetViews()[0]->IsLoaded());
    swf.callback(true);
    EXPECT_EQ(swf.transforms.size(), placed + 1) << "a loaded SWF is put where the layer is";
    EXPECT_FALSE(set->GetViews()[0]->IsReadyToShow());
    swf.state = SwfView::kLoaded;
    EXPECT_TRUE(set->GetViews()[0]->IsReadyToShow());
}

TEST_F(BackgroundViewsTest, ColourOnlyWithoutLayers) {
    auto set = Make("opaque");
    EXPECT_TRUE(set->GetViews().empty());
    background->fill.fillKind = HasFillComponent::kSolid;
    background->fill.color = Color24{255, 0, 0};
    background->fill.alpha = 1;
    background->opacity = 0.5f;
    testing::RecordingContext context;
    set->DrawColor(context, RectI(1, 2, 30, 40));
    ASSERT_EQ(context.draws.size(), 1u);
    EXPECT_EQ(context.draws[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(context.draws[0].w, 30);
    set->PlaceLayers(Camera{0, 0, 0, 10, 10});
}

}  // namespace
}  // namespace lorimo::viewer
