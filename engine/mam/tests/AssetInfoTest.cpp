// Asset information values: deep copies and the file list handed to the application.

#include <gtest/gtest.h>

#include "engine/mam/AssetInfo.h"

namespace lorimo::mam {
namespace {

std::unique_ptr<VIGAssetInfo> MakeInfo(std::vector<std::string> urls) {
    auto info = std::make_unique<VIGAssetInfo>(640, 480);
    for (size_t i = 0; i < urls.size(); ++i) {
        AssetFileInfo file;
        file.url = urls[i];
        file.path = "m/" + std::to_string(i) + ".vig";
        info->fileInfoList.push_back(file);
    }
    return info;
}

std::vector<std::string> Urls(const std::vector<AssetFileInfo>& files) {
    std::vector<std::string> urls;
    for (const auto& f : files) urls.push_back(f.url);
    return urls;
}

TEST(AssetInfoTest, CopiesAreDeepAndIndependent) {
    auto source = MakeInfo({"u0", "u1", "u2"});
    std::unique_ptr<AssetInfo> clone = source->Clone();
    auto* copy = static_cast<VIGAssetInfo*>(clone.get());
    ASSERT_EQ(copy->type, kAssetTypeVIG);
    EXPECT_EQ(copy->width, 640);
    EXPECT_EQ(copy->height, 480);
    ASSERT_EQ(copy->fileInfoList.size(), 3u);
    copy->fileInfoList[1].url = "changed";
    EXPECT_EQ(source->fileInfoList[1].url, "u1");

    AssetInfoRequestResult empty;
    EXPECT_EQ(empty.status, errorNetworkCommunicationFailure);
    EXPECT_EQ(empty.progress, 0.0f);
    AssetInfoRequestResult emptyCopy(empty);
    EXPECT_EQ(emptyCopy.assetInfo, nullptr);

    AssetInfoRequestResult full("m", ready, std::move(source), 0.5f);
    AssetInfoRequestResult fullCopy(full);
    ASSERT_NE(fullCopy.assetInfo, nullptr);
    EXPECT_NE(fullCopy.assetInfo.get(), full.assetInfo.get());
    EXPECT_EQ(fullCopy.maid, "m");
    EXPECT_EQ(fullCopy.progress, 0.5f);
    AssetInfoRequestResult assigned;
    assigned = full;
    EXPECT_NE(assigned.assetInfo.get(), full.assetInfo.get());
}

TEST(AssetInfoTest, FileListDropsFilesWithoutUrlByMovingTheLastOneIn) {
    struct Case {
        std::vector<std::string> urls;
        std::vector<std::string> expected;
    } cases[] = {
        {{"u0", "", "u2", "u3"}, {"u0", "u3", "u2"}},
        {{}, {}},
        {{"", ""}, {}},
        {{"u0", "", ""}, {"u0"}},
        {{"", "u1"}, {"u1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Urls(GetFileInfoList(*MakeInfo(c.urls))), c.expected);
}

TEST(AssetInfoTest, DimensionsOnlyForVIGImages) {
    float w = -1, h = -1;
    EXPECT_TRUE(GetAssetDimensions(*MakeInfo({}), w, h));
    EXPECT_EQ(w, 640.0f);
    EXPECT_EQ(h, 480.0f);

    struct OtherInfo : AssetInfo {
        OtherInfo() : AssetInfo(static_cast<AssetType>(7)) {}
        std::unique_ptr<AssetInfo> Clone() const override { return std::make_unique<OtherInfo>(); }
    } other;
    w = h = -1;
    EXPECT_FALSE(GetAssetDimensions(other, w, h));
    EXPECT_EQ(w, -1.0f);
    EXPECT_TRUE(GetFileInfoList(other).empty());
}

}  // namespace
}  // namespace lorimo::mam
