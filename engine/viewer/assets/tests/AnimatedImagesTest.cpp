// Animated images over the real media asset manager, which asks a media-asset service on
// 127.0.0.1, and the real viewer asset manager, which downloads the level files from a file server
// there too; the animated-image view on top of them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/mam/MasClient.h"
#include "engine/mam/MediaAssetManager.h"
#include "engine/mam/tests/MamTestSupport.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/VIGImage.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/assets/VIGImageManager.h"
#include "engine/viewer/assets/tests/AssetTestSupport.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/views/AnimView.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using lorimo::test::LogCapture;

class AnimatedImagesTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        media = mam::CreateMediaAssetManager(std::make_unique<mam::MasClient>(service.Base()));
        ASSERT_EQ(media->Init(Path(PathLocation::NONE, dir / "mediaAssets")), mam::kNoError);
        assets.Init(media.get(), true,
                    std::make_unique<AssetPathGenerator>(Path(PathLocation::NONE, dir / "a"), Path(PathLocation::NONE, dir / "s")),
                    AssetUrlRewriteOptions(), false, 0);
        vigs.Init(&assets);
    }
    void TearDown() override {
        vigs.Clear();
        assets.Clear();
        media->Shutdown();
        media.reset();
        images.ReleaseAll();
        service.Hold(false);
        EngineFixture::TearDown();
    }
    // The service's answer: the asset ready as a VIG image of that size with these level files.
    void AnswerReady(const std::string& maid, int width, int height, const std::vector<std::string>& files) {
        std::string urls;
        for (const std::string& f : files) urls += (urls.empty() ? "\"" : ",\"") + this->files.Url(f) + "\"";
        service.Answer(R"({"firstIndex":0,"count":1,"totalCount":1,"items":[{"mediaAssetId":")" + maid +
                       R"(","vig":{"status":{"state":"ready","percentage":100},"result":{"urls":[)" + urls +
                       R"(],"dimensions":{"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
                       "}}}}]}");
    }
    // The window's frame: the asset manager's pump, then the main thread's share.
    bool FramesUntil(const std::function<bool()>& done) {
        double now = 0;
        return PumpUntil([&] {
            assets.PerformNetworkTasks(now += 0.01);
            return done();
        });
    }

    mam::test::MasTestServer service;
    lorimo::test::TempDir dir;
    std::unique_ptr<mam::IMediaAssetManager> media;
    AssetManager assets;
    render::ImageResourceManager images;
    VIGImageManager vigs{images};
};

TEST_F(AnimatedImagesTest, TheImageGetsItsSizeAndEveryLevelFileEvenAFailedOne) {
    AnswerReady("m1", 8, 6, {"0.vig", "1.vig"});
    files.Script("1.vig", {404});
    std::vector<mam::AssetStatus> statuses;
    render::VIGImage* got = nullptr;
    EXPECT_EQ(vigs.CreateVIGImage("m1", "anim-m1", [&](render::VIGImage* image, mam::AssetStatus status) {
        got = image;
        statuses.push_back(status);
    }), 1);
    // Asked in the same frame; the service's answer does not hold it.
    std::vector<mam::AssetStatus> other;
    EXPECT_EQ(vigs.CreateVIGImage("m2", "anim-m2", [&](render::VIGImage*, mam::AssetStatus s) { other.push_back(s); }), 2);
    EXPECT_TRUE(statuses.empty());
    ASSERT_TRUE(FramesUntil([&] { return got && got->HasAllLevelFiles(); }));
    EXPECT_EQ(statuses, std::vector<mam::AssetStatus>{mam::ready});
    EXPECT_EQ(got->GetSize(), (TSize<int>{8, 6}));
    EXPECT_EQ(files.Count("0.vig"), 1u);
    EXPECT_EQ(files.Count("1.vig"), 1u);
    EXPECT_EQ(assets.GetAssetInfoQueryCount(), 2);

    ASSERT_EQ(other.size(), 1u);
    EXPECT_GT(other[0], mam::processing);
    EXPECT_EQ(images.GetResourceCount(), 1u);
    vigs.ReleaseVIGImage(1);
    EXPECT_EQ(images.GetResourceCount(), 0u) << "the released request's image went with it";
    vigs.ReleaseVIGImage(1);  // unknown now: nothing
}

TEST_F(AnimatedImagesTest, ReleasedBeforeTheAnswerOrAnsweredWithAnError) {
    LogCapture log;
    service.Hold(true);
    AnswerReady("m1", 8, 6, {"0.vig"});
    int calls = 0;
    const int32_t id = vigs.CreateVIGImage("m1", "anim", [&](render::VIGImage*, mam::AssetStatus) { ++calls; });
    assets.PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return service.Bodies().size() == 1; }));
    vigs.ReleaseVIGImage(id);
    service.Hold(false);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("request was cancelled before server response."); }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(files.Count("0.vig"), 0u);

    service.Answer("{}", 500);
    std::vector<mam::AssetStatus> statuses;
    vigs.CreateVIGImage("m9", "anim", [&](render::VIGImage* image, mam::AssetStatus status) {
        EXPECT_EQ(image, nullptr);
        statuses.push_back(status);
    });
    ASSERT_TRUE(FramesUntil([&] { return !statuses.empty(); }));
    EXPECT_EQ(statuses, std::vector<mam::AssetStatus>{mam::errorNetworkCommunicationFailure});
    EXPECT_EQ(log.Count("ERROR AssetInfo query has failed: m9"), 1u);
}

