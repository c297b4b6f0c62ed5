#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/document/StyleIndex.h"
#include "engine/viewer/assets/AssetPaths.h"
#include "engine/viewer/assets/AssetUrls.h"
#include "engine/viewer/scene/BuiltInSymbols.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/Crc64.h"
#include "foundation/PathContainment.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;

// Source file name, online id, offline id, URL (the constructor's order).
MediaAsset Media(std::string online, std::string url, std::string source = "", std::string offline = "") {
    return MediaAsset(std::move(source), std::move(online), std::move(offline), std::move(url));
}

std::unique_ptr<ZVideoEmbedded> Video(const char* type, const char* id, const char* url, bool letterbox) {
    static tl::StyleIndex styles;
    tl::ZVideo document;
    document.setVideoType(type);
    document.setOnlineAssetId(id);
    document.setOnlineAssetUrl(url);
    document.setLetterboxYoutubeThumbnail(letterbox);
    return std::make_unique<ZVideoEmbedded>(nullptr, document, document.style(styles));
}

TEST(AssetPathsTest, NamesAreTheIdAndTheCrcOfAllFourTexts) {
    EXPECT_EQ(ComputeCrc64("123456789", 9), 0x62ec59e3f1a4f00aull);
    EXPECT_EQ(GetMediaAssetName(MediaAsset()), "851e1db88eeae990");
    EXPECT_EQ(GetMediaAssetFileName(MediaAsset()), "851e1db88eeae990") << "no extension";
    EXPECT_TRUE(std::regex_match(GetMediaAssetName(Media("abc", "")), std::regex("abc-[0-9a-f]{16}")));
    EXPECT_EQ(GetMediaAssetName(Media("", "", "", "x1")).substr(0, 3), "x1-");
    const MediaAsset base = Media("id", "https://h/a.png", "a.png", "off");
    EXPECT_EQ(GetMediaAssetName(base), GetMediaAssetName(Media("id", "https://h/a.png", "a.png", "off")));
    for (const MediaAsset& changed : {Media("id2", "https://h/a.png", "a.png", "off"), Media("id", "https://h/b.png", "a.png", "off"),
                                      Media("id", "https://h/a.png", "b.png", "off"), Media("id", "https://h/a.png", "a.png", "of")})
        EXPECT_NE(GetMediaAssetName(changed), GetMediaAssetName(base));
    EXPECT_EQ(GetPdfPageName(base, 3), GetMediaAssetName(base) + "_page_3");
}

