// The asset manager: registration, fonts, removal of user assets, URL rewriting, shared downloads
// over a real loopback server, and the strategy that downloads every announced file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCaching.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/tests/AssetTestSupport.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

using test::kHold;

const AssetURLRewriting kNoRewriting{false, false, {}};

std::unique_ptr<ImageAsset> MakeImage(const Path& path, const std::string& url, const AssetSource& source = {}) {
    auto image = std::make_unique<ImageAsset>();
    image->SetLocalPath(path);
    image->SetURL(url);
    image->SetAssetSource(source);
    return image;
}

AssetSource Library(const std::string& path) { return AssetSourceVariant(LibraryAssetSource{path}); }
AssetSource User() { return AssetSourceVariant(UserAssetSource{}); }

class AssetManagerTest : public test::EngineSliceTest {
protected:
    Path AssetPath(const std::string& name) const { return Path(PathLocation::NONE, dir / ("doc/assets/" + name)); }
    std::unique_ptr<AssetManager> MakeManager(std::unique_ptr<IAssetCachingStrategy> strategy = nullptr,
                                              FontManager* fonts = nullptr) {
        return std::make_unique<AssetManager>(P("doc"), std::move(strategy), fonts, kNoRewriting);
    }
};

TEST_F(AssetManagerTest, LibraryAssetsAreRegisteredOnceAndFilesObserved) {
    auto manager = MakeManager();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "doc/assets"));
    EXPECT_EQ(manager->GetAssetsPath(), P("doc/assets"));

    test::LogCapture log;
    manager->AddAsset(nullptr);
    auto first = MakeImage(AssetPath("1.png"), "", Library("photos/a.png"));
    auto second = MakeImage(AssetPath("2.png"), "", Library("photos/a.png"));
    auto user = MakeImage(AssetPath("3.png"), "", User());
    Asset* firstRaw = first.get();
    ImageAsset* secondRaw = second.get();
    manager->AddAsset(std::move(first));
    manager->AddAsset(std::move(second));
    manager->AddAsset(std::move(user));
    EXPECT_EQ(manager->GetAssets().size(), 3u);
    EXPECT_EQ(manager->FindLibraryAsset("photos/a.png"), firstRaw);
    EXPECT_EQ(manager->FindLibraryAsset("photos/b.png"), nullptr);
    EXPECT_EQ(secondRaw->GetAssetFile().GetObserver(), manager.get());
    EXPECT_EQ(log.All(), (std::vector<std::string>{
                             "ERROR AssetManager::AddAsset: asset is null",
                             "WARN AssetManager::RegisterLibraryAsset: asset is already registered: photos/a.png"}));
}

TEST_F(AssetManagerTest, FontAssetsLoadOnceWhenTheirFileIsLocal) {
    FontManager fonts;
    auto manager = MakeManager(nullptr, &fonts);
    std::filesystem::copy_file(LORIMO_ARIMO_REGULAR, dir / "doc/assets/arimo.font");
    test::TempDir::Write(dir / "doc/assets/junk.font", "not a font");

    auto good = std::make_unique<FontAsset>();
    good->SetLocalPath(AssetPath("arimo.font"));
    good->GetAssetFile().SetLocal(true);
    FontAsset* goodRaw = good.get();
    auto missing = std::make_unique<FontAsset>();
    missing->SetLocalPath(AssetPath("missing.font"));
    FontAsset* missingRaw = missing.get();
    auto junk = std::make_unique<FontAsset>();
    junk->SetLocalPath(AssetPath("junk.font"));
    junk->GetAssetFile().SetLocal(true);
    FontAsset* junkRaw = junk.get();

    test::LogCapture log;
    manager->AddAsset(std::move(good));
    manager->AddAsset(std::move(missing));
    manager->AddAsset(std::move(junk));
    EXPECT_TRUE(manager->IsFontLoaded(goodRaw));
    EXPECT_TRUE(goodRaw->GetFontId().IsUserFont());
    EXPECT_FALSE(manager->IsFontLoaded(missingRaw));
    EXPECT_FALSE(manager->IsFontLoaded(junkRaw));
    EXPECT_TRUE(log.Contains("ERROR AssetManager::LoadFont: font file isn't available: $NONE" + dir / "doc/assets/missing.font"));
    EXPECT_TRUE(log.Contains("ERROR AssetManager: Could not load FontAsset from $NONE" + dir / "doc/assets/junk.font"));

    // A loaded font is not loaded again, even when its file has gone since.
    const FontId id = goodRaw->GetFontId();
    std::filesystem::remove(dir / "doc/assets/arimo.font");
    log.clear();
    manager->LoadFont(goodRaw);
    EXPECT_EQ(goodRaw->GetFontId(), id);
    EXPECT_TRUE(log.empty());
}

