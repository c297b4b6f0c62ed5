// Document texts and files: the envelope, reading with upgrades and legacy conversion, writing and
// rewriting asset URLs without ever damaging the file on a failed write.

#include "engine/storage/files/DocumentFiles.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <thread>
#include <locale>

#include "engine/storage/files/StorageUpgrade.h"
#include "engine/storage/files/tests/FilesTestSupport.h"
#include "engine/storage/legacy/tests/DocumentBuilder.h"
#include "engine/storage/model/tests/FullBody.h"
#include "foundation/FileSystemBackend.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::nimbo::internal::testing {
namespace {

using namespace storage;

Json::Value EmptySection() {
    return Section(AssetMapping{});
}

TEST(DocumentEnvelope, VersionAndStructureDecideTheCode) {
    struct Case {
        const char* name;
        std::string text;
        int32_t code;
        const char* message;
    };
    const Json::Value body = MinimalBody();
    const Json::Value array(Json::arrayValue);
    const Case cases[] = {
        {"array root", "[1, 2]", 14, "ReadBodyAndAssetsJsons: invalid root object"},
        {"not json", "{\"version\": 2,", 14, "JSON error:\n"},
        {"comment", "// x\n" + EnvelopeText(2, body, EmptySection()), 14, "JSON error:\n"},
        {"trailing comma", R"({"version":2,"body":{},"assets":{},})", 14, "JSON error:\n"},
        {"byte-order mark", "\xEF\xBB\xBF" + EnvelopeText(2, body, EmptySection()), 14, "JSON error:\n"},
        {"string version", EnvelopeText("2", body, EmptySection()), 14,
         "ReadBodyAndAssetsJsons: failed to read document version"},
        {"no version", R"({"body": {}, "assets": []})", 14, "failed to read document version"},
        {"version 2.5", EnvelopeText(2.5, body, EmptySection()), 0, ""},
        {"version 2.0", EnvelopeText(2.0, body, EmptySection()), 0, ""},
        {"version true", EnvelopeText(true, body, array), 0, ""},
        {"version 0", EnvelopeText(0, body, EmptySection()), 15, "ReadBodyAndAssetsJsons: unsupported document version: 0"},
        {"version 3", EnvelopeText(3, body, EmptySection()), 15, "unsupported document version: 3"},
        {"version null", EnvelopeText(Json::Value(), body, EmptySection()), 15, "unsupported document version: 0"},
        {"array assets in 2", EnvelopeText(2, body, array), 14,
         "ReadBodyAndAssetsJsons: invalid top-level document structure"},
        {"object assets in 1", EnvelopeText(1, body, EmptySection()), 14, "invalid top-level document structure"},
        {"array body", EnvelopeText(2, array, EmptySection()), 14, "invalid top-level document structure"},
        {"null assets", EnvelopeText(2, body, Json::Value()), 14,
         "NimboDocument::ParseAssets: failed to parse asset-mapping"},
        {"null legacy assets", EnvelopeText(1, body, Json::Value()), 14, "root should be an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        DocumentWithAssets out;
        EXPECT_EQ(ReadDocumentFromString(c.text, out), c.code);
        if (c.code != 0)
            EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.All());
        else
            EXPECT_EQ(out.document.version, 9);
    }

    // Members beyond the three are ignored.
    Json::Value extra = ParseJson(EnvelopeText(2, body, EmptySection()));
    extra["comment"] = "ignored";
    DocumentWithAssets out;
    EXPECT_EQ(ReadDocumentFromString(CompactJson(extra), out), 0);
}

TEST(DocumentEnvelope, BodyFailuresLeaveTheOutputAsItWas) {
    DocumentWithAssets out;
    ASSERT_EQ(ReadDocumentFromString(EnvelopeText(2, ParseJson(kFullBodyV9), EmptySection()), out), 0);
    const size_t objects = out.document.objects.size();
    out.assetMapping.assetFiles["keep.png"] = "https://x/keep";

    Json::Value v10 = MinimalBody(10);
    Json::Value v0 = MinimalBody(0);
    v0["objects"][0]["fields"] = Json::Value(Json::objectValue);
    Json::Value escaping = ParseJson(kFullBodyV9);
    for (Json::Value& entry : escaping["objects"])
        if (entry["type"] == "VideoAsset")
            entry["fields"]["filepath"] = "../../outside.mp4";
    AssetMapping badMapping;
    badMapping.assetFiles["/abs.png"] = "u";
    Json::Value badSection = EmptySection();
    badSection["objects"][0]["fields"]["assetFiles"].append(ParseJson(R"({"path": "/abs.png", "url": "u"})"));

    struct Case {
        const char* name;
        std::string text;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"version 10", EnvelopeText(2, v10, EmptySection()), 14,
         "NimboDocument::ParseBody: error deserializing model: UnexpectedDocVersion"},
        {"version 0", EnvelopeText(2, v0, EmptySection()), 15, "ParseDocument: unsupported document body version: 0"},
        {"asset outside", EnvelopeText(2, escaping, EmptySection()), 14,
         "asset file path outside the bundle: `../../outside.mp4`"},
        {"mapping outside", EnvelopeText(2, MinimalBody(), badSection), 14, "failed to parse asset-mapping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(ReadDocumentFromString(c.text, out), c.code);
        EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.All());
        EXPECT_EQ(out.document.objects.size(), objects);
        EXPECT_EQ(out.assetMapping.GetURL("keep.png"), "https://x/keep");
    }
}

