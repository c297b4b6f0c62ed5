// The "Mam" and "MamRequests" documents: exact written form, round trips and the refusals.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>

#include "engine/mam/MamStorage.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::mam {
namespace {

std::unique_ptr<VIGAssetInfo> Info(int32_t w, int32_t h, std::vector<std::string> urls, const std::string& maid) {
    auto info = std::make_unique<VIGAssetInfo>(w, h);
    for (size_t i = 0; i < urls.size(); ++i) {
        AssetFileInfo file;
        file.url = urls[i];
        file.path = maid + "/" + std::to_string(i) + ".vig";
        file.localPath = Path(PathLocation::NONE, "/somewhere/" + file.path);
        info->fileInfoList.push_back(file);
    }
    return info;
}

const char* const kMamText =
    R"({"doctype":"Mam","objects":[{"fields":{"assetInfo":{"type":"VIGAssetInfo","value":{"fileInfoList":)"
    R"([{"path":"m/0.vig","url":"u0"},{"path":"m/1.vig","url":""}],"height":480,"width":640}}},"id":"ref_0",)"
    R"("type":"RefAssetInfo"}],"root":"ref_0","version":1})"
    "\n";

TEST(MamStorageTest, AssetInfoIsWrittenInTheExactFormAndReadsBack) {
    std::string text;
    ASSERT_TRUE(SerializeToString(*Info(640, 480, {"u0", ""}, "m"), text));
    EXPECT_EQ(text, kMamText);

    std::unique_ptr<AssetInfo> read;
    ASSERT_TRUE(DeserializeFromString(text, read));
    ASSERT_EQ(read->type, kAssetTypeVIG);
    const auto& vig = static_cast<const VIGAssetInfo&>(*read);
    EXPECT_EQ(vig.width, 640);
    EXPECT_EQ(vig.height, 480);
    ASSERT_EQ(vig.fileInfoList.size(), 2u);
    EXPECT_EQ(vig.fileInfoList[0].url, "u0");
    EXPECT_EQ(vig.fileInfoList[1].path, "m/1.vig");
    // The local location is never stored: it is worked out again after reading.
    EXPECT_EQ(vig.fileInfoList[0].localPath, Path(PathLocation::DEFAULT));

    // An empty file list is kept as an empty array.
    ASSERT_TRUE(SerializeToString(*Info(1, 2, {}, "m"), text));
    EXPECT_NE(text.find(R"("fileInfoList":[])"), std::string::npos);
    ASSERT_TRUE(DeserializeFromString(text, read));
    EXPECT_TRUE(static_cast<const VIGAssetInfo&>(*read).fileInfoList.empty());
}

TEST(MamStorageTest, ResultListsRoundTripWithSpecialProgressValues) {
    std::vector<AssetInfoRequestResult> results;
    results.emplace_back("a", ready, Info(10, 20, {"u"}, "a"), 100.0f);
    results.emplace_back("b", processing, nullptr, std::nanf(""));
    results.emplace_back("c", errorAssetNotFound, nullptr, INFINITY);
    results.emplace_back("d", errorNetworkCommunicationFailure, nullptr, -INFINITY);
    results.emplace_back("e", errorAssetConversionFailed, nullptr, 0.25f);

    // Numbers are written and read the same under a comma-decimal locale.
    const char* previous = std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string text;
    ASSERT_TRUE(SerializeToString(results, text));
    EXPECT_NE(text.find(R"({"assetInfo":null,"maid":"b","progress":"nan","status":"processing"})"), std::string::npos);
    EXPECT_NE(text.find(R"("progress":"inf")"), std::string::npos);
    EXPECT_NE(text.find(R"("progress":"-inf")"), std::string::npos);
    EXPECT_NE(text.find(R"("progress":0.25)"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    std::vector<AssetInfoRequestResult> read;
    ASSERT_TRUE(DeserializeFromString(text, read));
    if (previous) std::setlocale(LC_ALL, "C");
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].maid, "a");
    EXPECT_EQ(read[0].status, ready);
    EXPECT_EQ(read[0].progress, 100.0f);
    ASSERT_NE(read[0].assetInfo, nullptr);
    EXPECT_EQ(static_cast<const VIGAssetInfo&>(*read[0].assetInfo).fileInfoList.at(0).path, "a/0.vig");
    EXPECT_TRUE(std::isnan(read[1].progress));
    EXPECT_EQ(read[1].assetInfo, nullptr);
    EXPECT_EQ(read[2].progress, INFINITY);
    EXPECT_EQ(read[3].progress, -INFINITY);
    EXPECT_EQ(read[3].status, errorNetworkCommunicationFailure);
    EXPECT_EQ(read[4].status, errorAssetConversionFailed);

    ASSERT_TRUE(SerializeToString(std::vector<AssetInfoRequestResult>{}, text));
    EXPECT_NE(text.find(R"("results":[])"), std::string::npos);
    read.emplace_back();
    ASSERT_TRUE(DeserializeFromString(text, read));
    EXPECT_TRUE(read.empty());
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MamStorageTest, MalformedAssetInfoIsRefusedWithItsErrorCode) {
    const std::string good = kMamText;
    struct Case {
        std::string text;
        std::string expected;  // a log line that must appear
    } cases[] = {
        {Replace(good, R"("width":640)", R"("width":1.5)"), "error deserializing AssetInfo: InvalidObjectField"},
        {Replace(good, R"("width":640)", R"("width":640,"depth":3)"), "UnexpectedObjectField"},
        {Replace(good, R"("height":480,)", ""), "error deserializing AssetInfo: MissingObjectField"},
        {Replace(good, R"("fields":{"assetInfo":)", R"("fields":{"other":)"), "MissingObjectField"},
        {Replace(good, R"("version":1)", R"("version":2)"), "unsupported schema version: 2"},
        {Replace(good, R"("doctype":"Mam")", R"("doctype":"MamRequests")"),
         "UnexpectedDocType: MamRequests: expected Mam"},
        {Replace(good, R"("type":"VIGAssetInfo")", R"("type":"GIFAssetInfo")"), "UnregisteredType"},
        {Replace(good, R"("url":"u0")", R"("url":7)"), "InvalidObjectField"},
        {"42", "failed to parse AssetInfo from JSON"},
        {"not json", "failed to parse AssetInfo from JSON"},
        {"// comment\n" + good, "failed to parse AssetInfo from JSON"},
        {good.substr(0, good.rfind('}')) + ",}", "failed to parse AssetInfo from JSON"},
        {"\xEF\xBB\xBF" + good, "failed to parse AssetInfo from JSON"},
        {std::string(5000, '[') + std::string(5000, ']'), "failed to parse AssetInfo from JSON"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        std::unique_ptr<AssetInfo> out = Info(1, 1, {}, "x");
        AssetInfo* before = out.get();
        EXPECT_FALSE(DeserializeFromString(c.text, out)) << c.text;
        EXPECT_EQ(out.get(), before);
        EXPECT_TRUE(log.Contains(c.expected)) << c.expected << " in " << c.text;
    }
}

TEST(MamStorageTest, MalformedResultListsAreRefused) {
    std::vector<AssetInfoRequestResult> results;
    results.emplace_back("a", ready, Info(10, 20, {"u"}, "a"), 1.0f);
    std::string good;
    ASSERT_TRUE(SerializeToString(results, good));
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {Replace(good, R"("status":"ready")", R"("status":"done")"), "InvalidEnumValue"},
        {Replace(good, R"("status":"ready")", R"("status":0)"), "expected string"},
        {Replace(good, R"("maid":"a",)", R"("maid":"a","extra":1,)"), "UnexpectedObjectField"},
        {Replace(good, R"("assetInfo":{"type":"VIGAssetInfo","value":{"fileInfoList":[{"path":"a/0.vig","url":"u"}],"height":20,"width":10}},)", ""),
         "error deserializing AssetInfoRequestResults: MissingObjectField"},
        {Replace(good, R"("progress":1.0)", R"("progress":"fast")"), "InvalidObjectField"},
        {Replace(good, R"("doctype":"MamRequests")", R"("doctype":"Mam")"), "UnexpectedDocType"},
        {"[1,2", "failed to parse AssetInfoRequestResults from JSON"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        std::vector<AssetInfoRequestResult> out(2);
        EXPECT_FALSE(DeserializeFromString(c.text, out)) << c.text;
        EXPECT_EQ(out.size(), 2u);
        EXPECT_TRUE(log.Contains(c.expected)) << c.expected << " in " << c.text;
    }
}

TEST(MamStorageTest, UnknownKindsAndStatusesFailOrFallBack) {
    struct OtherInfo : AssetInfo {
        OtherInfo() : AssetInfo(static_cast<AssetType>(3)) {}
        std::unique_ptr<AssetInfo> Clone() const override { return std::make_unique<OtherInfo>(); }
    };
    test::LogCapture log;
    std::string text = "kept";
    EXPECT_FALSE(SerializeToString(OtherInfo(), text));
    std::vector<AssetInfoRequestResult> results;
    results.emplace_back("a", ready, std::make_unique<OtherInfo>(), 1.0f);
    EXPECT_FALSE(SerializeToString(results, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(log.Contains("Unknown asset type in in-memory model."));
    EXPECT_TRUE(log.Contains("EmptyVariant"));

    AssetType type = kAssetTypeVIG;
    EXPECT_TRUE(SerializeToString(kAssetTypeVIG, text));
    EXPECT_EQ(text, "VIGAssetInfo");
    EXPECT_FALSE(SerializeToString(static_cast<AssetType>(1), text));
    EXPECT_TRUE(DeserializeFromString("VIGAssetInfo", type));
    EXPECT_FALSE(DeserializeFromString("vigassetinfo", type));
    EXPECT_TRUE(log.Contains("string \"vigassetinfo\" has no corresponding AssetType"));

    EXPECT_EQ(storage::AssetStatusToStorageModel(static_cast<AssetStatus>(9)), storage::AssetStatus::ready);
    EXPECT_EQ(storage::AssetStatusFromStorageModel(static_cast<storage::AssetStatus>(-1)), ready);
    EXPECT_EQ(storage::AssetStatusFromStorageModel(storage::AssetStatus::processing), processing);
}

}  // namespace
}  // namespace lorimo::mam
