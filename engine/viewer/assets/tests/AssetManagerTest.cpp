#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/StyleIndex.h"
#include "engine/viewer/assets/AssetManager.h"
#include "engine/viewer/assets/tests/AssetTestSupport.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using State = AssetManager::State;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class AssetManagerTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        InitManager(true);
    }
    void TearDown() override {
        manager.reset();
        EngineFixture::TearDown();
    }
    void InitManager(bool downloads, bool streaming = false, int32_t maxRetries = 10) {
        manager = std::make_unique<AssetManager>();
        manager->Init(nullptr, downloads,
                      std::make_unique<AssetPathGenerator>(Path(PathLocation::NONE, dir / "assets"),
                                                           Path(PathLocation::NONE, dir / "shared")),
                      AssetUrlRewriteOptions(), streaming, maxRetries);
    }
    MediaAsset Media(const std::string& name) { return MediaAsset("", "id-" + name, "", files.Url(name)); }
    std::string ImageFile(const std::string& name) {
        return dir / ("assets/images/" + GetMediaAssetFileName(Media(name)));
    }
    // A completion that records what it got.
    AssetRequest::Callback Record(const std::string& tag) {
        return [this, tag](Asset* asset) {
            runs.push_back(tag + ":" + (asset ? (asset->GetStatus() == Asset::Ready ? "ready" : "failed") : "null"));
        };
    }
    State StateOf(const std::string& key) {
        State state = State::Preparing;
        EXPECT_TRUE(manager->GetState(key, state)) << key;
        return state;
    }
    std::string KeyOf(const std::string& name) { return BuildAssetKey(Media(name), -1, false, false); }
    bool Settled(const AssetRequest& request) { return request.GetAsset()->GetStatus() != Asset::Pending; }

    lorimo::test::TempDir dir;
    std::unique_ptr<AssetManager> manager;
    std::vector<std::string> runs;
};

TEST_F(AssetManagerTest, TwoRequestsForOneImageShareOneEntryAndOneDownload) {
    AssetRequest a = manager->RequestImage(Media("a.png"), Record("a"));
    AssetRequest b = manager->RequestImage(Media("a.png"), Record("b"));
    EXPECT_EQ(a.GetAsset(), b.GetAsset());
    EXPECT_EQ(manager->GetAssetCount(), 1);
    EXPECT_EQ(manager->GetPendingCount(), 1);
    EXPECT_EQ(StateOf(KeyOf("a.png")), State::Queued);
    manager->PerformNetworkTasks(0);
    EXPECT_EQ(StateOf(KeyOf("a.png")), State::Downloading);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 2; }));
    EXPECT_EQ(runs, (std::vector<std::string>{"a:ready", "b:ready"}));
    EXPECT_EQ(files.Count("a.png"), 1u);
    EXPECT_EQ(ReadText(ImageFile("a.png")), "body of a.png");
    EXPECT_EQ(manager->GetCompletedCount(), 1);
    EXPECT_EQ(manager->GetPendingCount(), 0);
    EXPECT_EQ(manager->GetActiveDownloadCount(), 0);

    // A later request for the finished asset completes on a later turn without a download.
    AssetRequest c = manager->RequestImage(Media("a.png"), Record("c"));
    EXPECT_EQ(runs.size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 3; }));
    EXPECT_EQ(files.Count("a.png"), 1u);
}

