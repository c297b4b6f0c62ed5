// The media asset manager over a real registry and a real service client talking to a test
// server: answers in request order, what is stored, deferred dispatch, shutdown and snapshots.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "engine/mam/MediaAssetManager.h"
#include "engine/mam/tests/MamTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::mam {
namespace {

std::string ReadyItem(const std::string& maid) {
    return R"({"mediaAssetId":")" + maid +
           R"(","vig":{"status":{"state":"ready","percentage":100},"result":{"urls":["u0"],"dimensions":{"width":8,"height":6}}}})";
}
std::string ProcessingItem(const std::string& maid) {
    return R"({"mediaAssetId":")" + maid + R"(","vig":{"status":{"state":"inprogress","percentage":30}}})";
}
std::string Page(const std::string& items) {
    return R"({"firstIndex":0,"count":1,"totalCount":1,"items":[)" + items + "]}";
}

std::vector<std::string> Ids(const std::string& body) {
    // The ids of a request body, sorted (a dispatch sends them in no particular order).
    std::vector<std::string> ids;
    size_t at = body.find('[');
    while ((at = body.find('"', at)) != std::string::npos) {
        const size_t end = body.find('"', at + 1);
        ids.push_back(body.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

class MediaAssetManagerTest : public test::HTTPFixture {
protected:
    void SetUp() override {
        HTTPFixture::SetUp();
        manager = CreateMediaAssetManager(std::make_unique<MasClient>(server.Base()));
        ASSERT_EQ(manager->Init(cache), kNoError);
    }
    void TearDown() override {
        manager->Shutdown();
        manager.reset();
        HTTPFixture::TearDown();
    }
    std::vector<AssetInfoRequestResult> Query(const std::vector<std::string>& ids) {
        std::vector<AssetInfoRequestResult> got;
        bool done = false;
        manager->QueryAssetInfo(ids, [&](std::vector<AssetInfoRequestResult>& results) {
            got = std::move(results);
            done = true;
        });
        EXPECT_FALSE(done);  // never inside the call
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return got;
    }
    void Register(const std::string& maid) {
        server.Answer(Page(ReadyItem(maid)));
        ASSERT_EQ(Query({maid}).at(0).status, ready);
    }

    lorimo::test::TempDir dir;
    Path cache{PathLocation::NONE, dir / "mediaAssets"};
    std::unique_ptr<IMediaAssetManager> manager;
};

TEST_F(MediaAssetManagerTest, RegistryAndServiceAnswersMergeInRequestOrder) {
    Register("b");
    server.Answer(Page(ReadyItem("a") + "," + ProcessingItem("c")));
    std::vector<AssetInfoRequestResult> results = Query({"a", "b", "c"});
    EXPECT_EQ(server.Bodies().back(), "{\"ids\":[\"a\",\"c\"]}\n");
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].maid, "a");
    EXPECT_EQ(results[0].status, ready);
    EXPECT_EQ(results[1].maid, "b");
    EXPECT_EQ(results[1].status, ready);
    EXPECT_EQ(results[1].progress, 1.0f);
    EXPECT_EQ(results[2].maid, "c");
    EXPECT_EQ(results[2].status, processing);
    for (size_t i : {0, 1}) {
        const auto& vig = static_cast<const VIGAssetInfo&>(*results[i].assetInfo);
        EXPECT_EQ(vig.fileInfoList.at(0).localPath,
                  Path(PathLocation::NONE, dir / ("mediaAssets/" + results[i].maid + "/0.vig")));
    }

    // Only ready answers were stored.
    std::vector<std::string> ids = manager->GetAssetIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(manager->GetAssetInfo("a").size(), 1u);
    EXPECT_TRUE(manager->GetAssetInfo("c").empty());

    // Everything registered, or nothing asked: no request, and the answer comes on a later turn.
    const size_t requests = server.Bodies().size();
    results = Query({"b", "a", "b"});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].maid, "a");
    EXPECT_EQ(results[2].status, ready);
    EXPECT_TRUE(Query({}).empty());
    EXPECT_EQ(server.Bodies().size(), requests);
}

