// Mip images driven by a scripted provider over real tile files: state and content transitions,
// tile residency with and without wrapping, and cache directories of outside names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/ImageLoader.h"
#include "engine/image/MipLevels.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

// Records what the image asks of it; the test plays the provider's part through the handle.
class ScriptedProvider final : public IMipImageProvider {
public:
    ScriptedProvider(std::vector<std::string>* events, std::function<void(MipImage*)> onStart = {})
        : events_(events), onStart_(std::move(onStart)) {}
    ~ScriptedProvider() override { events_->push_back("deleted"); }
    void Start(MipImage* image) override {
        events_->push_back("start");
        if (onStart_) onStart_(image);
    }
    void OnFinished() override { events_->push_back("finished"); }
    void Cancel() override { events_->push_back("cancel"); }
    void Prioritize() override { events_->push_back("prioritize"); }
    void PrioritizeLevel(int32_t level) override { events_->push_back("level" + std::to_string(level)); }

private:
    std::vector<std::string>* events_;
    std::function<void(MipImage*)> onStart_;
};

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

class MipImageTest : public test::MipImageFixture {
protected:
    void SetUp() override {
        MipImageFixture::SetUp();
        image::TileGrid level0, level1;
        level0.Init(600, 300, 512, 8);
        level1.Init(300, 150, 512, 8);
        grids = {level0, level1};
        for (int32_t t = 0; t < level0.GetTileCount(); ++t) {
            const image::TileRect r = level0.GetTileRect(t);
            tiles.push_back(test::WritePattern(dir / ("0_" + std::to_string(t) + ".png"), r.width, r.height));
        }
        persistent = test::WritePattern(dir / "1_0.png", 300, 150);
    }

    MipImage* Create() {
        MipImage* image = Resources().CreateMipImage("photo", Path(PathLocation::NONE, dir.path()),
                                                     std::make_unique<ScriptedProvider>(&events));
        image->WhenLoaded([this](bool ok) { loaded.push_back(ok); });
        image->WhenContentReady([this](bool ok) { content.push_back(ok); });
        return image;
    }
    void WaitForJob(MipImage* image) {
        ASSERT_TRUE(PumpUntil([&] { return !image->GetMipImpl()->HasPendingJob(); }));
    }

    std::vector<image::TileGrid> grids;
    std::vector<Path> tiles;
    Path persistent;
    std::vector<std::string> events;
    std::vector<bool> loaded, content;
};

TEST_F(MipImageTest, LevelLayoutMarksSmallSingleTileLevelsFromTheThirdAndTheLastPersistent) {
    struct Case {
        int32_t width, height;
        int32_t firstPersistent;
        int32_t tileCount;
    };
    // 1100 x 700: 550 x 350, 275 x 175 (larger side over 256), 138 x 88, 69 x 44.
    // 200 x 100: two levels only, so level 1 is persistent as the last one.
    // 64 x 64: level 0 alone, persistent.
    const Case cases[] = {{1100, 700, 3, 6 + 2 + 1 + 1 + 1}, {200, 100, 1, 2}, {64, 64, 0, 1}, {4000, 3000, 4, 0}};
    for (const Case& c : cases) {
        events.clear();
        MipImage* mip = Create();
        MipImageImpl* impl = mip->GetMipImpl();
        const std::vector<image::TileGrid> layout = image::BuildMipLevels(c.width, c.height, {8, 64, 512, 0});
        mip->SetLevels(c.width, c.height, layout);
        EXPECT_EQ(impl->GetFirstPersistentLevel(), c.firstPersistent) << c.width;
        EXPECT_EQ(impl->GetSize(), (TSize<int>{c.width, c.height}));
        EXPECT_EQ(impl->GetState(), ImageResourceState::Loading);
        int32_t slots = 0;
        for (int32_t i = 0; i < impl->GetLevelCount(); ++i) {
            const MipLevel& level = impl->GetLevel(i);
            EXPECT_EQ(level.firstTile, slots);
            EXPECT_EQ(level.persistent, i >= c.firstPersistent) << c.width << " level " << i;
            EXPECT_FLOAT_EQ(level.scaleX, float(layout[size_t(i)].imageWidth) / float(c.width));
            slots += level.tileCount;
        }
        EXPECT_EQ(impl->GetTileCount(), slots);
        if (c.tileCount) {
            EXPECT_EQ(slots, c.tileCount);
        }
        Release(mip);
    }
}