TEST(DocumentEnvelope, WritingAlwaysGivesVersionTwoWithASection) {
    Json::Value legacyAssets = ParseJson(R"([{"path": "assets/a.png", "url": "https://x/a"}, {"path": "b.ttf"}])");
    DocumentWithAssets read;
    ASSERT_EQ(ReadDocumentFromString(EnvelopeText(1, ParseJson(kFullBodyV9), legacyAssets), read), 0);

    std::string text;
    ASSERT_EQ(WriteDocumentToString(read, text), 0);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.rfind("{\"assets\":{\"doctype\":\"AssetsSection\"", 0), 0u) << text;
    EXPECT_NE(text.find("\"version\":2}\n"), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);  // compact text

    DocumentWithAssets again;
    ASSERT_EQ(ReadDocumentFromString(text, again), 0);
    EXPECT_EQ(again.assetMapping, read.assetMapping);
    std::string twice;
    ASSERT_EQ(WriteDocumentToString(again, twice), 0);
    EXPECT_EQ(ParseJson(twice)["body"], ParseJson(text)["body"]);  // the mapping's order may differ

    // A document without root cannot be written, and the output stays.
    DocumentWithAssets empty;
    LogCapture log;
    std::string kept = "kept";
    EXPECT_EQ(WriteDocumentToString(empty, kept), 9);
    EXPECT_EQ(kept, "kept");
    EXPECT_TRUE(log.Contains("SerializeBody: Could not serialize storage model (error @ MissingRootObject)"));
}