TEST_F(AssetManagerTest, FilesOnDiskDisabledDownloadsStreamingAndEmptyUrls) {
    WriteText(ImageFile("here.png"), "cached");
    InitManager(false);
    AssetRequest here = manager->RequestImage(Media("here.png"), Record("here"));
    AssetRequest missing = manager->RequestImage(Media("missing.png"), Record("missing"));
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 2; }));
    EXPECT_EQ(runs, (std::vector<std::string>{"here:ready", "missing:failed"}));
    manager->PerformNetworkTasks(0);
    EXPECT_EQ(manager->GetFrameNumber(), 1) << "without downloads the frame does not advance";

    runs.clear();
    InitManager(true, true);
    AssetRequest video = manager->RequestVideo(Media("v.mp4"), Record("video"));
    AssetRequest sound = manager->RequestSound(Media("s.mp3"), "audio/mpeg", Record("sound"));
    AssetRequest image = manager->RequestImage(Media("i.png"), Record("image"));
    EXPECT_TRUE(video.GetAsset()->streamed);
    EXPECT_TRUE(sound.GetAsset()->streamed);
    EXPECT_EQ(manager->GetPendingCount(), 1) << "videos and sounds do not count";
    manager->PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 3; }));
    EXPECT_EQ(files.Paths(), (std::vector<std::string>{"i.png"})) << "only the image is downloaded";

    runs.clear();
    lorimo::test::LogCapture log;
    AssetRequest empty = manager->RequestImage(MediaAsset("", "id-e", "", ""), Record("empty"));
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 1; }));
    EXPECT_EQ(runs[0], "empty:failed");
    EXPECT_TRUE(log.Contains("AssetManager::InitFullAssetDownload: empty asset URL for asset " + dir.path() +
                             "/assets/images/" + GetMediaAssetFileName(MediaAsset("", "id-e", "", ""))));
}

// Retry rounds run once the pause since the last round has passed: 1 s, then 2, then 4; any
// success resets the pause. Other failures, and packages, fail at once.
TEST_F(AssetManagerTest, ServerErrorsAreRetriedWithAGrowingPause) {
    files.Script("r.png", {503, 503, 503, 200});
    files.Script("n.png", {404});
    files.Script("p.zip", {503});
    AssetRequest retried = manager->RequestImage(Media("r.png"), Record("r"));
    AssetRequest missing = manager->RequestImage(Media("n.png"), Record("n"));
    AssetRequest package = manager->RequestFile("pkg", files.Url("p.zip"), Path(PathLocation::NONE, dir / "p.zip"), Record("p"));
    manager->PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 2 && manager->GetActiveDownloadCount() == 0; }));
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (std::vector<std::string>{"n:failed", "p:failed"}));
    EXPECT_EQ(StateOf(KeyOf("r.png")), State::Preparing);

    const auto round = [&](double now, size_t expectedCount) {
        manager->PerformNetworkTasks(now);
        EXPECT_TRUE(PumpUntil([&] { return files.Count("r.png") == expectedCount && manager->GetActiveDownloadCount() == 0; }))
            << now;
        PumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(files.Count("r.png"), expectedCount) << now;
    };
    round(0.9, 1);  // the first pause is 1 s after the last round (time 0)
    round(1.0, 2);
    round(2.9, 2);  // now 2 s
    round(3.0, 3);
    round(6.9, 3);  // now 4 s
    round(7.0, 4);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 3; }));
    EXPECT_EQ(runs[2], "r:ready");
    EXPECT_EQ(files.Count("p.zip"), 1u) << "packages are never retried";
    EXPECT_EQ(files.Count("n.png"), 1u);
}

TEST_F(AssetManagerTest, ASuccessResetsThePauseButAFailingAssetStillStopsAtTheLimit) {
    InitManager(true, false, 2);
    files.Script("bad.png", {503});
    AssetRequest bad = manager->RequestImage(Media("bad.png"), Record("bad"));
    manager->PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return files.Count("bad.png") == 1 && manager->GetActiveDownloadCount() == 0; }));
    // Each round another image succeeds, which resets the shared pause and round counter; the
    // failing one still gets only its two retries.
    for (int i = 0; i < 4; ++i) {
        const std::string ok = "ok" + std::to_string(i) + ".png";
        AssetRequest good = manager->RequestImage(Media(ok), Record(ok));
        manager->PerformNetworkTasks(1.0 + i);
        ASSERT_TRUE(PumpUntil([&] { return good.GetAsset() && Settled(good) && manager->GetActiveDownloadCount() == 0; }));
    }
    ASSERT_TRUE(PumpUntil([&] { return Settled(bad); }));
    EXPECT_EQ(bad.GetAsset()->GetStatus(), Asset::Failed);
    EXPECT_EQ(files.Count("bad.png"), 3u) << "one attempt and two retries";

    InitManager(true, false, 0);
    files.Script("once.png", {503});
    AssetRequest once = manager->RequestImage(Media("once.png"), Record("once"));
    manager->PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return Settled(once); }));
    EXPECT_EQ(once.GetAsset()->GetStatus(), Asset::Failed) << "no retries at all";
}

