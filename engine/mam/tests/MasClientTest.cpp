// The media-asset service client against a real HTTP server on 127.0.0.1: every answer, good or
// malformed, gives one result per requested id, in request order.

#include <gtest/gtest.h>

#include "engine/mam/MasClient.h"
#include "engine/mam/tests/MamTestSupport.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::mam {
namespace {

std::string Page(const std::string& items) {
    return R"({"firstIndex":0,"count":1,"totalCount":1,"items":[)" + items + "]}";
}
std::string Ready(const std::string& maid, const std::string& extra = "") {
    return R"({"mediaAssetId":")" + maid +
           R"(","vig":{"status":{"state":"ready","percentage":100)" + extra +
           R"(},"result":{"urls":["u0","u1"],"dimensions":{"width":640,"height":480}}}})";
}

class MasClientTest : public test::HTTPFixture {
protected:
    std::vector<AssetInfoRequestResult> Request(const std::vector<std::string>& ids) {
        std::vector<AssetInfoRequestResult> got;
        bool done = false;
        client.RequestAssetInfo(ids, [&](std::vector<AssetInfoRequestResult>& results) {
            got = std::move(results);
            done = true;
        });
        EXPECT_FALSE(done);  // never inside the call
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return got;
    }
    MasClient client{server.Base()};
};

TEST_F(MasClientTest, SendsOneRequestAndBuildsReadyInformation) {
    server.Answer(Page(Ready("b")));
    std::vector<AssetInfoRequestResult> results = Request({"a", "b"});
    EXPECT_EQ(server.Bodies(), std::vector<std::string>{"{\"ids\":[\"a\",\"b\"]}\n"});
    EXPECT_EQ(server.ContentTypes(), std::vector<std::string>{"application/json"});
    EXPECT_EQ(client.GetPendingCount(), 0u);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].maid, "a");
    EXPECT_EQ(results[0].status, errorAssetNotFound);
    EXPECT_EQ(results[1].maid, "b");
    EXPECT_EQ(results[1].status, ready);
    EXPECT_EQ(results[1].progress, 100.0f);
    ASSERT_NE(results[1].assetInfo, nullptr);
    const auto& vig = static_cast<const VIGAssetInfo&>(*results[1].assetInfo);
    EXPECT_EQ(vig.width, 640);
    EXPECT_EQ(vig.height, 480);
    ASSERT_EQ(vig.fileInfoList.size(), 2u);
    EXPECT_EQ(vig.fileInfoList[0].url, "u0");
    EXPECT_EQ(vig.fileInfoList[0].path, "b/0.vig");
    EXPECT_EQ(vig.fileInfoList[1].path, "b/1.vig");
    EXPECT_EQ(vig.fileInfoList[1].localPath, Path(PathLocation::DEFAULT));

    // An id asked for twice gets two results, each with its own information.
    results = Request({"b", "b"});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].status, ready);
    EXPECT_EQ(results[1].status, ready);
    EXPECT_NE(results[0].assetInfo.get(), results[1].assetInfo.get());
}

