// The asset library and the reader of "asset-library.json": entries are read one by one, a bad
// entry is reported and skipped while the others stay, and paths never leave the library folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetLibrary.h"
#include "foundation/Config.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::nimbo::internal {
namespace {

bool LoadText(const std::string& text, AssetLibrary& library) {
    return AssetLibraryLoader::LoadFromText(text.data(), text.data() + text.size(), "test", library);
}

std::string Library(const std::string& entries) { return R"({"assets": {)" + entries + "}}"; }

TEST(AssetLibraryTest, AddKeepsTheFirstEntryOfAPath) {
    test::LogCapture log;
    AssetLibrary library;
    library.Add({LibraryAssetType::Image, "a.png", ImageAssetInfo{10, 20}});
    library.Add({LibraryAssetType::Image, "a.png", ImageAssetInfo{30, 40}});
    library.Add({LibraryAssetType::Image, "A.png", ImageAssetInfo{5, 5}});
    library.Add({LibraryAssetType::Font, "f.ttf", {}});
    ASSERT_NE(library.Find("a.png"), nullptr);
    EXPECT_EQ(*library.Find("a.png")->GetImageInfo(), (ImageAssetInfo{10, 20}));
    EXPECT_EQ(library.Find("A.png")->GetImageInfo()->width, 5);  // case matters
    EXPECT_FALSE(library.Find("f.ttf")->HasInfo());
    EXPECT_EQ(library.Find("b.png"), nullptr);
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR AssetLibrary::Add: path 'a.png' already exists"});
}

TEST(AssetLibraryTest, EveryTypeIsRead) {
    AssetLibrary library;
    ASSERT_TRUE(LoadText(R"({
        // comments are allowed
        "other": 1,
        "assets": {
          "s.swf": {"type": "swf", "data": {"bounds": {"min": {"x": -1.5, "y": 2}, "max": {"x": 30, "y": true}}}},
          "i.png": {"type": "image", "data": {"size": {"w": 640.7, "h": null}}},
          "f.ttf": {"type": "font", "data": null},
          "g.gif": {"type": "gif", "data": {"vigs": ["g/0.vig", "g/1.vig"],
                    "info": {"canvas": {"w": 320, "h": 240}, "frame0": {"x": 1, "y": 2, "w": 3, "h": 4}}}},
          "g/0.vig": {"type": "vig", "data": {"size": {"w": 160, "h": 120}}}
        }})", library));
    EXPECT_EQ(library.Size(), 5u);
    const SWFAssetInfo* swf = library.Find("s.swf")->GetSWFInfo();
    ASSERT_NE(swf, nullptr);
    EXPECT_EQ(swf->bounds.minX, -1.5f);
    EXPECT_EQ(swf->bounds.minY, 2.0f);
    EXPECT_EQ(swf->bounds.maxX, 30.0f);
    EXPECT_EQ(swf->bounds.maxY, 1.0f);
    EXPECT_EQ(*library.Find("i.png")->GetImageInfo(), (ImageAssetInfo{640, 0}));
    EXPECT_EQ(library.Find("f.ttf")->type, LibraryAssetType::Font);
    const GIFAssetInfo* gif = library.Find("g.gif")->GetGIFInfo();
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->vigPaths, (std::vector<std::string>{"g/0.vig", "g/1.vig"}));
    EXPECT_EQ(gif->width, 320);
    EXPECT_EQ(gif->firstFrame, (GIFAssetInfo::Rect{1, 2, 3, 4}));
    EXPECT_EQ(library.Find("g/0.vig")->type, LibraryAssetType::VIG);
    EXPECT_EQ(*library.Find("g/0.vig")->GetVIGSize(), (VIGEntrySize{160, 120}));
}

struct BadEntryCase {
    const char* name;
    std::string entry;      // one member of "assets"
    const char* message;    // the line that tells why
};