TEST(DocumentEnvelope, AVersionOneBodyUpgradesWithItsValuesMoved) {
    DocumentWithAssets source;
    JDocument* root = source.document.CreateRoot();
    root->templ = PopSidewaysTemplate();
    root->creationId = "old";
    FontAsset* font = source.document.Create<FontAsset>();
    font->assetSource = UserAssetSource{};
    font->filepath = "fonts/brand.otf";
    StoredBrandKit kit;
    kit.data.id = "kit";
    kit.data.font = BrandKitFont{"https://x/brand.otf", FontStyle::Regular};
    kit.font.Set(font);
    root->brandKit = kit;
    source.document.version = 1;
    Json::Value body;
    ASSERT_EQ(source.document.ToJson(body), serial::ErrorCode::NoError);
    ASSERT_TRUE(body["objects"][0]["fields"]["brandKit"]["data"].isMember("font"));

    DocumentWithAssets read;
    ASSERT_EQ(ReadDocumentFromString(EnvelopeText(2, body, EmptySection()), read), 0);
    EXPECT_EQ(read.document.version, 9);
    const JDocument* upgraded = read.document.GetRoot();
    const Template* t = upgraded->templ.Get<Template>();
    ASSERT_NE(t, nullptr);
    const auto* layout = t->props.layoutProps.layout.Get<SidewaysLayout>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentAreaImageWidth, 640);
    EXPECT_EQ(layout->contentAreaTextWidth, 640);
    EXPECT_EQ(layout->focusedOuterMargin, (Vec2{48, 40}));
    EXPECT_EQ(layout->focusedTextMaxSize, 72);
    EXPECT_EQ(layout->focusedTextHeroSize, 96);
    EXPECT_EQ(t->props.layoutProps.smallCornerRadius, 12);
    EXPECT_EQ(t->props.layoutProps.mediumCornerRadius, 12);
    const auto* pop = t->props.animationProps.pathAnimation.Get<PopObjectAnimation>();
    ASSERT_NE(pop, nullptr);
    EXPECT_NE(pop->scaleCenters.Get<AutomaticPopScaleCenters>(), nullptr);
    ASSERT_TRUE(upgraded->brandKit);
    const FontAsset* bodyFont = upgraded->brandKit->bodyFont.GetTarget();
    ASSERT_NE(bodyFont, nullptr);
    EXPECT_EQ(bodyFont, upgraded->brandKit->font.GetTarget());
    EXPECT_EQ(bodyFont->filepath, "fonts/brand.otf");
    EXPECT_EQ(upgraded->brandKit->data.bodyFont, (BrandKitFont{"https://x/brand.otf", FontStyle::Regular}));
    EXPECT_FALSE(upgraded->brandKit->data.titleFont);

    // The upgraded document writes as version 9 and reads back.
    std::string text;
    ASSERT_EQ(WriteDocumentToString(read, text), 0);
    DocumentWithAssets again;
    EXPECT_EQ(ReadDocumentFromString(text, again), 0);
}