// A registry row that does not read back (here: a width no answer may carry, as a bundle made
// elsewhere could bring) is asked of the service again, and the answer replaces it.
TEST_F(MediaAssetManagerTest, ARowOutOfBoundsIsAskedAgainAndReplaced) {
    Register("b");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "mediaAssets/assetRegistry.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, R"(UPDATE maid_to_info SET info = replace(info, '"width":8', '"width":-5'))", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }
    server.Answer(Page(ReadyItem("b")));
    const size_t requests = server.Bodies().size();
    std::vector<AssetInfoRequestResult> results = Query({"b"});
    ASSERT_EQ(server.Bodies().size(), requests + 1);
    EXPECT_EQ(server.Bodies().back(), "{\"ids\":[\"b\"]}\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ready);
    std::vector<std::unique_ptr<AssetInfo>> stored = manager->GetAssetInfo("b");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(static_cast<const VIGAssetInfo&>(*stored[0]).width, 8);
}

TEST_F(MediaAssetManagerTest, IdsThatWouldLeaveTheCacheGetNoLocalFile) {
    server.Answer(Page(ReadyItem("../up")));
    std::vector<AssetInfoRequestResult> results = Query({"../up"});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_NE(results[0].assetInfo, nullptr);
    EXPECT_EQ(static_cast<const VIGAssetInfo&>(*results[0].assetInfo).fileInfoList.at(0).localPath,
              Path(PathLocation::DEFAULT));
    // Its row is never answered from the registry: the id counts as missing there.
    EXPECT_TRUE(manager->GetAssetInfo("../up").empty());
    const size_t requests = server.Bodies().size();
    Query({"../up"});
    EXPECT_EQ(server.Bodies().size(), requests + 1);
}

TEST_F(MediaAssetManagerTest, DeferredQueriesAreSentTogetherAndGetTheirOwnCopies) {
    server.Answer(Page(ReadyItem("x") + "," + ReadyItem("y")));
    std::vector<AssetInfoRequestResult> first, second, late;
    bool lateCalled = false;
    manager->QueryAssetInfoDeferred({"x", "y"}, [&](std::vector<AssetInfoRequestResult>& r) {
        first = std::move(r);
        manager->QueryAssetInfoDeferred({"x"}, [&](std::vector<AssetInfoRequestResult>& r2) {
            late = std::move(r2);
            lateCalled = true;
        });
    });
    manager->QueryAssetInfoDeferred({"y"}, [&](std::vector<AssetInfoRequestResult>& r) { second = std::move(r); });
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.Bodies().empty());  // nothing before the dispatch

    manager->DispatchDeferredQuery();
    ASSERT_TRUE(PumpUntil([&] { return !second.empty(); }));
    ASSERT_EQ(server.Bodies().size(), 1u);
    EXPECT_EQ(Ids(server.Bodies()[0]), (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].maid, "x");
    EXPECT_EQ(first[1].maid, "y");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].maid, "y");
    ASSERT_NE(second[0].assetInfo, nullptr);
    EXPECT_NE(second[0].assetInfo.get(), first[1].assetInfo.get());

    // The query deferred from inside a callback waits for the next dispatch.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(lateCalled);
    manager->DispatchDeferredQuery();
    ASSERT_TRUE(PumpUntil([&] { return lateCalled; }));
    EXPECT_EQ(late.at(0).status, ready);
}

TEST_F(MediaAssetManagerTest, ShutdownDropsTheCallbacksOfPendingQueries) {
    server.Hold(true);
    server.Answer(Page(ReadyItem("a")));
    bool called = false;
    manager->QueryAssetInfo({"a"}, [&](std::vector<AssetInfoRequestResult>&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return server.Bodies().size() == 1; }));
    manager->Shutdown();
    server.Hold(false);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(called);
}