TEST_F(AssetManagerTest, RemovingUserAssetsKeepsTheOthersInSwappedOrder) {
    auto manager = MakeManager();
    auto a = MakeImage(AssetPath("a"), "", User());
    auto b = MakeImage(AssetPath("b"), "", Library("b"));
    auto c = MakeImage(AssetPath("c"), "", User());
    auto d = MakeImage(AssetPath("d"), "", Library("d"));
    const Asset* bRaw = b.get();
    const Asset* dRaw = d.get();
    for (auto* asset : {&a, &b, &c, &d}) manager->AddAsset(std::move(*asset));
    manager->RemoveUserAssets();
    ASSERT_EQ(manager->GetAssets().size(), 2u);
    EXPECT_EQ(manager->GetAssets()[0].get(), dRaw);
    EXPECT_EQ(manager->GetAssets()[1].get(), bRaw);
    EXPECT_EQ(manager->FindLibraryAsset("d"), dRaw);
}

TEST_F(AssetManagerTest, URLsAreRewrittenToHTTPSAndContentDeliveryHosts) {
    AssetURLRewriting rewriting;
    rewriting.cdnHosts = {{"store.example.com", "cdn.example.net"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://store.example.com/a.png", "https://cdn.example.net/a.png"},
        {"https://STORE.example.com:8443/a?x=1", "https://cdn.example.net:8443/a?x=1"},
        {"http://other.example.com/a.png", "https://other.example.com/a.png"},
        {"https://user@store.example.com/a.png", "https://user@store.example.com/a.png"},
        {"https://store.example.com.evil.org/a", "https://store.example.com.evil.org/a"},
        {"ftp://store.example.com/a", "ftp://cdn.example.net/a"},
        {"not a url", "not a url"},
    };
    AssetManager manager(P("doc"), nullptr, nullptr, rewriting);
    for (const auto& [in, out] : cases) EXPECT_EQ(manager.RewriteAssetURL(in), out) << in;

    AssetManager plain(P("doc"), nullptr, nullptr, kNoRewriting);
    EXPECT_EQ(plain.RewriteAssetURL("http://store.example.com/a"), "http://store.example.com/a");

    // From the engine configuration: both flags default to on, the host map to empty.
    Json::Value saved = GetEngineConfig();
    GetEngineConfig() = Json::Value(Json::objectValue);
    AssetURLRewriting defaults = AssetURLRewriting::FromEngineConfig();
    EXPECT_TRUE(defaults.forceHttps);
    EXPECT_TRUE(defaults.useCloudFront);
    EXPECT_TRUE(defaults.cdnHosts.empty());
    GetEngineConfig()["nimbo.assets.force_https"] = false;
    GetEngineConfig()["nimbo.assets.cdn_hosts"]["Store.Example.com"] = "cdn.example.net";
    GetEngineConfig()["nimbo.assets.cdn_hosts"]["bad.example.com"] = "evil.org/path";
    AssetURLRewriting configured = AssetURLRewriting::FromEngineConfig();
    EXPECT_FALSE(configured.forceHttps);
    EXPECT_EQ(configured.cdnHosts, (std::map<std::string, std::string>{{"store.example.com", "cdn.example.net"}}));
    GetEngineConfig() = saved;
}

TEST_F(AssetManagerTest, TwoCallersShareOneDownload) {
    auto manager = MakeManager();
    auto image = MakeImage(AssetPath("shared.png"), server.URL("shared"));
    AssetFile& file = image->GetAssetFile();
    manager->AddAsset(std::move(image));

    std::vector<int> counts{manager->GetRunningDownloadCount()};
    auto first = manager->DownloadAssetFile(file);
    auto second = manager->DownloadAssetFile(file);
    counts.push_back(manager->GetRunningDownloadCount());
    std::vector<AssetFileRef> delivered;
    for (auto* listener : {&first, &second})
        (*listener)->SetContinuation([&](AssetFileRef ref) { delivered.push_back(ref); });
    ASSERT_TRUE(PumpUntil([&] { return delivered.size() == 2; }));
    counts.push_back(manager->GetRunningDownloadCount());

    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(server.Count("shared"), 1);
    EXPECT_EQ(delivered[0].Get(), &file);
    EXPECT_EQ(delivered[1].Get(), &file);
    EXPECT_TRUE(file.IsLocal());
    EXPECT_EQ(test::TempDir::Read(dir / "doc/assets/shared.png"), "body of shared");
    EXPECT_EQ(file.GetRefCount(), 2);

    // The finished download is forgotten: the next call finds the file local, without a request,
    // and still answers on a later turn.
    RunDue();
    EXPECT_EQ(manager->GetSharedDownloadCount(), 0u);
    bool again = false;
    auto third = manager->DownloadAssetFile(file);
    third->SetContinuation([&](AssetFileRef ref) { again = ref.Get() == &file; });
    EXPECT_FALSE(again);
    RunDue();
    EXPECT_TRUE(again);
    EXPECT_EQ(server.Count("shared"), 1);
}

TEST_F(AssetManagerTest, CancellingEveryListenerCancelsTheDownload) {
    server.Script("held", {kHold});
    auto manager = MakeManager();
    auto image = MakeImage(AssetPath("held.png"), server.URL("held"));
    AssetFile& file = image->GetAssetFile();
    manager->AddAsset(std::move(image));
    bool delivered = false;
    auto first = manager->DownloadAssetFile(file);
    auto second = manager->DownloadAssetFile(file);
    first->SetContinuation([&](AssetFileRef) { delivered = true; });
    second->SetContinuation([&](AssetFileRef) { delivered = true; });
    ASSERT_TRUE(PumpUntil([&] { return server.Count("held") == 1; }));

    first->Cancel();
    EXPECT_EQ(service.GetPendingCount(), 1u) << "one listener still listens";
    EXPECT_EQ(manager->GetRunningDownloadCount(), 1);
    second.reset();
    EXPECT_EQ(service.GetPendingCount(), 0u);
    EXPECT_EQ(manager->GetRunningDownloadCount(), 0) << "the editor would show a download for ever";
    server.Release();
    RunDue();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(file.IsLocal());
    EXPECT_FALSE(test::TempDir::Exists(dir / "doc/assets/held.png"));
}

TEST_F(AssetManagerTest, FilesOnDiskFailuresAndFilesWithoutURL) {
    auto manager = MakeManager();
    test::TempDir::Write(dir / "doc/assets/present.png", "here");
    auto present = MakeImage(AssetPath("present.png"), server.URL("present"));
    auto missing = MakeImage(AssetPath("missing.png"), server.URL("missing"));
    auto nowhere = MakeImage(AssetPath("nowhere.png"), "");
    server.Script("missing", {404});
    std::vector<AssetFile*> files = {&present->GetAssetFile(), &missing->GetAssetFile(), &nowhere->GetAssetFile()};
    manager->AddAsset(std::move(present));
    manager->AddAsset(std::move(missing));
    manager->AddAsset(std::move(nowhere));

    test::LogCapture log;
    std::vector<std::unique_ptr<async::Task<AssetFileRef>>> listeners;
    std::vector<int> results(3, -1);  // -1 nothing yet, 0 empty, 1 the file
    for (size_t i = 0; i < files.size(); ++i) {
        listeners.push_back(manager->DownloadAssetFile(*files[i]));
        listeners.back()->SetContinuation([&, i](AssetFileRef ref) { results[i] = ref.Get() == files[i] ? 1 : ref ? 2 : 0; });
    }
    EXPECT_EQ(results, (std::vector<int>{-1, -1, -1})) << "nothing answers inside the call";
    ASSERT_TRUE(PumpUntil([&] { return results[1] != -1; }));
    RunDue();
    EXPECT_EQ(results, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(files[0]->IsLocal());
    EXPECT_FALSE(files[1]->IsLocal());
    EXPECT_FALSE(files[2]->IsLocal());
    EXPECT_EQ(server.Count("present"), 0);
    EXPECT_EQ(server.Count("missing"), 1);
    EXPECT_TRUE(log.Contains("ERROR StartDownloadAssetFile: download failed: $NONE" + dir / "doc/assets/missing.png"));
    EXPECT_TRUE(log.Contains("ERROR AssetManager::DownloadAssetFile: missing url (filepath=$NONE" +
                             dir / "doc/assets/nowhere.png)"));
}

TEST_F(AssetManagerTest, RemovingAUserAssetStopsItsDownload) {
    server.Script("user", {kHold});
    auto manager = MakeManager();
    auto image = MakeImage(AssetPath("user.png"), server.URL("user"), User());
    AssetFile& file = image->GetAssetFile();
    manager->AddAsset(std::move(image));
    // A file already local answers on a later turn, holding a reference until then.
    auto onDisk = MakeImage(AssetPath("disk.png"), "", User());
    AssetFile& diskFile = onDisk->GetAssetFile();
    diskFile.SetLocal(true);
    manager->AddAsset(std::move(onDisk));
    auto listener = manager->DownloadAssetFile(file);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("user") == 1; }));
    auto diskListener = manager->DownloadAssetFile(diskFile);
    EXPECT_EQ(diskFile.GetRefCount(), 1);
    manager->RemoveUserAssets();
    EXPECT_TRUE(manager->GetAssets().empty());
    EXPECT_EQ(service.GetPendingCount(), 0u);
    EXPECT_EQ(manager->GetRunningDownloadCount(), 0);
    EXPECT_FALSE(listener->IsRunning());
    EXPECT_FALSE(diskListener->IsRunning());
    server.Release();
    RunDue();  // nothing may touch the destroyed files now
}

