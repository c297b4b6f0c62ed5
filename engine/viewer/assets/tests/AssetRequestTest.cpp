#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/EngineScheduler.h"
#include "engine/viewer/assets/Asset.h"

namespace lorimo::viewer {
namespace {

class AssetRequestTest : public ::testing::Test {
protected:
    void SetUp() override { SetEngineScheduler(&scheduler); }
    void TearDown() override {
        scheduler.Reset();
        SetEngineScheduler(nullptr);
    }
    void Turn() { scheduler.RunPendingOperations(); }
    // A completion that records its tag and the asset it got.
    AssetRequest::Callback Record(const std::string& tag) {
        return [this, tag](Asset* asset) { runs.push_back(tag + (asset ? ":" + asset->key : ":null")); };
    }

    EngineScheduler scheduler;
    Asset asset{"k", Path(PathLocation::NONE, "/tmp/k"), "http://x/k", AssetKind::Image};
    std::vector<std::string> runs;
};

TEST_F(AssetRequestTest, CompletionsRunOnALaterTurnNeverInsideTheCausingCall) {
    AssetRequest none(nullptr, Record("none"));
    AssetRequest waiting(&asset, Record("waiting"));
    EXPECT_TRUE(runs.empty()) << "construction runs nothing";
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"none:null"})) << "only the request without asset ran";
    asset.SetStatus(Asset::Ready);
    EXPECT_EQ(runs.size(), 1u) << "SetStatus runs nothing";
    asset.SetStatus(Asset::Ready);
    Turn();
    AssetRequest late(&asset, Record("late"));
    EXPECT_EQ(runs.size(), 2u) << "a request on a ready asset does not run during construction";
    Turn();
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"none:null", "waiting:k", "late:k"})) << "each ran exactly once";
}

TEST_F(AssetRequestTest, AMovedRequestWithAPendingCompletionRunsOnceOnTheNewOne) {
    auto first = std::make_unique<AssetRequest>(&asset, Record("a"));
    asset.SetStatus(Asset::Ready);
    AssetRequest moved(std::move(*first));
    first.reset();
    EXPECT_EQ(moved.GetAsset(), &asset);
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"a:k"}));

    // Move assignment: the target's old registration is cleared, so the old asset no longer reaches it.
    Asset other("o", Path(PathLocation::NONE, "/tmp/o"), "", AssetKind::Sound);
    AssetRequest target(&other, Record("old"));
    Asset third("t", Path(PathLocation::NONE, "/tmp/t"), "", AssetKind::Swf);
    target = AssetRequest(&third, Record("new"));
    other.SetStatus(Asset::Failed);
    third.SetStatus(Asset::Failed);
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"a:k", "new:t"}));
}

TEST_F(AssetRequestTest, ADestroyedRequestOrARemovedAssetGivesNoRun) {
    {
        AssetRequest gone(&asset, Record("gone"));
        asset.SetStatus(Asset::Ready);
    }
    Turn();
    EXPECT_TRUE(runs.empty()) << "destroyed before its run";

    auto removed = std::make_unique<Asset>("r", Path(PathLocation::NONE, "/tmp/r"), "", AssetKind::Image);
    AssetRequest waiting(removed.get(), Record("waiting"));
    AssetRequest posted(nullptr, Record("posted"));
    removed->SetStatus(Asset::Ready);
    removed.reset();
    EXPECT_EQ(waiting.GetAsset(), nullptr);
    Turn();
    // The posted completion of `waiting` still runs, with null: its asset went away.
    EXPECT_EQ(runs, (std::vector<std::string>{"posted:null", "waiting:null"}));
}

TEST_F(AssetRequestTest, ReleasingTheMiddleOfThreeRunsTheOtherTwoInOrder) {
    AssetRequest a(&asset, Record("a"));
    auto b = std::make_unique<AssetRequest>(&asset, Record("b"));
    AssetRequest c(&asset, Record("c"));
    b.reset();
    asset.SetStatus(Asset::Failed);
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"a:k", "c:k"}));
}

TEST_F(AssetRequestTest, ACompletionMayDestroyItsOwnRequestAndFrameStampsReachTheAsset) {
    auto request = std::make_unique<AssetRequest>();
    *request = AssetRequest(&asset, [&](Asset* a) {
        runs.push_back(a ? "ran" : "null");
        request.reset();
    });
    request->SetFrameNumber(7);
    EXPECT_EQ(asset.GetFrameNumber(), 7);
    AssetRequest().SetFrameNumber(9);  // without an asset the stamp goes nowhere
    asset.SetStatus(Asset::Ready);
    Turn();
    EXPECT_EQ(runs, (std::vector<std::string>{"ran"}));
    EXPECT_EQ(request, nullptr);
    EXPECT_TRUE(Asset::IsReady(&asset));
    EXPECT_FALSE(Asset::IsReady(nullptr));
}

}  // namespace
}  // namespace lorimo::viewer