TEST(AssetPathsTest, EachOperationPutsItsFileInItsFolder) {
    AssetPathGenerator generator(Path(PathLocation::NONE, "/a"), Path(PathLocation::NONE, "/s"));
    const MediaAsset photo = Media("p", "https://h/x/photo.png");
    const std::string name = GetMediaAssetName(photo);
    struct Case {
        const char* what;
        Path got;
        std::string expected;
    };
    const Case cases[] = {
        {"image by URL", generator.GetImagePath(photo), "/a/images/" + name + ".png"},
        {"image by source", generator.GetImagePath(Media("p", "", "logo.svg")),
         "/a/images/" + GetMediaAssetName(Media("p", "", "logo.svg")) + ".svg"},
        {"mpeg sound", generator.GetSoundPath(Media("s", "https://h/a.wav"), "audio/mpeg"),
         "/a/sounds/" + GetMediaAssetName(Media("s", "https://h/a.wav")) + ".mp3"},
        {"m4a sound", generator.GetSoundPath(Media("s", "https://h/a.wav"), "audio/mp4a-latm"),
         "/a/sounds/" + GetMediaAssetName(Media("s", "https://h/a.wav")) + ".m4a"},
        {"other sound type", generator.GetSoundPath(Media("s", "https://h/a.wav"), "audio/wav"),
         "/a/sounds/" + GetMediaAssetName(Media("s", "https://h/a.wav")) + ".wav"},
        {"video", generator.GetVideoPath(Media("v", "https://h/m/clip.mp4")), "/a/videos/clip.mp4"},
        {"video without URL", generator.GetVideoPath(Media("v", "")), ""},
        {"embedded thumbnail", generator.GetEmbeddedVideoThumbnailPath(Media("v", "https://h/m/clip.mp4")),
         "/a/videos/thumb_clip.mp4.jpg"},
        {"YouTube without letterbox", generator.GetYouTubeThumbnailPath(Media("abc", ""), false),
         "/a/videos/thumb_abc_nonletterbox.jpg"},
        {"YouTube with letterbox", generator.GetYouTubeThumbnailPath(Media("abc", ""), true), "/a/videos/thumb_abc.jpg"},
        {"Vimeo", generator.GetVimeoThumbnailPath(Media("77", "")), "/a/videos/thumb_77.jpg"},
        {"Vimeo without id", generator.GetVimeoThumbnailPath(Media("", "u")), ""},
        {"PDF page", generator.GetPdfPagePath(photo, 3), "/a/swfs/" + name + "_page_3.swf"},
        {"font", generator.GetFontPath("fonts/a/Face.keg"), "/s/fonts/fonts/a/Face.keg"},
        {"own SWF", generator.GetSwfPath(Media("zz", "https://h/s.swf")),
         "/a/swfs/" + GetMediaAssetName(Media("zz", "https://h/s.swf")) + ".swf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.GetString(), c.expected) << c.what;
}

TEST(AssetPathsTest, BuiltInSymbolsComeFromTheSharedRootOnlyWhenTheRootsDiffer) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", BuiltInSymbolIds()[5]);
    const MediaAsset symbol = Media(hex, "https://h/s.swf");
    const std::string file = GetMediaAssetFileName(symbol);
    EXPECT_EQ(BuiltInSymbolIds().size(), 1442u);
    EXPECT_EQ(AssetPathGenerator(Path(PathLocation::NONE, "/a"), Path(PathLocation::NONE, "/s")).GetSwfPath(symbol).GetString(),
              "/s/symbols/" + file);
    EXPECT_EQ(AssetPathGenerator(Path(PathLocation::NONE, "/a"), Path(PathLocation::NONE, "/a")).GetSwfPath(symbol).GetString(),
              "/a/swfs/" + file);
    EXPECT_FALSE(IsBuiltInSymbol("zz"));
    EXPECT_FALSE(IsBuiltInSymbol(""));
}

TEST(AssetPathsTest, WorkerLocationOnlyForTheFlaggedKinds) {
    AssetPathGenerator generator(Path(PathLocation::CACHE, "a"), Path(PathLocation::CACHE, "s"), true);
    const MediaAsset m = Media("p", "https://h/x/photo.png");
    EXPECT_EQ(generator.GetImagePath(m).GetLocation(), PathLocation::WORKERFS);
    EXPECT_EQ(generator.GetPdfPagePath(m, 1).GetLocation(), PathLocation::WORKERFS);
    EXPECT_EQ(generator.GetSoundPath(m, "audio/mpeg").GetLocation(), PathLocation::CACHE);
    EXPECT_EQ(generator.GetVideoPath(m).GetLocation(), PathLocation::CACHE);
    EXPECT_EQ(AssetPathGenerator().GetImagePath(m).GetLocation(), PathLocation::APPDATA);
}

// Names from a document never climb out of their folder: a path comes back inside it, or empty.
TEST(AssetPathsTest, HostileIdsAndUrlsStayInsideTheRoot) {
    AssetPathGenerator generator(Path(PathLocation::NONE, "/a"), Path(PathLocation::NONE, "/s"));
    const auto inside = [](const char* folder, const Path& path) {
        const std::string text = path.GetString();
        return text.empty() || (IsPathWithin(folder, text) && LexicallyNormalPath(text) == text && text != folder);
    };
    for (const char* id : {"../x", "..", "a/b", "a\\b", "..\\..\\x", "../../../etc/passwd"}) {
        const MediaAsset m = Media(id, "https://h/p.png");
        EXPECT_TRUE(inside("/a/images", generator.GetImagePath(m))) << id << " " << generator.GetImagePath(m).GetString();
        EXPECT_TRUE(inside("/a/videos", generator.GetYouTubeThumbnailPath(m, true))) << id;
        EXPECT_TRUE(inside("/a/videos", generator.GetVimeoThumbnailPath(m))) << id;
        EXPECT_TRUE(inside("/a/swfs", generator.GetSwfPath(m))) << id;
    }
    EXPECT_EQ(generator.GetImagePath(Media("../x", "https://h/p.png")).GetString(), "");
    EXPECT_EQ(generator.GetVimeoThumbnailPath(Media("../../x", "")).GetString(), "");
    for (const char* url : {"https://h/..", "https://h/a\\..\\..\\b.mp4", "https://h/", "..", "/..", "https://h/p.a\\..\\b"}) {
        EXPECT_TRUE(inside("/a/videos", generator.GetVideoPath(Media("v", url)))) << url;
        EXPECT_TRUE(inside("/a/videos", generator.GetEmbeddedVideoThumbnailPath(Media("v", url)))) << url;
        EXPECT_TRUE(inside("/a/images", generator.GetImagePath(Media("v", url)))) << url;
    }
    EXPECT_EQ(generator.GetVideoPath(Media("v", "https://h/..")).GetString(), "");
    for (const char* font : {"../../etc/passwd.keg", "/etc/x.keg", "a\\..\\..\\b.keg", ""})
        EXPECT_EQ(generator.GetFontPath(font).GetString(), "") << font;
}

TEST(AssetPathsTest, VideoThumbnailsByTheVideosSourceKind) {
    AssetPathGenerator generator(Path(PathLocation::NONE, "/a"), Path(PathLocation::NONE, "/s"));
    auto youtube = Video("youtube", "abc", "", false);
    auto file = Video("video", "", "https://h/media/clip.mp4", false);
    auto vimeo = Video("vimeo", "77", "", false);
    auto other = Video("other", "abc", "https://h/c.mp4", false);
    EXPECT_EQ(GetVideoThumbnailPath(generator, *youtube).GetString(), "/a/videos/thumb_abc_nonletterbox.jpg");
    EXPECT_EQ(GetVideoThumbnailPath(generator, *file).GetString(), "/a/videos/thumb_clip.mp4.jpg");
    EXPECT_EQ(GetVideoThumbnailPath(generator, *vimeo).GetString(), "/a/videos/thumb_77.jpg");
    EXPECT_EQ(GetVideoThumbnailPath(generator, *other).GetString(), "");
    EXPECT_EQ(GetVideoThumbnailName(*youtube), GetMediaAssetName(*youtube) + "_nonletterbox");
    EXPECT_EQ(GetVideoThumbnailName(*Video("youtube", "abc", "", true)), GetMediaAssetName(*youtube));
    EXPECT_EQ(GetVideoThumbnailUrl(*youtube), "https://i.ytimg.com/vi/abc/mqdefault.jpg?abc");
    EXPECT_EQ(GetVideoThumbnailUrl(*file), "https://h/converted/clip.jpg");
    EXPECT_EQ(GetVideoThumbnailUrl(*vimeo), "");
}

}  // namespace
}  // namespace lorimo::viewer
