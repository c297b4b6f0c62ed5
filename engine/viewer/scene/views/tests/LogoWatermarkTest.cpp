#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/images/ImageResourceManager.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/InputEvent.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/ViewerResources.h"
#include "engine/viewer/scene/views/LogoWatermark.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::viewer {
namespace {

using lorimo::test::LogCapture;

TEST(LogoWatermarkTest, FitTable) {
    struct Case {
        float w, h;
        bool half;
        float dw, dh;
    };
    for (const Case& c : {Case{1000, 200, false, 250, 50}, Case{300, 300, false, 100, 100},
                          Case{400, 160, false, 400, 160}, Case{401, 50, false, 250, 31.172069f},
                          Case{400, 160, true, 200, 80}, Case{1000, 200, true, 125, 25}, Case{20, 10, false, 20, 10},
                          Case{200, 161, false, 124.22360f, 100}}) {
        const auto [dw, dh] = LogoDrawSize(c.w, c.h, c.half);
        EXPECT_NEAR(dw, c.dw, 1e-3) << c.w << " x " << c.h << (c.half ? " half" : "");
        EXPECT_NEAR(dh, c.dh, 1e-3) << c.w << " x " << c.h << (c.half ? " half" : "");
    }
    EXPECT_EQ(LogoOrigin(RectI(0, 0, 1920, 1080), 80), std::make_pair(10.0f, 987.0f));
    EXPECT_EQ(LogoOrigin(RectI(5, 7, 100, 100), 0), std::make_pair(15.0f, 94.0f));
}

class Host final : public ISceneViewHost {
public:
    void RequestRedraw() override { ++redraws; }
    int redraws = 0;
};

// The real asset manager with downloads off: a logo whose file is on disk is ready, any other fails.
class LogoAssets {
public:
    LogoAssets() {
        SetEngineScheduler(&scheduler);
        manager.Init(nullptr, false,
                     std::make_unique<AssetPathGenerator>(Path(PathLocation::NONE, dir / "a"), Path(PathLocation::NONE, dir / "s")),
                     AssetUrlRewriteOptions(), false, 0);
    }
    ~LogoAssets() {
        manager.Clear();
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }
    static MediaAssetComponent Logo(const std::string& id) {
        MediaAssetComponent logo;
        logo.onlineAssetId = id;
        logo.onlineAssetUrl = "https://h/" + id + ".png";
        return logo;
    }
    std::string FileOf(const std::string& id) { return dir / ("a/images/" + GetMediaAssetFileName(Logo(id))); }
    void Put(const std::string& id) {
        std::filesystem::create_directories(dir / "a/images");
        std::ofstream(FileOf(id)) << "png";
    }
    void Turn() { scheduler.RunPendingOperations(); }

    lorimo::test::TempDir dir;
    EngineScheduler scheduler;
    AssetManager manager;
};

TEST(LogoWatermarkTest, DocumentLogoWaitsForItsAsset) {
    render::ImageResourceManager images;
    Host host;
    LogoAssets assets;
    LogCapture log;
    {
        CoreLogoWatermark missing(images, assets.manager, LogoAssets::Logo("logo-0"), host);
        missing.SetLoadPriority(7);
        EXPECT_EQ(assets.manager.GetAssetCount(), 1);
        assets.Turn();
        EXPECT_FALSE(missing.HasImage()) << "a failed asset loads nothing";
        EXPECT_TRUE(log.empty()) << "and says nothing";
        testing::RecordingContext context;
        missing.Draw(context, RectI(0, 0, 100, 100));
        EXPECT_TRUE(context.draws.empty());
        EXPECT_FALSE(missing.IsLoaded());

        // A ready asset whose file cannot be loaded (gone before the completion ran): the error
        // names the path; nothing is drawn.
        assets.Put("logo-1");
        CoreLogoWatermark view(images, assets.manager, LogoAssets::Logo("logo-1"), host);
        std::filesystem::remove(assets.FileOf("logo-1"));
        assets.Turn();
        EXPECT_EQ(log.Count("ERROR LogoWatermark::LoadImage: failed to load " + assets.FileOf("logo-1")), 1u);
        EXPECT_EQ(view.GetDrawnSize(), std::make_pair(0.0f, 0.0f));
        EXPECT_FALSE(view.IsLoaded());
        EXPECT_EQ(host.redraws, 0);
    }
    // The frame stamp reached the asset.
    AssetRequest probe = assets.manager.RequestImage(LogoAssets::Logo("logo-0"), {});
    EXPECT_EQ(probe.GetAsset()->GetFrameNumber(), 7);
    // A completion that comes after the view has gone reaches nothing.
    assets.Put("logo-2");
    { CoreLogoWatermark gone(images, assets.manager, LogoAssets::Logo("logo-2"), host); }
    assets.Turn();
    EXPECT_EQ(log.Count("failed to load"), 1u);
    images.ReleaseAll();
}

TEST(LogoWatermarkTest, WatermarkLoadsFromTheBasePath) {
    render::ImageResourceManager images;
    Host host;
    LogCapture log;
    {
        CoreLogoWatermark view(images, Path(PathLocation::DEFAULT, "/missing"), host);
        EXPECT_EQ(log.Count("failed to load /missing/images/watermark.png"), 1u);
        EXPECT_FALSE(view.HandleInput(InputEvent(kInputMouseButtonDown)));
        EXPECT_FALSE(view.IsHovered());
        view.LoadImage(Path(PathLocation::DEFAULT, "/missing/other.png"));
        EXPECT_EQ(images.GetResourceCount(), 1u) << "the earlier image is released";
    }
    EXPECT_EQ(images.GetResourceCount(), 0u);
    images.ReleaseAll();
}

TEST(ViewerResourcesTest, ShadowAndWatermarkPicturesAreEmbeddedAtTheirSizes) {
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    for (const Case& c : {Case{"images/cameo-shadow.png", 593, 587}, Case{"images/watermark.png", 400, 160}}) {
        const EmbeddedResource* resource = FindViewerResource(c.name);
        ASSERT_NE(resource, nullptr) << c.name;
        ASSERT_GT(resource->size, 24u);
        const unsigned char* d = resource->data;
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(d + 12), 4), "IHDR") << c.name;
        auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
        EXPECT_EQ(be32(d + 16), c.width) << c.name;
        EXPECT_EQ(be32(d + 20), c.height) << c.name;
    }
}

}  // namespace
}  // namespace lorimo::viewer