TEST_F(AssetManagerTest, TheStrategyDownloadsEveryAnnouncedFileInOnePass) {
    auto strategyOwned = std::make_unique<DownloadAllAssetFilesCaching>();
    DownloadAllAssetFilesCaching* strategy = strategyOwned.get();
    auto manager = MakeManager(std::move(strategyOwned));
    std::vector<AssetFile*> files;
    for (int i = 0; i < 50; ++i) {
        auto image = MakeImage(AssetPath("f" + std::to_string(i)), server.URL("f" + std::to_string(i)));
        files.push_back(&image->GetAssetFile());
        manager->AddAsset(std::move(image));
    }
    auto local = MakeImage(AssetPath("local"), server.URL("local"));
    local->GetAssetFile().SetLocal(true);
    manager->AddAsset(std::move(local));
    auto late = MakeImage(AssetPath("late"), server.URL("late"));
    AssetFile& lateFile = late->GetAssetFile();
    manager->AddAsset(std::move(late));
    strategy->OnAssetFileAdded(*files[0]);  // announced again: moves to the tail, queued once
    EXPECT_EQ(strategy->GetQueuedCount(), 51u);
    EXPECT_TRUE(strategy->HasPendingPass());
    lateFile.SetLocal(true);  // became local before the pass

    ASSERT_TRUE(PumpUntil([&] {
        for (AssetFile* f : files)
            if (!f->IsLocal()) return false;
        return true;
    })) << server.Total() << " requests, " << service.GetPendingCount() << " pending, " << manager->GetRunningDownloadCount();
    EXPECT_EQ(server.Total(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(server.Count("f" + std::to_string(i)), 1);
    EXPECT_EQ(strategy->GetQueuedCount(), 0u);
    EXPECT_FALSE(strategy->HasPendingPass());
}

TEST_F(AssetManagerTest, AFileAnnouncedAgainWhileDownloadingKeepsItsDownload) {
    server.Script("slow", {kHold});
    auto strategyOwned = std::make_unique<DownloadAllAssetFilesCaching>();
    DownloadAllAssetFilesCaching* strategy = strategyOwned.get();
    auto manager = MakeManager(std::move(strategyOwned));
    auto image = MakeImage(AssetPath("slow"), server.URL("slow"));
    AssetFile& file = image->GetAssetFile();
    manager->AddAsset(std::move(image));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("slow") == 1; }));
    EXPECT_EQ(strategy->GetHeldDownloadCount(), 1u);

    test::LogCapture log;
    strategy->OnAssetFileAdded(file);
    RunDue();
    EXPECT_TRUE(log.Contains("ERROR TasksContainer::Add: A task is already contained for the given key."));
    EXPECT_EQ(service.GetPendingCount(), 1u) << "the refused listener must not cancel the download";
    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return file.IsLocal(); }));
    EXPECT_EQ(server.Count("slow"), 1);
}