// The viewer asset manager asks again about an asset still being processed, at most once per
// poll interval, and hands on only the final answer.
TEST_F(AnimatedImagesTest, AProcessingAssetIsPolledUntilItsAnswerIsFinal) {
    service.Answer(R"({"firstIndex":0,"count":1,"totalCount":1,"items":[{"mediaAssetId":"m1","vig":{"status":)"
                   R"({"state":"inprogress","percentage":30}}}]})");
    std::vector<mam::AssetStatus> answers;
    assets.RequestAssetFileUrls("m1", [&](mam::AssetInfoRequestResult& r) { answers.push_back(r.status); });
    EXPECT_EQ(assets.GetAssetInfoQueryCount(), 1);
    assets.PerformNetworkTasks(0.0);
    // Once the "processing" answer is in, the first poll goes out at once.
    ASSERT_TRUE(PumpUntil([&] {
        assets.PerformNetworkTasks(0.5);
        return service.Bodies().size() == 2;
    }));
    // Within the interval nobody asks again, whatever comes back meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        assets.PerformNetworkTasks(1.4);
        Turn();
    }
    EXPECT_EQ(service.Bodies().size(), 2u);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(assets.GetAssetInfoAnswerCount(), 0);

    AnswerReady("m1", 8, 6, {"0.vig"});
    ASSERT_TRUE(PumpUntil([&] {
        assets.PerformNetworkTasks(1.6);
        return !answers.empty();
    }));
    EXPECT_EQ(answers, std::vector<mam::AssetStatus>{mam::ready});
    EXPECT_EQ(service.Bodies().size(), 3u);
    EXPECT_EQ(assets.GetAssetInfoAnswerCount(), 1);
    EXPECT_EQ(assets.GetAssetInfoQueryCount(), 1);
}

// The animated-image view on the real managers.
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

class AnimViewTest : public AnimatedImagesTest {
protected:
    void SetUp() override {
        AnimatedImagesTest::SetUp();
        document.setMediaAssetId("anim-7");
        document.setId("obj-3");
        object = std::make_unique<ZAnimatedImage>(nullptr, document, document.style(styles));
        object->SetTransform(SimilarityTransform({10, 20}, 300, 0));
    }
    void TearDown() override {
        object.reset();
        AnimatedImagesTest::TearDown();
        render.models.ReleaseAll();
    }
    ImageModelMaker Maker() {
        return [this](render::ImageResource&) {
            made = render.models.Create<HeldImageModel>();
            return render.models.MakeHandle(made->GetRenderModel());
        };
    }

    testing::RenderFixture render;
    tl::StyleIndex styles;
    tl::ZAnimatedImage document;
    std::unique_ptr<ZAnimatedImage> object;
    testing::RecordingObserver observer;
    HeldImageModel* made = nullptr;
    ViewLoadContext context;
};

TEST_F(AnimViewTest, ImageArrivesAtUnitSizeThenLoads) {
    AnswerReady("anim-7", 200, 100, {"a.vig"});
    AnimView view(render.scene, *object, vigs, Maker(), &observer);
    EXPECT_EQ(view.GetBounds(), Box2f(0, 0, 0, 0)) << "nothing until the image arrives";
    EXPECT_EQ(view.GetRenderEntity()->GetTransform(), render::Affine2D{}) << "the group waits at identity";
    view.Load(context);
    ASSERT_EQ(observer.events.size(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return view.GetImageEntity() != nullptr; }));
    EXPECT_NE(service.Bodies().at(0).find("anim-7"), std::string::npos);
    EXPECT_FLOAT_EQ(view.GetScale(), 0.005f);
    EXPECT_EQ(view.GetOffset(), glm::vec2(-100, -50));
    EXPECT_EQ(view.GetBounds(), Box2f(-0.5f, -0.25f, 0.5f, 0.25f));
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
    AnswerReady("anim-7", 64, 64, {"s.vig"});
    {
        AnimView view(render.scene, *object, vigs, Maker(), &observer);
        view.Load(context);
        ASSERT_TRUE(FramesUntil([&] { return view.GetImageEntity() != nullptr; }));
        EXPECT_EQ(view.GetBounds(), Box2f(-0.5f, -0.5f, 0.5f, 0.5f));
        EXPECT_EQ(images.GetResourceCount(), 1u);
    }
    EXPECT_EQ(images.GetResourceCount(), 0u) << "a view going away releases its request and image";

    LogCapture log;
    service.Answer("{}", 404);
    document.setMediaAssetId("anim-8");
    ZAnimatedImage missing(nullptr, document, document.style(styles));
    AnimView failed(render.scene, missing, vigs, Maker(), &observer);
    failed.Load(context);
    ASSERT_TRUE(FramesUntil([&] { return failed.IsLoaded(); }));
    EXPECT_EQ(log.Count("ERROR AnimView::Load: failed to create model."), 1u);
    EXPECT_EQ(failed.GetImageEntity(), nullptr);
    EXPECT_EQ(failed.GetBounds(), Box2f(0, 0, 0, 0));
}

TEST_F(AnimViewTest, DestroyedWhileTheModelLoads) {
    AnswerReady("anim-7", 10, 20, {"l.vig"});
    {
        AnimView view(render.scene, *object, vigs, Maker(), &observer);
        view.Load(context);
        ASSERT_TRUE(FramesUntil([&] { return view.GetImageEntity() != nullptr; }));
    }
    // The model went with the view; nothing was left to call back.
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(observer.events.size(), 1u);
}

}  // namespace
}  // namespace lorimo::viewer