TEST_F(MediaAssetManagerTest, SnapshotsCopyTheRegistryAndReopenIt) {
    Register("a");
    const Path destination(PathLocation::NONE, dir / "snapshot.db");
    lorimo::test::TempDir::Write(dir / "snapshot.db", "old");
    ASSERT_TRUE(manager->SaveAssetRegistrySnapshot(destination));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "snapshot.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT maid FROM maid_to_info", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "a");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    EXPECT_EQ(lorimo::test::TempDir::EntryCount(dir.path()), 2u);  // no temporary file left behind

    lorimo::test::LogCapture log;
    EXPECT_FALSE(manager->SaveAssetRegistrySnapshot(Path(PathLocation::NONE, dir / "missing/dir/x.db")));
    EXPECT_TRUE(log.Contains("MediaAssetManager::SaveAssetRegistrySnapshot: Failed to copy"));
    EXPECT_EQ(manager->GetAssetInfo("a").size(), 1u);  // open again
}

// A replacement client that answers with a fixed number of results.
class CountingClient final : public IMasClient {
public:
    explicit CountingClient(size_t count) : count_(count) {}
    void Init() override {}
    void Shutdown() override {}
    void RequestAssetInfo(const std::vector<std::string>&, AssetInfoCallback callback) override {
        std::vector<AssetInfoRequestResult> results(count_);
        callback(results);
    }

private:
    size_t count_;
};

TEST(MediaAssetManagerCountTest, AnUnexpectedResultCountGivesAnEmptyList) {
    lorimo::test::TempDir dir;
    std::unique_ptr<IMediaAssetManager> manager = CreateMediaAssetManager(std::make_unique<CountingClient>(1));
    ASSERT_EQ(manager->Init(Path(PathLocation::NONE, dir / "c")), kNoError);
    lorimo::test::LogCapture log;
    std::vector<AssetInfoRequestResult> got(5);
    manager->QueryAssetInfo({"a", "b"}, [&](std::vector<AssetInfoRequestResult>& r) { got = std::move(r); });
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.Contains("ERROR MediaAssetManager: unexpected number of results: 1/2."));

    // Deferred queries then get an error result for each of their ids, never a missing one.
    std::vector<AssetInfoRequestResult> deferred;
    manager->QueryAssetInfoDeferred({"a", "b"}, [&](std::vector<AssetInfoRequestResult>& r) { deferred = std::move(r); });
    manager->DispatchDeferredQuery();
    ASSERT_EQ(deferred.size(), 2u);
    EXPECT_EQ(deferred[0].maid, "a");
    EXPECT_EQ(deferred[1].status, errorNetworkCommunicationFailure);
    manager->Shutdown();
}

TEST(MediaAssetManagerCountTest, InitReportsTheRegistryErrorAndTextFormsRoundTrip) {
    lorimo::test::TempDir dir;
    lorimo::test::TempDir::Write(dir / "c/assetRegistry.db", "");
    std::unique_ptr<IMediaAssetManager> manager = CreateMediaAssetManager(std::make_unique<CountingClient>(0));
    EXPECT_EQ(manager->Init(Path(PathLocation::NONE, dir / "c")), kDBInvalidApplicationID);
    manager->Shutdown();

    std::vector<AssetInfoRequestResult> results;
    results.emplace_back("m", processing, nullptr, 0.5f);
    const std::string text = AssetInfoRequestResultsToString(results);
    EXPECT_NE(text.find(R"("status":"processing")"), std::string::npos);
    std::vector<AssetInfoRequestResult> back = AssetInfoRequestResultsFromString(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].maid, "m");
    lorimo::test::LogCapture log;
    EXPECT_TRUE(AssetInfoRequestResultsFromString("[]").empty());
    EXPECT_TRUE(log.Contains("AssetInfoRequestResultsFromString: could not deserialize"));
}

}  // namespace
}  // namespace lorimo::mam