TEST(AssetLibraryTest, BadEntriesAreSkippedAndTheGoodOnesStay) {
    const std::string good = R"("good.png": {"type": "image", "data": {"size": {"w": 1, "h": 2}}})";
    const std::vector<BadEntryCase> cases = {
        {"type in capitals", R"("x.swf": {"type": "SWF", "data": {}})", "unknown asset type: SWF"},
        {"type not a string", R"("x.swf": {"type": 7, "data": {}})", "unknown asset type: 7"},
        {"no data", R"("x.ttf": {"type": "font"})", "AssetLibraryLoader: Invalid asset info"},
        {"entry is a string", R"("x.ttf": "font")", "AssetLibraryLoader: Invalid asset info"},
        {"image with null data", R"("x.png": {"type": "image", "data": null})", "Invalid Image info"},
        {"width beyond 32 bits", R"("x.png": {"type": "image", "data": {"size": {"w": 3000000000, "h": 1}}})",
         "Invalid Image info"},
        {"width as text", R"("x.png": {"type": "image", "data": {"size": {"w": "12", "h": 1}}})", "Invalid Image info"},
        {"vig size missing", R"("x.vig": {"type": "vig", "data": {"size": {"w": 1}}})", "Invalid VIG info"},
        {"swf without max", R"("x.swf": {"type": "swf", "data": {"bounds": {"min": {"x": 0, "y": 0}}}})",
         "Invalid SWF info"},
        {"swf bound beyond float", R"("x.swf": {"type": "swf", "data": {"bounds": {"min": {"x": 1e300, "y": 0},
         "max": {"x": 1, "y": 1}}}})", "Invalid SWF info"},
        {"gif without frame0", R"("x.gif": {"type": "gif", "data": {"vigs": [], "info": {"canvas": {"w": 1, "h": 1}}}})",
         "Invalid GIF info"},
        {"a number among the vigs", R"("x.gif": {"type": "gif", "data": {"vigs": ["a.vig", 3],
         "info": {"canvas": {"w": 1, "h": 1}, "frame0": {"x": 0, "y": 0, "w": 1, "h": 1}}}})",
         "Invalid VIG path in GIF info"},
        {"a vig path that climbs out", R"("x.gif": {"type": "gif", "data": {"vigs": ["../a.vig"],
         "info": {"canvas": {"w": 1, "h": 1}, "frame0": {"x": 0, "y": 0, "w": 1, "h": 1}}}})",
         "Invalid VIG path in GIF info"},
        {"path with ..", R"("../x.png": {"type": "image", "data": {"size": {"w": 1, "h": 1}}})",
         "library path leaves the library folder"},
        {"path inside with ..", R"("a/../../x.png": {"type": "image", "data": {"size": {"w": 1, "h": 1}}})",
         "library path leaves the library folder"},
        {"absolute path", R"("/etc/x.png": {"type": "image", "data": {"size": {"w": 1, "h": 1}}})",
         "library path leaves the library folder"},
        {"empty path", R"("": {"type": "font", "data": {}})", "library path leaves the library folder"},
    };
    for (const BadEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        AssetLibrary library;
        EXPECT_FALSE(LoadText(Library(c.entry + ", " + good), library));
        EXPECT_EQ(library.Size(), 1u);
        EXPECT_NE(library.Find("good.png"), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << testing::PrintToString(log.All());
        EXPECT_TRUE(log.Contains("AssetLibraryLoader: could not add asset: ")) << testing::PrintToString(log.All());
    }
}

TEST(AssetLibraryTest, FilesWithoutAnAssetsObjectAreRefused) {
    for (const char* text : {R"({"other": {}})", R"({"assets": null})", R"({"assets": []})", R"([{"assets": {}}])",
                             "7"}) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        AssetLibrary library;
        EXPECT_FALSE(LoadText(text, library));
        EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR AssetLibraryLoader: cannot find 'assets' object"});
    }
    AssetLibrary empty;
    EXPECT_TRUE(LoadText(R"({"assets": {}})", empty));
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(AssetLibraryTest, LoadingTheSameFileTwiceKeepsTheFirstEntries) {
    const std::string text = Library(R"("a.png": {"type": "image", "data": {"size": {"w": 1, "h": 2}}},
                                        "b.ttf": {"type": "font", "data": {}})");
    AssetLibrary library;
    ASSERT_TRUE(LoadText(text, library));
    test::LogCapture log;
    EXPECT_TRUE(LoadText(text, library));
    EXPECT_EQ(log.Count("already exists"), 2u);
    EXPECT_EQ(library.Size(), 2u);
}

TEST(AssetLibraryTest, FilesAreReadWithinTheirSizeBudget) {
    test::TempDir dir;
    const auto path = [&](const std::string& name) { return Path(PathLocation::NONE, dir / name); };
    test::TempDir::Write(dir / "asset-library.json",
                         Library(R"("a.png": {"type": "image", "data": {"size": {"w": 1, "h": 2}}})") +
                             std::string(1, '\0') + "garbage after the zero byte");
    test::TempDir::Write(dir / "not-json.json", "{assets:");
    {
        AssetLibrary library;
        EXPECT_TRUE(AssetLibraryLoader::Load(path("asset-library.json"), library));
        EXPECT_NE(library.Find("a.png"), nullptr);
    }
    {
        test::LogCapture log;
        AssetLibrary library;
        EXPECT_FALSE(AssetLibraryLoader::Load(path("missing.json"), library));
        EXPECT_FALSE(AssetLibraryLoader::Load(path("not-json.json"), library));
        EXPECT_TRUE(log.Contains("AssetLibraryLoader::Load: Can't read file contents (" + dir / "missing.json" + ")"));
        EXPECT_TRUE(log.Contains("AssetLibraryLoader::Load: Invalid format in: '" + dir / "not-json.json" +
                                 "' (JSON expected)"));
    }
    {
        // A file above the configured limit is refused before it is read.
        Json::Value saved = GetEngineConfig();
        GetEngineConfig()["nimbo.assets.max_library_file_bytes"] = 32;
        test::LogCapture log;
        AssetLibrary library;
        EXPECT_FALSE(AssetLibraryLoader::Load(path("asset-library.json"), library));
        EXPECT_EQ(library.Size(), 0u);
        EXPECT_TRUE(log.Contains("AssetLibraryLoader::Load: file is larger than 32 bytes"));
        GetEngineConfig() = saved;
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal
