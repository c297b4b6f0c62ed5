// The application-side wrapper: results as shared objects matched to the ids by position, or as
// "MamRequests" text.

#include <gtest/gtest.h>

#include "engine/mam/bridge/LOMediaAssetManager.h"
#include "engine/mam/tests/MamTestSupport.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::mam {
namespace {

class LOMediaAssetManagerTest : public test::HTTPFixture {
protected:
    void SetUp() override {
        HTTPFixture::SetUp();
        wrapper = std::make_unique<LOMediaAssetManager>(CreateMediaAssetManager(std::make_unique<MasClient>(server.Base())),
                                                        dir / "cache");
    }
    void TearDown() override {
        wrapper->shutdown();
        wrapper.reset();
        HTTPFixture::TearDown();
    }
    lorimo::test::TempDir dir;
    std::unique_ptr<LOMediaAssetManager> wrapper;
};

TEST_F(LOMediaAssetManagerTest, ResultsBecomeObjectsInIdOrder) {
    server.Answer(
        R"({"firstIndex":0,"count":2,"totalCount":2,"items":[)"
        R"({"mediaAssetId":"a","vig":{"status":{"state":"ready","percentage":100},"result":{"urls":["u0",""],"dimensions":{"width":4,"height":4}}}},)"
        R"({"mediaAssetId":"c","vig":{"status":{"state":"inprogress","percentage":10},"result":{"urls":["v0","v1"],"dimensions":{"width":4,"height":4}}}}]})");
    std::vector<std::shared_ptr<LOAssetInfoRequestResult>> got;
    bool done = false;
    wrapper->requestAssetInfoWithAssetIds({"a", "b", "c"}, [&](const auto& results) {
        got = results;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]->status(), LOAssetInfoRequestResult::kReady);
    ASSERT_NE(got[0]->assetInfo(), nullptr);
    ASSERT_EQ(got[0]->assetInfo()->fileInfoList().size(), 1u);  // the file without a url is left out
    EXPECT_EQ(got[0]->assetInfo()->fileInfoList()[0]->url(), "u0");
    EXPECT_EQ(got[0]->assetInfo()->fileInfoList()[0]->path(), dir / "cache/a/0.vig");

    EXPECT_EQ(got[1]->status(), LOAssetInfoRequestResult::kFailed);
    EXPECT_EQ(got[1]->progress(), 0.0f);
    EXPECT_EQ(got[1]->assetInfo(), nullptr);

    EXPECT_EQ(got[2]->status(), LOAssetInfoRequestResult::kProcessing);
    EXPECT_EQ(got[2]->progress(), 10.0f);
    ASSERT_NE(got[2]->assetInfo(), nullptr);
    EXPECT_EQ(got[2]->assetInfo()->getAssetFileInfoList().size(), 2u);

    // Registered ids as text; an empty request still answers, on a later turn.
    std::string text;
    wrapper->requestAssetInfoStringWithAssetIds({"a"}, [&](const std::string& t) { text = t; });
    ASSERT_TRUE(PumpUntil([&] { return !text.empty(); }));
    EXPECT_NE(text.find(R"("maid":"a")"), std::string::npos);
    EXPECT_NE(text.find(R"("status":"ready")"), std::string::npos);
    EXPECT_NE(text.find(R"("url":"u0")"), std::string::npos);

    bool emptyDone = false;
    wrapper->requestAssetInfoWithAssetIds({}, [&](const auto& results) {
        EXPECT_TRUE(results.empty());
        emptyDone = true;
    });
    EXPECT_FALSE(emptyDone);
    ASSERT_TRUE(PumpUntil([&] { return emptyDone; }));

    EXPECT_EQ(wrapper->getVersion(), 1);
    EXPECT_NE(wrapper->getNativePointer(), nullptr);
}

TEST(LOMediaAssetManagerFactoryTest, StatusesOutsideTheTableStayReady) {
    AssetInfoRequestResult odd("m", static_cast<AssetStatus>(9), nullptr, 0.25f);
    LOAssetInfoRequestResult converted(odd);
    EXPECT_EQ(converted.status(), LOAssetInfoRequestResult::kReady);
    EXPECT_EQ(converted.progress(), 0.25f);

    lorimo::test::TempDir dir;
    std::shared_ptr<LOMediaAssetManagerProtocol> made = LOMediaAssetManagerFactory().createWithCacheDir(dir / "c");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(lorimo::test::TempDir::Exists(dir / "c/assetRegistry.db"));
    made->shutdown();
}

}  // namespace
}  // namespace lorimo::mam
