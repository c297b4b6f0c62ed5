#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/VIGImage.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/views/AnimView.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using lorimo::test::LogCapture;
using testing::RecordingObserver;

// An image model whose loading the test finishes.
class HeldImageModel final : public render::RenderModelImpl {
public:
    HeldImageModel() : RenderModelImpl(render::ModelType::Image) {}
    Box2f GetBounds() const override { return Box2f(0, 0, 1, 1); }
    bool IsReady() const override { return false; }
    bool HasFailed() const override { return false; }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}
    void Finish() { NotifyReady(true); }
};

class FakeVIGManager final : public VIGImageManager {
public:
    int32_t RequestImage(const std::string& assetId, const std::string& objectId, Callback cb) override {
        requests.push_back(assetId + " " + objectId);
        callback = std::move(cb);
        return 41;
    }
    void CancelRequest(int32_t id) override { cancelled.push_back(id); }
    std::vector<std::string> requests;
    Callback callback;
    std::vector<int32_t> cancelled;
};

class AnimViewTest : public ::testing::Test {
protected:
    AnimViewTest() {
        document.setMediaAssetId("anim-7");
        document.setId("obj-3");
        object = std::make_unique<ZAnimatedImage>(nullptr, document, document.style(styles));
        object->SetTransform(SimilarityTransform({10, 20}, 300, 0));
    }
    ~AnimViewTest() override {
        object.reset();
        images.ReleaseAll();
        render.models.ReleaseAll();
    }
    ImageModelMaker Maker() {
        return [this](render::ImageResource&) {
            made = render.models.Create<HeldImageModel>();
            return render.models.MakeHandle(made->GetRenderModel());
        };
    }

    testing::RenderFixture render;
    render::ImageResourceManager images;
    tl::StyleIndex styles;
    tl::ZAnimatedImage document;
    std::unique_ptr<ZAnimatedImage> object;
    FakeVIGManager vigs;
    RecordingObserver observer;
    HeldImageModel* made = nullptr;
    ViewLoadContext context;
};

TEST_F(AnimViewTest, ImageArrivesAtUnitSizeThenLoads) {
    AnimView view(render.scene, *object, vigs, Maker(), &observer);
    EXPECT_EQ(view.GetBounds(), Box2f(0, 0, 0, 0)) << "nothing until the image arrives";
    EXPECT_EQ(view.GetRenderEntity()->GetTransform(), render::Affine2D{}) << "the group waits at identity";
    view.Load(context);
    EXPECT_EQ(vigs.requests, std::vector<std::string>{"anim-7 obj-3"});
    ASSERT_EQ(observer.events.size(), 1u);

    render::VIGImage* image = images.CreateVIGImage("anim", 200, 100, 1);
    vigs.callback(image, mam::kProcessing);
    EXPECT_FLOAT_EQ(view.GetScale(), 0.005f);
    EXPECT_EQ(view.GetOffset(), glm::vec2(-100, -50));
    EXPECT_EQ(view.GetBounds(), Box2f(-0.5f, -0.25f, 0.5f, 0.25f));
    ASSERT_NE(view.GetImageEntity(), nullptr);
    EXPECT_EQ(view.GetImageEntity()->GetParent(), view.GetRenderEntity());
    // Scale 300 * 0.005, translated by the offsets in the scaled frame: 10 - 150, 20 - 75.
    const render::Affine2D m = view.GetRenderEntity()->GetTransform();
    EXPECT_NEAR(m.a, 1.5, 1e-6);
    EXPECT_NEAR(m.tx, -140, 1e-4);
    EXPECT_NEAR(m.ty, -55, 1e-4);
    EXPECT_FALSE(view.IsLoaded()) << "shown, but its model still loads";

    made->Finish();
    EXPECT_TRUE(view.IsLoaded());
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_FALSE(observer.events[1].started);
}

TEST_F(AnimViewTest, SquareImageAndMissingAsset) {
    {
        AnimView view(render.scene, *object, vigs, Maker(), &observer);
        view.Load(context);
        vigs.callback(images.CreateVIGImage("square", 64, 64, 1), mam::kReady);
        EXPECT_EQ(view.GetBounds(), Box2f(-0.5f, -0.5f, 0.5f, 0.5f));
    }
    EXPECT_EQ(vigs.cancelled, std::vector<int32_t>{41}) << "a view going away cancels its request";

    LogCapture log;
    AnimView failed(render.scene, *object, vigs, Maker(), &observer);
    failed.Load(context);
    vigs.callback(nullptr, mam::kErrorAssetNotFound);
    EXPECT_EQ(log.Count("ERROR AnimView::Load: failed to create model."), 1u);
    EXPECT_TRUE(failed.IsLoaded());
    EXPECT_EQ(failed.GetImageEntity(), nullptr);
    EXPECT_EQ(failed.GetBounds(), Box2f(0, 0, 0, 0));
}

TEST_F(AnimViewTest, DestroyedWhileTheModelLoads) {
    {
        AnimView view(render.scene, *object, vigs, Maker(), &observer);
        view.Load(context);
        vigs.callback(images.CreateVIGImage("late", 10, 20, 1), mam::kReady);
    }
    // The model went with the view; nothing was left to call back.
    EXPECT_EQ(observer.events.size(), 1u);
}

}  // namespace
}  // namespace lorimo::viewer