TEST_F(AssetManagerTest, AtMostSixDownloadsTheUrgentAndHighRankedFirst) {
    std::vector<AssetRequest> requests;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("img" + std::to_string(i) + ".png");
        files.Hold(names.back());
        requests.push_back(manager->RequestImage(Media(names.back()), {}));
    }
    for (const char* n : {"v.mp4", "f.keg", "s.swf"}) files.Hold(n);
    requests.push_back(manager->RequestVideo(Media("v.mp4"), {}));
    requests.push_back(manager->RequestAsset(files.Url("f.keg"), files.Url("f.keg"), Path(PathLocation::NONE, dir / "f.keg"),
                                             AssetKind::Font, {}));
    requests.push_back(manager->RequestSwf(Media("s.swf"), {}));
    // A video needed in this very frame goes before the images.
    requests[8].SetFrameNumber(manager->GetFrameNumber());
    manager->PerformNetworkTasks(0);
    EXPECT_EQ(manager->GetActiveDownloadCount(), 6);
    EXPECT_EQ(StateOf(BuildAssetKey(Media("v.mp4"), -1, false, false)), State::Downloading);
    EXPECT_EQ(StateOf(files.Url("f.keg")), State::Downloading);
    EXPECT_EQ(StateOf(BuildAssetKey(Media("s.swf"), -1, false, false)), State::Downloading);
    int imagesStarted = 0;
    for (const std::string& n : names) imagesStarted += StateOf(KeyOf(n)) == State::Downloading;
    EXPECT_EQ(imagesStarted, 3);
    manager->PerformNetworkTasks(0.1);
    EXPECT_EQ(manager->GetActiveDownloadCount(), 6) << "no seventh while six run";

    files.ReleaseAll();
    ASSERT_TRUE(PumpUntil([&] { return manager->GetActiveDownloadCount() == 0; }));
    manager->PerformNetworkTasks(0.2);
    EXPECT_EQ(manager->GetActiveDownloadCount(), 5);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetCompletedCount() == 11; }));
}

TEST_F(AssetManagerTest, RemoveAssetInEveryState) {
    // Queued: out of the queue, never downloaded, never completed.
    AssetRequest queued = manager->RequestImage(Media("q.png"), Record("q"));
    manager->RemoveAsset(queued.GetAsset());
    EXPECT_EQ(queued.GetAsset(), nullptr);
    EXPECT_EQ(manager->GetAssetCount(), 0);
    EXPECT_EQ(manager->GetPendingCount(), 0);

    // Downloading: the transfer is cancelled and no longer counted.
    files.Hold("d.png");
    AssetRequest downloading = manager->RequestImage(Media("d.png"), Record("d"));
    manager->PerformNetworkTasks(0);
    ASSERT_TRUE(PumpUntil([&] { return files.Count("d.png") == 1; }));
    manager->RemoveAsset(downloading.GetAsset());
    EXPECT_EQ(manager->GetActiveDownloadCount(), 0);
    files.ReleaseAll();

    // Preparing: waiting for a retry round, which then skips it.
    files.Script("w.png", {503});
    AssetRequest waiting = manager->RequestImage(Media("w.png"), Record("w"));
    manager->PerformNetworkTasks(0.1);
    ASSERT_TRUE(PumpUntil([&] { return files.Count("w.png") == 1 && manager->GetActiveDownloadCount() == 0; }));
    EXPECT_EQ(StateOf(KeyOf("w.png")), State::Preparing);
    manager->RemoveAsset(waiting.GetAsset());
    manager->PerformNetworkTasks(5);

    // Completed: the cached file is deleted.
    AssetRequest done = manager->RequestImage(Media("c.png"), Record("c"));
    manager->PerformNetworkTasks(5.1);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 1; }));
    EXPECT_TRUE(std::filesystem::exists(ImageFile("c.png")));
    manager->RemoveAsset(done.GetAsset());
    EXPECT_EQ(manager->GetCompletedCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !std::filesystem::exists(ImageFile("c.png")); }));

    manager->RemoveAsset(nullptr);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(runs, (std::vector<std::string>{"c:ready"}));
    EXPECT_EQ(files.Count("w.png"), 1u);
    EXPECT_EQ(files.Count("q.png"), 0u);
    EXPECT_EQ(manager->GetAssetCount(), 0);
    EXPECT_EQ(manager->GetPendingCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(ImageFile("d.png"))) << "a cancelled download leaves no file";
}