TEST_F(MasClientTest, EveryAnswerMapsToOneStatusPerId) {
    const std::string inprogress42 = R"({"mediaAssetId":"a","vig":{"status":{"state":"inprogress","percentage":42}}})";
    struct Case {
        const char* name;
        std::string body;
        int httpStatus;
        std::vector<AssetStatus> statuses;  // for ids a, b
        std::vector<float> progress;
        std::vector<bool> info;
    } cases[] = {
        {"http error", Page(Ready("a")), 500, {errorNetworkCommunicationFailure, errorNetworkCommunicationFailure}, {0, 0}, {false, false}},
        {"not json", "{oops", 200, {errorNetworkCommunicationFailure, errorNetworkCommunicationFailure}, {0, 0}, {false, false}},
        {"no totalCount", R"({"firstIndex":0,"count":1,"items":[]})", 200,
         {errorNetworkCommunicationFailure, errorNetworkCommunicationFailure}, {0, 0}, {false, false}},
        {"items not an array", R"({"firstIndex":0,"count":1,"totalCount":1,"items":{}})", 200,
         {errorNetworkCommunicationFailure, errorNetworkCommunicationFailure}, {0, 0}, {false, false}},
        {"empty items", Page(""), 200, {errorAssetNotFound, errorAssetNotFound}, {0, 0}, {false, false}},
        {"error summary text", Page(Ready("a", R"(,"error_summary":"boom")")), 200,
         {errorAssetConversionFailed, errorAssetNotFound}, {100, 0}, {false, false}},
        {"error summary null", Page(Ready("a", R"(,"error_summary":null)")), 200, {ready, errorAssetNotFound}, {100, 0}, {true, false}},
        {"ready without result", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"}}})"), 200,
         {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"duplicate and unrequested items",
         Page(Ready("b") + "," + R"({"mediaAssetId":"b","vig":{"status":{"state":"failed"}}},)" + Ready("zz")), 200,
         {errorAssetNotFound, ready}, {0, 100}, {false, true}},
        {"item without id and items of other kinds", Page(R"({"vig":{}},7,null,[1],)" + Ready("b")), 200,
         {errorAssetNotFound, ready}, {0, 100}, {false, true}},
        {"in progress without result", Page(inprogress42), 200, {processing, errorAssetNotFound}, {42, 0}, {false, false}},
        {"in progress with dimensions",
         Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"inprogress","percentage":50},"result":{"urls":["x"],"dimensions":{"width":2,"height":3}}}})"),
         200, {processing, errorAssetNotFound}, {50, 0}, {true, false}},
        {"other state", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"failed","percentage":70}}})"), 200,
         {errorAssetConversionFailed, errorAssetNotFound}, {0, 0}, {false, false}},
        // Values of the wrong type or out of bounds never reach the reader.
        {"width as text", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"},"result":{"urls":["x"],"dimensions":{"width":"640","height":3}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"in-progress width as text", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"inprogress","percentage":5},"result":{"urls":["x"],"dimensions":{"width":"640","height":3}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"percentage as array", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"inprogress","percentage":[1]}}})"), 200,
         {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"huge width", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"},"result":{"urls":["x"],"dimensions":{"width":1e12,"height":3}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"zero height", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"},"result":{"urls":["x"],"dimensions":{"width":1,"height":0}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"no files", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"},"result":{"urls":[],"dimensions":{"width":1,"height":1}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"url as object", Page(R"({"mediaAssetId":"a","vig":{"status":{"state":"ready"},"result":{"urls":[{}],"dimensions":{"width":1,"height":1}}}})"),
         200, {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"vig as array", Page(R"({"mediaAssetId":"a","vig":[1]})"), 200,
         {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
        {"summary as array", Page(Ready("a", R"(,"error_summary":[1])")), 200,
         {errorNetworkCommunicationFailure, errorAssetNotFound}, {0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer(c.body, c.httpStatus);
        std::vector<AssetInfoRequestResult> results = Request({"a", "b"});
        ASSERT_EQ(results.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(results[i].maid, i == 0 ? "a" : "b");
            EXPECT_EQ(results[i].status, c.statuses[i]) << i;
            EXPECT_EQ(results[i].progress, c.progress[i]) << i;
            EXPECT_EQ(results[i].assetInfo != nullptr, c.info[i]) << i;
        }
    }
}

TEST_F(MasClientTest, LogsTheReasonOfAFailedAnswer) {
    lorimo::test::LogCapture log;
    server.Answer(R"({"firstIndex":0,"count":1,"items":[]})");
    Request({"a"});
    EXPECT_TRUE(log.Contains("ERROR MatchObjectSchema: failed to match field: totalCount (missing key)"));
    EXPECT_TRUE(log.Contains("ERROR MasClient: failed to parse response json"));
    server.Answer("", 404);
    Request({"a"});
    EXPECT_TRUE(log.Contains("ERROR MasClient: Failed to parse MAS response"));
    server.Answer(Page(Ready("a", R"(,"error_summary":"disk full")")));
    Request({"a"});
    EXPECT_TRUE(log.Contains(R"(ERROR MasClient::ParseVIGItem: server side error for "a": "disk full")"));
}

TEST_F(MasClientTest, ShutdownCancelsRequestsInFlight) {
    server.Hold(true);
    server.Answer(Page(Ready("a")));
    bool called = false;
    client.RequestAssetInfo({"a"}, [&](std::vector<AssetInfoRequestResult>&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return server.Bodies().size() == 1; }));
    client.Shutdown();
    server.Hold(false);
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace lorimo::mam