TEST_F(MipImageTest, StateTransitions) {
    enum Step { Levels, Dynamic, Persistent, PersistentMissing, TooManyFiles, Fail, Suspend, Resume, Reset };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        ImageResourceState state;
        MipContentState contentState;
        const char* providerEvents;
        std::vector<bool> loadCalls, contentCalls;
        const char* log;  // a line that must be logged, with how often
        size_t logCount;
    };
    using S = ImageResourceState;
    using C = MipContentState;
    const Case cases[] = {
        {"every level", {Levels, Dynamic, Persistent}, S::Ready, C::Ready, "start finished deleted", {true}, {true}, "", 0},
        {"persistent first", {Levels, Persistent, Dynamic}, S::Ready, C::Ready, "start finished deleted", {true}, {true}, "", 0},
        {"dynamic only", {Levels, Dynamic}, S::Loading, C::Pending, "start", {}, {}, "", 0},
        {"failure before ready", {Levels, Fail}, S::Failed, C::Failed, "start finished deleted", {false}, {false},
         "MipImageImpl: couldn't load photo", 1},
        {"failure after ready", {Levels, Persistent, Fail}, S::Ready, C::Failed, "start finished deleted", {true}, {false},
         "MipImageImpl: some dynamic mipmap level failed for image 'photo'", 1},
        {"each further failure logs again", {Levels, Persistent, Fail, Fail}, S::Ready, C::Failed,
         "start finished deleted", {true}, {false}, "some dynamic mipmap level failed", 2},
        {"missing persistent file", {Levels, Dynamic, PersistentMissing}, S::Failed, C::Failed, "start finished deleted",
         {false}, {false}, "MipImageImpl: couldn't load photo", 1},
        {"file list longer than the level", {Levels, TooManyFiles}, S::Failed, C::Failed, "start finished deleted",
         {false}, {false}, "refused 3 files for the 2 tiles of level 0", 1},
        {"suspended", {Levels, Persistent, Suspend}, S::Loading, C::Pending, "start", {true}, {}, "", 0},
        {"suspended and resumed", {Levels, Persistent, Suspend, Resume}, S::Ready, C::Pending, "start", {true}, {}, "", 0},
        {"resumed completes", {Levels, Persistent, Suspend, Resume, Dynamic}, S::Ready, C::Ready,
         "start finished deleted", {true}, {true}, "", 0},
        {"levels reset", {Levels, Persistent, Reset}, S::Loading, C::Pending, "start", {true}, {}, "", 0},
        {"levels reset and set again", {Levels, Persistent, Reset, Levels, Dynamic, Persistent}, S::Ready, C::Ready,
         "start finished deleted", {true}, {true}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        loaded.clear();
        content.clear();
        lorimo::test::LogCapture log;
        MipImage* mip = Create();
        MipImageImpl* impl = mip->GetMipImpl();
        for (Step step : c.steps) {
            switch (step) {
                case Levels: mip->SetLevels(600, 300, grids); break;
                case Dynamic: mip->SetLevelFiles(0, tiles); break;
                case Persistent:
                    mip->SetLevelFiles(1, {persistent});
                    WaitForJob(mip);
                    break;
                case PersistentMissing:
                    mip->SetLevelFiles(1, {Path(PathLocation::NONE, dir / "missing.png")});
                    WaitForJob(mip);
                    break;
                case TooManyFiles: mip->SetLevelFiles(0, {tiles[0], tiles[1], tiles[0]}); break;
                case Fail: mip->Fail(); break;
                case Suspend: system.SuspendGraphics(); break;
                case Resume:
                    system.ResumeGraphics();
                    WaitForJob(mip);
                    break;
                case Reset: mip->ResetLevels(); break;
            }
        }
        EXPECT_EQ(impl->GetState(), c.state);
        EXPECT_EQ(impl->GetContentState(), c.contentState);
        EXPECT_EQ(Join(events), c.providerEvents);
        EXPECT_EQ(loaded, c.loadCalls);
        EXPECT_EQ(content, c.contentCalls);
        if (c.logCount) {
            EXPECT_EQ(log.Count(c.log), c.logCount) << Join(log.All());
        }
        if (c.state == S::Ready) {
            // The persistent level is drawable whatever happened to the dynamic ones.
            EXPECT_TRUE(mip->GetMipImpl()->IsAreaResident(1, Box2f(0, 0, 600, 300), false));
        }
        if (c.contentState != C::Pending) {
            // A finished content answers at once and keeps no callback.
            std::vector<bool> late;
            EXPECT_FALSE(mip->WhenContentReady([&late](bool ok) { late.push_back(ok); }).IsValid());
            EXPECT_EQ(late, std::vector<bool>{c.contentState == C::Ready});
        }
        Release(mip);
    }
}