std::string LegacyEnvelope(const Json::Value& legacyBody) {
    return EnvelopeText(1, legacyBody, ParseJson(R"([{"path": "assets/a.png", "url": "https://x/a"}])"));
}

TEST(DocumentEnvelope, LegacyBodiesConvertAndUpgradeOrFailWithTheirStep) {
    {
        LogCapture log;
        DocumentWithAssets read;
        ASSERT_EQ(ReadDocumentFromString(LegacyEnvelope(legacy::test::BuildDocument(5)), read), 0)
            << ::testing::PrintToString(log.All());
        EXPECT_TRUE(log.Contains("INFO ParseDocument: legacy document format detected"));
        EXPECT_EQ(read.document.version, 9);
        const JDocument* root = read.document.GetRoot();
        EXPECT_EQ(root->creationId, "creation-1");
        ASSERT_EQ(root->content.slides.size(), 2u);
        ASSERT_TRUE(root->content.slides[0].text);
        EXPECT_EQ(root->content.slides[0].text->text, "hello");
        const auto* templ = root->templ.Get<LegacyTemplate>();
        ASSERT_NE(templ, nullptr);
        EXPECT_EQ(templ->name, "intro");  // from the version-5 template info
        EXPECT_EQ(read.assetMapping.GetURL("assets/a.png"), "https://x/a");
    }
    {
        // Two "main" entries in one input stop the upgrade at version 8.
        Json::Value body = legacy::test::BuildDocument(5);
        Json::Value& inputs = legacy::test::FieldsOf(body, "GenerationInfo")["inputs"];
        Json::Value main = ParseJson(R"({"key": "main", "value": "id-ImageObject"})");
        inputs[0]["objects"].append(main);
        inputs[0]["objects"].append(main);
        LogCapture log;
        DocumentWithAssets read;
        EXPECT_EQ(ReadDocumentFromString(LegacyEnvelope(body), read), 22);
        EXPECT_TRUE(log.Contains("ERROR UpgradeTo9: multiple 'main' keys found"));
        EXPECT_TRUE(log.Contains("ParseDocument: could not upgrade legacy document body: v5 -> v15 (failed at v8 -> v9)"))
            << ::testing::PrintToString(log.All());
    }
    {
        LogCapture log;
        DocumentWithAssets read;
        EXPECT_EQ(ReadDocumentFromString(LegacyEnvelope(legacy::test::BuildDocument(4)), read), 22);
        const std::vector<std::string> expected = {
            "ParseDocument: unsupported legacy document body version: 4",
            "ParseDocument: could not upgrade legacy document body: v4 -> v15 (failed at v4 -> v5)"};
        for (const std::string& line : expected)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << ::testing::PrintToString(log.All());
    }
    {
        Json::Value body = legacy::test::BuildDocument(15);
        body["version"] = 16;
        LogCapture log;
        DocumentWithAssets read;
        EXPECT_EQ(ReadDocumentFromString(LegacyEnvelope(body), read), 14);
        EXPECT_TRUE(log.Contains("NimboDocument::ParseLegacyBody: error deserializing model: UnexpectedDocVersion"));
    }
}

TEST(DocumentEnvelope, ParseDocumentWithoutADocumentReadsOnlyTheAssets) {
    DocumentJsons jsons;
    ASSERT_EQ(ReadBodyAndAssetsJsons(EnvelopeText(1, ParseJson("{}"), ParseJson(R"([{"path": "a"}])")), jsons), 0);
    AssetMapping mapping;
    EXPECT_EQ(NimboDocument::ParseDocument(jsons, nullptr, &mapping), 0);
    EXPECT_TRUE(mapping.ContainsAssetFile("a"));
    JDocumentHolder document;
    EXPECT_EQ(NimboDocument::ParseDocument(jsons, &document, nullptr), 14);
}

TEST(DocumentEnvelope, NumbersReadTheSameUnderACommaDecimalLocale) {
    // The toolkit sets the user's C locale at start; the C++ streams JsonCpp reads numbers with
    // ignore it.
    const std::string text = EnvelopeText(2, ParseJson(kFullBodyV9), EmptySection());
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    DocumentWithAssets read;
    const int32_t code = ReadDocumentFromString(text, read);
    std::string written;
    if (code == 0)
        WriteDocumentToString(read, written);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(german) << "de_DE.UTF-8 is not installed";
    ASSERT_EQ(code, 0);
    const auto* visual = read.document.GetRoot()->content.slides[4].visual->Get<PPTSlide>();
    ASSERT_TRUE(visual && visual->boundingBoxes);
    EXPECT_EQ(visual->boundingBoxes->withoutBg.x, 10.5f);
    EXPECT_EQ(visual->boundingBoxes->withoutBg.y, -2.25f);
    EXPECT_NE(written.find("10.5"), std::string::npos);
    EXPECT_EQ(written.find("10,5"), std::string::npos);
}

// A global C++ locale that reads numbers as the classic one does, but is not the classic locale.
struct ApostropheTrue : std::numpunct<char> {
    std::string do_truename() const override { return "'true'"; }
};

TEST(DocumentEnvelope, ParsingNeverSwitchesTheProcessLocale) {
    // Another thread watches the process-wide C++ locale while documents are read: a reader that
    // put the classic locale in place for its parse would change what that thread formats.
    const std::string text = EnvelopeText(2, ParseJson(kFullBodyV9), EmptySection());
    const std::locale custom(std::locale::classic(), new ApostropheTrue);
    const std::locale previous = std::locale::global(custom);
    std::atomic<bool> done{false};
    std::atomic<int> switches{0};
    std::thread watcher([&] {
        while (!done.load())
            if (std::locale() != custom)
                ++switches;
    });
    int failures = 0;
    for (int i = 0; i < 200; ++i) {
        Json::Value out;
        if (internal::ParseJson(text.data(), text.size(), out) != 0)
            ++failures;
    }
    done = true;
    watcher.join();
    std::locale::global(previous);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(switches.load(), 0);
}

TEST(DocumentEnvelope, AGlobalCommaDecimalLocaleIsRefusedNotMisread) {
    // Under such a locale JsonCpp would read 10.5 wrongly; the text is refused with a clear cause.
    const std::string text = EnvelopeText(2, ParseJson(kFullBodyV9), EmptySection());
    std::locale german;
    try {
        german = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_FAIL() << "de_DE.UTF-8 is not installed";
    }
    const std::locale previous = std::locale::global(german);
    LogCapture log;
    DocumentWithAssets read;
    const int32_t code = ReadDocumentFromString(text, read);
    const bool unchanged = std::locale() == german;
    std::locale::global(previous);
    EXPECT_EQ(code, 14);
    EXPECT_TRUE(unchanged);
    EXPECT_TRUE(log.Contains("JSON error:\nParseJson: the process's C++ locale does not read JSON numbers"));
}

// ---- Files ----

class DocumentFiles : public ::testing::Test {
protected:
    Path At(const std::string& name) const { return Path(PathLocation::NONE, dir_ / name); }
    std::string Read(const std::string& name) const { return test::TempDir::Read(dir_ / name); }
    void Write(const std::string& name, const std::string& text) const { test::TempDir::Write(dir_ / name, text); }

    test::TempDir dir_;
};

TEST_F(DocumentFiles, WriteReadAndMissingFiles) {
    DocumentWithAssets source;
    ASSERT_EQ(ReadDocumentFromString(EnvelopeText(2, ParseJson(kFullBodyV9), EmptySection()), source), 0);
    source.assetMapping.assetFiles["assets/a.png"] = "https://x/a";
    ASSERT_EQ(WriteDocumentToFile(source, At("document.json")), 0);
    std::string text;
    ASSERT_EQ(WriteDocumentToString(source, text), 0);
    EXPECT_EQ(Read("document.json"), text);

    DocumentWithAssets read;
    ASSERT_EQ(ReadDocumentFromFile(At("document.json"), read), 0);
    EXPECT_EQ(read.assetMapping, source.assetMapping);
    AssetMapping mapping;
    ASSERT_EQ(ReadAssetMappingFromFile(At("document.json"), mapping), 0);
    EXPECT_EQ(mapping, source.assetMapping);

    LogCapture log;
    EXPECT_EQ(ReadDocumentFromFile(At("missing.json"), read), 23);
    EXPECT_TRUE(log.Contains("ReadBodyAndAssetsJsonsFromFile: failed to open file: "));
    EXPECT_EQ(ReadAssetMappingFromFile(At("missing.json"), mapping), 23);
    Json::Value json;
    EXPECT_EQ(ReadJsonDocFromFile(At("missing.json"), json), 23);
    EXPECT_TRUE(log.Contains("ReadJsonDocFromFile: failed to open file: "));
}

// What killed saves leave beside a document is removed when it is opened or saved; what may belong
// to a save under way, to another file or to someone else stays.
TEST_F(DocumentFiles, OpeningAndSavingRemoveStaleTemporariesOfTheirFile) {
    namespace fs = std::filesystem;
    const std::string document = EnvelopeText(2, MinimalBody(), EmptySection());
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Entry {
        std::string name;
        bool old;
        bool removed;
    };
    const Entry entries[] = {
        {"document.json.tmp-0123456789abcdef", true, true},
        {"document.json.tmp-fedcba9876543210", false, false},  // written just now: a save may be under way
        {"other.json.tmp-0123456789abcdef", true, false},      // another file's
        {"document.json.tmp-0123456789ABCDEF", true, false},   // not our naming
        {"document.json.tmp-0123456789abcde", true, false},
        {"document.json.tmp-0123456789abcdef0", true, false},
        {"document.json.bak", true, false},
    };
    for (const char* operation : {"open", "save"}) {
        SCOPED_TRACE(operation);
        Write("document.json", document);
        for (const Entry& entry : entries) {
            Write(entry.name, "partial");
            if (entry.old)
                fs::last_write_time(dir_ / entry.name, hourAgo);
        }
        // A directory and a link of our naming are never followed or emptied.
        fs::create_directories(dir_ / "document.json.tmp-aaaaaaaaaaaaaaaa/keep");
        fs::last_write_time(dir_ / "document.json.tmp-aaaaaaaaaaaaaaaa", hourAgo);
        Write("target.txt", "target");
        fs::last_write_time(dir_ / "target.txt", hourAgo);
        fs::create_symlink(dir_ / "target.txt", dir_ / "document.json.tmp-bbbbbbbbbbbbbbbb");

        DocumentWithAssets read;
        if (std::string(operation) == "open") {
            ASSERT_EQ(ReadDocumentFromFile(At("document.json"), read), 0);
        } else {
            ASSERT_EQ(ReadDocumentFromString(document, read), 0);
            ASSERT_EQ(WriteDocumentToFile(read, At("document.json")), 0);
        }
        for (const Entry& entry : entries)
            EXPECT_EQ(test::TempDir::Exists(dir_ / entry.name), !entry.removed) << entry.name;
        EXPECT_TRUE(test::TempDir::Exists(dir_ / "document.json.tmp-aaaaaaaaaaaaaaaa/keep"));
        EXPECT_FALSE(fs::is_symlink(dir_ / "document.json.tmp-bbbbbbbbbbbbbbbb"));  // the stale link itself goes
        EXPECT_EQ(test::TempDir::Read(dir_ / "target.txt"), "target");
        EXPECT_TRUE(test::TempDir::Exists(dir_ / "document.json"));
        fs::remove_all(dir_ / "document.json.tmp-aaaaaaaaaaaaaaaa");
        fs::remove(dir_ / "target.txt");
    }
}

TEST_F(DocumentFiles, UpdateAssetURLsRewritesOnlyAfterEveryUpdateApplied) {
    const std::string original =
        EnvelopeText(1, MinimalBody(), ParseJson(R"([{"path": "a.png"}, {"path": "b.png", "url": "https://x/b"}])"));
    Write("document.json", original);

    EXPECT_EQ(UpdateAssetURLsInFile(At("document.json"), {}, {}), 0);
    EXPECT_EQ(Read("document.json"), original);

    {
        LogCapture log;
        EXPECT_EQ(UpdateAssetURLsInFile(At("document.json"), {{"a.png", "https://x/a"}, {"nope.png", "u"}}, {}), 22);
        EXPECT_EQ(Read("document.json"), original);
        EXPECT_EQ(UpdateAssetURLsInFile(At("document.json"), {}, {{"a.png", {MediaAssetFileType::Gif, "u", "m"}}}), 22);
        EXPECT_EQ(Read("document.json"), original);
    }

    ASSERT_EQ(UpdateAssetURLsInFile(At("document.json"), {{"a.png", "https://x/a"}}, {}), 0);
    DocumentJsons jsons;
    ASSERT_EQ(ReadBodyAndAssetsJsonsFromFile(At("document.json"), jsons), 0);
    EXPECT_EQ(jsons.version, 2);
    EXPECT_EQ(jsons.body, MinimalBody());
    AssetMapping mapping;
    ASSERT_TRUE(AssetMapping::FromJSON(jsons.assets, mapping));
    EXPECT_EQ(mapping.assetFiles,
              (std::unordered_map<std::string, std::string>{{"a.png", "https://x/a"}, {"b.png", "https://x/b"}}));

    // Media files keep their kind; URL and id change.
    AssetMapping withMedia = mapping;
    withMedia.AddMediaAssetFile("m.gif", MediaAssetFileType::Gif);
    Write("media.json", EnvelopeText(2, MinimalBody(), Section(withMedia)));
    ASSERT_EQ(UpdateAssetURLsInFile(At("media.json"), {}, {{"m.gif", {MediaAssetFileType::Unknown, "https://x/m", "id-7"}}}),
              0);
    ASSERT_EQ(ReadAssetMappingFromFile(At("media.json"), mapping), 0);
    EXPECT_EQ(mapping.mediaAssetFiles["m.gif"], (MediaAssetInfo{MediaAssetFileType::Gif, "https://x/m", "id-7"}));
}

// A backend whose files accept only the first few bytes of a write.
class ShortWriteBackend : public FileSystemBackendBase {
public:
    explicit ShortWriteBackend(std::unique_ptr<IFileSystemBackend> real) : real_(std::move(real)) {}
    std::string GetAppRootDirectory() override { return real_->GetAppRootDirectory(); }
    std::string GetResourcesDirectory() override { return real_->GetResourcesDirectory(); }
    std::string GetAppDataDirectory() override { return real_->GetAppDataDirectory(); }
    std::string GetDocumentsDirectory() override { return real_->GetDocumentsDirectory(); }
    std::string GetCacheDirectory() override { return real_->GetCacheDirectory(); }
    std::string GetTemporaryDirectory() override { return real_->GetTemporaryDirectory(); }
    std::unique_ptr<File> CreateTemporaryFileBeside(const char* finalPath, std::string& tempPath) override {
        std::unique_ptr<File> file = real_->CreateTemporaryFileBeside(finalPath, tempPath);
        return file ? std::make_unique<ShortFile>(std::move(file)) : nullptr;
    }
    std::unique_ptr<File> OpenResourceFile(const char* r, const char* f, FileMode m) override {
        return real_->OpenResourceFile(r, f, m);
    }
    bool Exists(const char* path) override { return real_->Exists(path); }
    bool CreateDirectory(const char* path) override { return real_->CreateDirectory(path); }
    bool Delete(const char* path) override { return real_->Delete(path); }
    bool Move(const char* from, const char* to) override { return real_->Move(from, to); }
    std::vector<DirectoryEntry> ListDirectory(const char* path) override { return real_->ListDirectory(path); }
    std::unique_ptr<char[]> ReadResourceFile(const char* name, int64_t* size) override {
        return real_->ReadResourceFile(name, size);
    }
    int64_t GetFileSize(const char* path) override { return real_->GetFileSize(path); }
    int64_t GetModificationTime(const char* path) override { return real_->GetModificationTime(path); }

private:
    class ShortFile : public File {
    public:
        explicit ShortFile(std::unique_ptr<File> file) : file_(std::move(file)) {}
        int32_t Read(void* buffer, int32_t size) override { return file_->Read(buffer, size); }
        int32_t Write(const void* data, int32_t size) override { return file_->Write(data, size < 8 ? size : 8); }
        int64_t GetSize() override { return file_->GetSize(); }
        int64_t Tell() override { return file_->Tell(); }
        int64_t Seek(int64_t offset, int32_t origin) override { return file_->Seek(offset, origin); }
        void Flush() override { file_->Flush(); }

    private:
        std::unique_ptr<File> file_;
    };
    std::unique_ptr<IFileSystemBackend> real_;
};

TEST_F(DocumentFiles, AWriteThatFailsPartWayKeepsTheOldFile) {
    const std::string original = EnvelopeText(2, MinimalBody(), Section(AssetMapping{{{"a.png", ""}}, {}}));
    Write("document.json", original);
    DocumentWithAssets source;
    ASSERT_EQ(ReadDocumentFromString(original, source), 0);
    JTemplateDocumentHolder templ;
    templ.CreateRoot()->templ = PopSidewaysTemplate();
    templ.version = 9;

    FileSystem& fs = GetFileSystem();
    std::unique_ptr<IFileSystemBackend> previous =
        fs.SetBackend(std::make_unique<ShortWriteBackend>(CreatePlatformFileSystemBackend()));
    LogCapture log;
    const int32_t document = WriteDocumentToFile(source, At("document.json"));
    const int32_t update = UpdateAssetURLsInFile(At("document.json"), {{"a.png", "https://x/a"}}, {});
    const int32_t templateFile = WriteTemplateDocumentToFile(templ, At("document.json"), true);
    fs.SetBackend(std::move(previous));

    EXPECT_EQ(document, 24);
    EXPECT_EQ(update, 24);
    EXPECT_EQ(templateFile, 24);
    EXPECT_EQ(Read("document.json"), original);
    EXPECT_EQ(test::TempDir::EntryCount(dir_.path()), 1u);  // no temporary file left behind
    EXPECT_TRUE(log.Contains("WriteDocumentJsonsToFile: failed to write file: "));
    EXPECT_TRUE(log.Contains("WriteTemplateDocumentToFile: failed to write file: "));
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