TEST_F(AssetManagerTest, FontsThumbnailsVimeoAndHostileNames) {
    lorimo::test::LogCapture log;
    const FontFaceId face("Arimo", 0, 1);
    AssetRequest unknown = manager->GetFont(face, Record("unknown"));
    EXPECT_EQ(unknown.GetAsset(), nullptr);
    EXPECT_EQ(log.Count("ERROR AssetManager::GetFont: font face is not registered: " + face.ToString()), 1u);
    manager->RegisterFontSource(face, FontSource{"fonts/Arimo.ttf", "fonts/Arimo.keg", 1});
    WriteText(dir / "shared/fonts/fonts/Arimo.keg", "keg");
    AssetRequest font = manager->GetFont(face, Record("font"));
    ASSERT_NE(font.GetAsset(), nullptr);
    EXPECT_EQ(font.GetAsset()->url, std::string("https://") + AssetManager::kDefaultFontHost + "/custom/keg/fonts/Arimo.keg");
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 2; }));

    // A YouTube thumbnail with and without letterbox are two entries.
    tl::StyleIndex styles;
    tl::ZVideo document;
    document.setVideoType("youtube");
    document.setOnlineAssetId("abc");
    document.setLetterboxYoutubeThumbnail(false);
    ZVideoEmbedded plain(nullptr, document, document.style(styles));
    document.setLetterboxYoutubeThumbnail(true);
    ZVideoEmbedded boxed(nullptr, document, document.style(styles));
    InitManager(false);
    AssetRequest t1 = manager->RequestVideoThumbnail(plain, {});
    AssetRequest t2 = manager->RequestVideoThumbnail(boxed, {});
    EXPECT_EQ(manager->GetAssetCount(), 2);
    EXPECT_EQ(t2.GetAsset()->key, "abc|||" + std::string("|thumbnail|letterbox"));
    EXPECT_EQ(t1.GetAsset()->key, "abc||||thumbnail");
    EXPECT_EQ(BuildAssetKey(MediaAsset("s", "on", "off", "u"), 3, false, false), "on|u|off|s|3");
    EXPECT_EQ(t2.GetAsset()->kind, AssetKind::YouTubeThumbnail);

    // Names from the document that would leave the asset root give no asset at all.
    AssetRequest hostile = manager->RequestImage(MediaAsset("", "../../x", "", files.Url("h.png")), Record("hostile"));
    EXPECT_EQ(hostile.GetAsset(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return runs.size() == 3; }));
    EXPECT_EQ(runs, (std::vector<std::string>{"unknown:null", "font:ready", "hostile:null"}));
}

TEST_F(AssetManagerTest, AVimeoThumbnailComesThroughItsDescription) {
    files.Body("v.json", "[{\"thumbnail_large\": \"" + files.Url("big.jpg") + "\"}]");
    files.Body("bad.json", "{\"thumbnail_large\": 1}");
    const Path target(PathLocation::NONE, dir / "assets/videos/thumb_1.jpg");
    AssetRequest vimeo = manager->RequestAsset("vimeo", files.Url("v.json"), target, AssetKind::VimeoThumbnail, Record("v"));
    lorimo::test::LogCapture log;
    AssetRequest bad = manager->RequestAsset("bad", files.Url("bad.json"), Path(PathLocation::NONE, dir / "x.jpg"),
                                             AssetKind::VimeoThumbnail, Record("bad"));
    ASSERT_TRUE(PumpUntil([&] {
        manager->PerformNetworkTasks(0);
        return runs.size() == 2;
    }));
    EXPECT_EQ(vimeo.GetAsset()->url, files.Url("big.jpg"));
    EXPECT_EQ(ReadText(target.GetString()), "body of big.jpg");
    EXPECT_EQ(bad.GetAsset()->GetStatus(), Asset::Failed);
    EXPECT_EQ(log.Count("WARN Vimeo detail json request failed"), 1u);
}

}  // namespace
}  // namespace lorimo::viewer