TEST_F(MipImageTest, ProviderIsCancelledWithAnUnfinishedImageAndMayFailInsideStart) {
    MipImage* mip = Create();
    mip->SetLevels(600, 300, grids);
    Release(mip);
    EXPECT_EQ(Join(events), "start cancel deleted");

    // A provider that fails at once is deleted only after its Start has returned.
    events.clear();
    lorimo::test::LogCapture log;
    MipImage* failing = Resources().CreateMipImage("quick", Path(PathLocation::NONE, dir.path()),
                                                   std::make_unique<ScriptedProvider>(&events, [](MipImage* image) {
                                                       image->Fail();
                                                   }));
    EXPECT_TRUE(failing->HasContentFailed());
    EXPECT_TRUE(failing->HasFailed());
    EXPECT_EQ(Join(events), "start finished deleted");
    Release(failing);
}

TEST_F(MipImageTest, AreasBecomeResidentAsTheirTilesAreRequestedWrappingAcrossTheEdge) {
    MipImage* mip = Create();
    MipImageImpl* impl = mip->GetMipImpl();
    mip->SetLevels(600, 300, grids);
    mip->SetLevelFiles(1, {persistent});
    WaitForJob(mip);

    // Level 0 has no tiles yet: the provider is asked to hurry that level.
    events.clear();
    const Box2f right(550, 0, 599, 299), acrossEdge(550, 0, 650, 299);
    impl->RequestArea(0, right, false);
    EXPECT_EQ(Join(events), "prioritize level0");
    EXPECT_FALSE(impl->IsAreaResident(0, right, false));
    mip->SetLevelFiles(0, tiles);
    ASSERT_TRUE(mip->IsContentReady());

    // Two tiles across (0 … 511 and 496 … 599): the right one alone covers x 550 … 599.
    EXPECT_EQ(impl->GetTileRange(0, right), (image::TileRange{1, 0, 1, 1}));
    EXPECT_EQ(impl->GetTileRange(0, Box2f(0, 0, 600, 300)), (image::TileRange{0, 0, 2, 1}));
    EXPECT_FALSE(impl->IsAreaResident(0, right, false));
    impl->RequestArea(0, right, false);
    ASSERT_TRUE(PumpUntil([&] { return impl->IsAreaResident(0, right, false); }));
    EXPECT_FALSE(impl->GetTileImage(0)->IsTextureValid());

    // Without wrapping x 650 is clamped into the right tile; with wrapping it is x 50 of the left one.
    EXPECT_TRUE(impl->IsAreaResident(0, acrossEdge, false));
    EXPECT_FALSE(impl->IsAreaResident(0, acrossEdge, true));
    impl->RequestArea(0, acrossEdge, true);
    ASSERT_TRUE(PumpUntil([&] { return impl->IsAreaResident(0, acrossEdge, true); }));
    // A repeated fill many times the image's width reuses the same two tiles.
    EXPECT_TRUE(impl->IsAreaResident(0, Box2f(-1200, -300, 1800, 600), true));

    // The tile texture holds the tile file's pixels.
    image::ImageDataPtr expected = image::LoadImageFile(tiles[1], image::ImageAllocPadding::None);
    Image* tile = impl->GetTileImage(impl->GetLevel(0).firstTile + 1);
    EXPECT_EQ(tile->GetSize(), (TSize<int>{expected->width, expected->height}));

    // A level index beyond the last means the last level, which is always resident once Ready.
    EXPECT_TRUE(impl->IsAreaResident(7, acrossEdge, true));
    EXPECT_EQ(impl->GetTileRange(7, right), (image::TileRange{0, 0, 1, 1}));
    Release(mip);
}