TEST_F(AssetManagerTest, EveryFileOfAGIFIsObservedAndAnnouncedButLocalOnesPostNothing) {
    auto strategyOwned = std::make_unique<DownloadAllAssetFilesCaching>();
    DownloadAllAssetFilesCaching* strategy = strategyOwned.get();
    auto manager = MakeManager(std::move(strategyOwned));

    auto local = MakeImage(AssetPath("local"), server.URL("local"));
    local->GetAssetFile().SetLocal(true);
    manager->AddAsset(std::move(local));
    EXPECT_FALSE(strategy->HasPendingPass());
    EXPECT_EQ(strategy->GetQueuedCount(), 0u);

    auto gif = std::make_unique<GIFAsset>();
    gif->SetLocalPath(AssetPath("g.gif"));
    gif->SetURL(server.URL("g.gif"));
    std::vector<GIFAsset::VIGFileDescription> levels(2);
    levels[0] = {AssetPath("g/0.vig"), server.URL("g0.vig"), 10, 10, {}};
    levels[1] = {AssetPath("g/1.vig"), server.URL("g1.vig"), 5, 5, {}};
    gif->SetVIGFiles(levels);
    GIFAsset* raw = gif.get();
    manager->AddAsset(std::move(gif));
    EXPECT_EQ(strategy->GetQueuedCount(), 3u);
    raw->ForEachAssetFile([&](const AssetFile& f) { EXPECT_EQ(f.GetObserver(), manager.get()); });
    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        raw->ForEachAssetFile([&](const AssetFile& f) { all = all && f.IsLocal(); });
        return all;
    }));
    EXPECT_EQ(test::TempDir::Read(dir / "doc/assets/g/1.vig"), "body of g1.vig");
    EXPECT_EQ(server.Total(), 3);
}

