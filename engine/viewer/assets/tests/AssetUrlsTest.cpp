#include <gtest/gtest.h>

#include <string>

#include "engine/viewer/assets/AssetUrls.h"

namespace lorimo::viewer {
namespace {

const std::string kS = asset_hosts::kStorage;
const std::string kS2 = asset_hosts::kStorageRegional;
const std::string kM = asset_hosts::kMedia;
const std::string kB = StaticHost("0103");

TEST(AssetUrlsTest, RewriteRulesTable) {
    struct Case {
        AssetUrlRewriteOptions options;
        std::string in;
        std::string out;
    };
    const AssetUrlRewriteOptions off, https{true, false, false}, cloud{false, true, false}, proxy{false, false, true};
    const Case cases[] = {
        {off, "http://" + StaticHost("0101") + "/a.png", "http://" + StaticHost("0101") + "/a.png"},
        {off, "http://b." + kS + "/x", "http://b." + kS + "/x"},
        // force https: the storage form once, the scheme once.
        {https, "http://b." + kS + "/x/y.png", "https://" + kS + "/b/x/y.png"},
        {https, "https://b." + kS + "/x", "https://" + kS + "/b/x"},
        {https, "http://h/p?u=http://q", "https://h/p?u=http://q"},
        {https, "https://h/p/b." + kS + "/x", "https://h/p/b." + kS + "/x"},
        {https, "http://" + StaticHost("0104") + "." + kS + "/k", "https://" + kS2 + "/" + StaticHost("0104") + "/k"},
        {https, "no-scheme." + kS + "/x", "no-scheme." + kS + "/x"},
        // cloud: recognised static hosts and the canonical bucket in both forms go to the media host.
        {cloud, "https://" + StaticHost("0102") + "/i/a.png", "https://" + kM + "/i/a.png"},
        {cloud, "https://" + StaticHost("0501") + "/a", "https://" + kM + "/a"},
        {cloud, "https://" + StaticHost("0104") + "/a", "https://" + StaticHost("0104") + "/a"},
        {cloud, "https://" + StaticHost("0601") + "/a", "https://" + StaticHost("0601") + "/a"},
        {cloud, "https://" + StaticHost("0100") + "/a", "https://" + StaticHost("0100") + "/a"},
        {cloud, "https://" + kB + "." + kS + "/a", "https://" + kM + "/a"},
        {cloud, "https://" + kS + "/" + kB + "/a", "https://" + kM + "/a"},
        {cloud, "https://x/" + StaticHost("0101") + "/a", "https://x/" + StaticHost("0101") + "/a"},
        {proxy, "https://i.ytimg.com/vi/abc/0.jpg?abc", "https://" + std::string(asset_hosts::kYouTubeProxy) + "/abc/0.jpg?abc"},
        {{true, true, false}, "http://" + StaticHost("0103") + "/a", "https://" + kM + "/a"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewriteAssetUrl(c.options, c.in), c.out) << c.in;
}

TEST(AssetUrlsTest, DerivedUrls) {
    EXPECT_EQ(GetPdfPageUrl("https://h/doc.pdf", 2), "https://h/doc_pdf_page_2.swf");
    EXPECT_EQ(GetPdfPageUrl("abc", 2), "");
    EXPECT_EQ(GetPdfPageUrl("abcd", 0), "_pdf_page_0.swf");
    EXPECT_EQ(GetYouTubeThumbnailUrl("abc", false), "https://i.ytimg.com/vi/abc/mqdefault.jpg?abc");
    EXPECT_EQ(GetYouTubeThumbnailUrl("abc", true), "https://i.ytimg.com/vi/abc/0.jpg?abc");
    EXPECT_EQ(GetVimeoDescriptionUrl("77"), "https://vimeo.com/api/v2/video/77.json");
    EXPECT_EQ(GetEmbeddedVideoThumbnailUrl("https://" + StaticHost("0201") + "/media/v/clip.mp4"),
              "https://" + kB + "/converted/v/clip.jpg");
    EXPECT_EQ(ReplaceLastExtension("abc", ".jpg"), "abc.jpg");
    EXPECT_EQ(ReplaceLastExtension("https://h.com/clip", ".jpg"), "https://h.jpg") << "the last dot, also in the host";
}

}  // namespace
}  // namespace lorimo::viewer