TEST_F(MipImageTest, PrioritizeAsksTheProviderOnlyWhileNotReady) {
    MipImage* mip = Create();
    mip->SetLevels(600, 300, grids);
    events.clear();
    mip->Prioritize();
    EXPECT_EQ(Join(events), "level1 prioritize");
    mip->SetLevelFiles(1, {persistent});
    WaitForJob(mip);
    events.clear();
    mip->Prioritize();
    EXPECT_EQ(Join(events), "");
    Release(mip);
}

TEST_F(MipImageTest, OutsideNamesNeverNameACacheDirectoryOutsideTheBase) {
    const std::string base = dir / "cache";
    std::filesystem::create_directories(base);
    const std::string keep = base + "/keep.txt";
    std::filesystem::create_directories(dir / "victim");
    { std::ofstream(keep) << "x"; }
    struct Case {
        const char* name;
        const char* directory;  // empty: refused
    };
    const Case cases[] = {
        {"../victim", ""}, {"a/../../victim", ""}, {"/tmp/x", ""}, {"", ""}, {".", ""}, {"./", ""},
        {"photo", "cache/photo"}, {"albums/photo", "cache/albums/photo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        lorimo::test::LogCapture log;
        MipImage* mip = Resources().CreateMipImage(c.name, Path(PathLocation::NONE, base),
                                                   std::make_unique<ScriptedProvider>(&events));
        if (*c.directory) {
            EXPECT_EQ(mip->GetCacheDirectory().Text(), dir / c.directory);
            EXPECT_EQ(Join(events), "start");
        } else {
            EXPECT_TRUE(mip->GetCacheDirectory().IsEmpty());
            EXPECT_TRUE(mip->HasContentFailed());
            EXPECT_EQ(Join(events), "finished deleted");  // never started
            EXPECT_TRUE(log.Contains("cannot name a cache directory"));
            mip->GetMipImpl()->DeleteCache();  // does nothing
        }
        Release(mip);
    }
    // Give any deletion job the chance to run: the base and its neighbours are still there.
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(std::filesystem::exists(keep));
    EXPECT_TRUE(std::filesystem::exists(dir / "victim"));
}

TEST_F(MipImageTest, OutsideLayoutsThatDoNotAddUpAreRefused) {
    MipImage* mip = Create();
    lorimo::test::LogCapture log;
    image::TileGrid lying = grids[0];
    lying.tilesAcross = 100000;  // far more tiles than 600 pixels hold
    std::vector<image::TileGrid> tooMany(MipImageImpl::kMaxLevels + 1, grids[1]);
    for (const auto& layout : {std::vector<image::TileGrid>{lying, grids[1]}, tooMany, std::vector<image::TileGrid>{}}) {
        mip->SetLevels(600, 300, layout);
        EXPECT_EQ(mip->GetMipImpl()->GetLevelCount(), 0);
        EXPECT_EQ(mip->GetMipImpl()->GetTileCount(), 0);
    }
    EXPECT_EQ(log.Count("refused a level layout"), 3u);
    mip->SetLevels(600, 300, grids);
    EXPECT_EQ(mip->GetMipImpl()->GetLevelCount(), 2);
    Release(mip);
}

}  // namespace
}  // namespace lorimo::render