TEST_F(AssetManagerTest, DeletingAFileDropsTheLocalCopyButKeepsItsAddress) {
    auto manager = MakeManager();
    test::TempDir::Write(dir / "doc/assets/gone.png", "bytes");
    auto image = MakeImage(AssetPath("gone.png"), server.URL("gone"));
    AssetFile& file = image->GetAssetFile();
    file.SetLocal(true);
    manager->AddAsset(std::move(image));
    test::LogCapture log;
    {
        AssetFileRef held(file);
        manager->DeleteAssetFile(file);
    }
    EXPECT_TRUE(log.Contains("ERROR AssetManager::DeleteAssetFile: deleting asset-file with living references"));
    EXPECT_FALSE(file.IsLocal());
    EXPECT_EQ(file.GetURL(), server.URL("gone"));
    ASSERT_TRUE(PumpUntil([&] { return !test::TempDir::Exists(dir / "doc/assets/gone.png"); }));

    // A later request fetches it again.
    bool fetched = false;
    auto listener = manager->DownloadAssetFile(file);
    listener->SetContinuation([&](AssetFileRef ref) { fetched = ref.Get() == &file; });
    ASSERT_TRUE(PumpUntil([&] { return fetched; }));
    EXPECT_EQ(server.Count("gone"), 1);
}

TEST_F(AssetManagerTest, APendingPassDiesWithItsManager) {
    auto manager = MakeManager(std::make_unique<DownloadAllAssetFilesCaching>());
    manager->AddAsset(MakeImage(AssetPath("x"), server.URL("x")));
    manager.reset();
    RunDue();
    EXPECT_EQ(service.GetPendingCount(), 0u);
    EXPECT_EQ(server.Total(), 0);
}

}  // namespace
}  // namespace lorimo::nimbo::internal
