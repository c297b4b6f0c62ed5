#include <gtest/gtest.h>
#include <json/reader.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "app/export/UploadTask.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::exporting {
namespace {

using services::SchemaVersion;

// The document bundle interface as a test sets it up; it remembers the directories it was asked about.
class FakeDocument final : public bridge::LONimboDocumentProtocol {
public:
    std::optional<std::string> documentText;
    std::optional<std::vector<bridge::LONimboAssetMapping>> assetsWithoutURL;
    std::optional<std::vector<bridge::LONimboMediaAssetMapping>> mediaWithoutURL;
    bool updatesSucceed = true;
    std::vector<std::string> directories;
    std::vector<bridge::LONimboAssetMapping> updatedAssets;
    std::vector<bridge::LONimboMediaAssetMapping> updatedMedia;

    std::optional<std::vector<bridge::LONimboAssetMapping>> getAssetsWithoutURLFromBundleDir(
        const std::string& dir, bridge::LONimboDocumentError* error) override {
        return answer(dir, assetsWithoutURL, error);
    }
    std::optional<std::vector<bridge::LONimboAssetMapping>> getAssetsWithURLFromBundleDir(
        const std::string& dir, bridge::LONimboDocumentError* error) override {
        return answer(dir, std::optional<std::vector<bridge::LONimboAssetMapping>>(), error);
    }
    std::optional<std::vector<bridge::LONimboMediaAssetMapping>> getMediaAssetsWithoutURLFromBundleDir(
        const std::string& dir, bridge::LONimboDocumentError* error) override {
        return answer(dir, mediaWithoutURL, error);
    }
    std::optional<std::string> getDocumentFromBundleDir(const std::string& dir,
                                                        bridge::LONimboDocumentError* error) override {
        return answer(dir, documentText, error);
    }
    bool updateAssetURLs(const std::vector<bridge::LONimboAssetMapping>& mappings, const std::string& dir,
                         bridge::LONimboDocumentError* error) override {
        directories.push_back(dir);
        if (!updatesSucceed && error) error->code = 3;
        if (updatesSucceed) updatedAssets.insert(updatedAssets.end(), mappings.begin(), mappings.end());
        return updatesSucceed;
    }
    bool updateMediaAssets(const std::vector<bridge::LONimboMediaAssetMapping>& mappings, const std::string& dir,
                           bridge::LONimboDocumentError* error) override {
        directories.push_back(dir);
        if (!updatesSucceed && error) error->code = 3;
        if (updatesSucceed) updatedMedia.insert(updatedMedia.end(), mappings.begin(), mappings.end());
        return updatesSucceed;
    }

private:
    template <class T>
    std::optional<T> answer(const std::string& dir, const std::optional<T>& value, bridge::LONimboDocumentError* error) {
        directories.push_back(dir);
        if (!value && error) error->code = 3;
        return value;
    }
};

Json::Value ParseJSON(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

class UploadTaskTest : public ::testing::Test {
protected:
    // A task as the uploader makes it, its files in "<temp>/Uploads/<id>/".
    std::shared_ptr<UploadTask> makeTask(SchemaVersion schema = SchemaVersion::nimbol1,
                                         const std::string& movieName = "My Movie #2 100%.mp4") {
        taskDir = dir / "Uploads/T 1";
        lorimo::test::TempDir::Write(taskDir + "/content/version.txt", "1");
        UploadTask::Record record;
        record.id = "T 1";
        record.taskURL = networking::URL::fileURLWithPath(taskDir + "/T 1");
        record.documentDirURL = networking::URL::fileURLWithPath(taskDir + "/content");
        record.videoFileURL = networking::URL::fileURLWithPath(taskDir + "/" + movieName);
        record.schemaVersion = schema;
        record.trimInterval = {2.5, 61};
        record.documentMeta.title = "Quarterly";
        record.documentMeta.tags = std::vector<std::string>{};
        return UploadTask::create(record, document);
    }
    std::string taskFile() const { return lorimo::test::TempDir::Read(taskDir + "/T 1"); }

    lorimo::test::TempDir dir;
    std::string taskDir;
    std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();
};

TEST_F(UploadTaskTest, ANewTaskWritesOnlyWhatIsPersisted) {
    const auto task = makeTask();
    ASSERT_TRUE(task->save());
    const Json::Value file = ParseJSON(taskFile());
    Json::Value expected(Json::objectValue);
    expected["id"] = "T 1";
    expected["taskURL"] = networking::URL::fileURLWithPath(taskDir + "/T 1").absoluteString();
    expected["documentDirURL"] = networking::URL::fileURLWithPath(taskDir + "/content").absoluteString();
    expected["videoFileURL"] = networking::URL::fileURLWithPath(taskDir + "/My Movie #2 100%.mp4").absoluteString();
    expected["schemaVersion"] = "nimbol1";
    expected["trimInterval"].append(2.5);
    expected["trimInterval"].append(61.0);
    expected["state"] = 0;
    expected["documentMeta"]["title"] = "Quarterly";
    expected["documentMeta"]["tags"] = Json::Value(Json::arrayValue);
    expected["documentMeta"]["export_type"] = "lorimo";
    EXPECT_EQ(file, expected) << taskFile();
    EXPECT_EQ(taskFile().find('\n'), std::string::npos);

    // ETags, the token and the other working fields never reach the file, even when an ETag saves it.
    task->setUploadTokenResponse(services::VideoUploadToken{"U", "K", {"https://s.example/1?sig=1"}});
    task->setConvertedVideoURL(networking::URL::fileURLWithPath("/tmp/converted.mp4"));
    task->setPendingAssetCount(4);
    task->setUploadedChunk({0, 0, 10});
    task->setVideoEtag(0, "\"e0\"");
    EXPECT_EQ(ParseJSON(taskFile()), expected);
    EXPECT_EQ(task->videoEtags(), (std::map<int64_t, std::string>{{0, "\"e0\""}}));
}

TEST_F(UploadTaskTest, TheReaderTakesWhatTheWriterWrote) {
    const auto task = makeTask();
    task->setState(UploadTaskState::uploadingVideo);
    task->setStartedDate(DateFromSecondsSinceReferenceDate(788918400.25));
    task->setDocumentOid("oid/1");
    task->setLandingPageURL(networking::URL::URLWithString("https://lorimo.example/v/oid/?a=1"));
    ASSERT_TRUE(task->save());
    EXPECT_DOUBLE_EQ(ParseJSON(taskFile())["startedDate"].asDouble(), 788918400.25);

    const auto read = UploadTask::read(taskDir + "/T 1", document);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id(), "T 1");
    EXPECT_EQ(read->taskURL(), task->taskURL());
    // A movie path with a space, "#" and "%" comes back as the same file.
    EXPECT_EQ(read->videoFileURL().fileSystemPath(), taskDir + "/My Movie #2 100%.mp4");
    EXPECT_EQ(read->documentDirURL().fileSystemPath(), taskDir + "/content");
    EXPECT_EQ(read->schemaVersion(), SchemaVersion::nimbol1);
    EXPECT_EQ(read->trimInterval(), (TrimInterval{2.5, 61}));
    EXPECT_EQ(read->state(), UploadTaskState::uploadingVideo);
    EXPECT_EQ(read->startedDate(), task->startedDate());
    EXPECT_EQ(read->documentOid(), "oid/1");
    EXPECT_EQ(read->landingPageURL(), task->landingPageURL());
    EXPECT_EQ(read->documentMeta(), task->documentMeta());
    EXPECT_FALSE(read->convertedVideoURL());
    EXPECT_TRUE(read->videoEtags().empty());
    EXPECT_EQ(read->taskFileText(), task->taskFileText());
}

TEST_F(UploadTaskTest, TheReaderRefusesWhatIsNoTask) {
    const auto task = makeTask();
    const Json::Value good = ParseJSON(*task->taskFileText());
    ASSERT_TRUE(UploadTask::fromJSONText(*task->taskFileText(), document));

    const struct {
        const char* name;
        std::function<void(Json::Value&)> change;
    } cases[] = {
        {"state 7", [](Json::Value& j) { j["state"] = 7; }},
        {"state -1", [](Json::Value& j) { j["state"] = -1; }},
        {"state as text", [](Json::Value& j) { j["state"] = "0"; }},
        {"unknown schema", [](Json::Value& j) { j["schemaVersion"] = "nimbol2"; }},
        {"schema as number", [](Json::Value& j) { j["schemaVersion"] = 2; }},
        {"lower above upper", [](Json::Value& j) { j["trimInterval"][0] = 62.0; }},
        {"three bounds", [](Json::Value& j) { j["trimInterval"].append(70.0); }},
        {"bound as text", [](Json::Value& j) { j["trimInterval"][1] = "61"; }},
        {"no id", [](Json::Value& j) { j.removeMember("id"); }},
        {"no taskURL", [](Json::Value& j) { j.removeMember("taskURL"); }},
        {"taskURL not a URL", [](Json::Value& j) { j["taskURL"] = "/tmp/a b"; }},
        {"no documentMeta", [](Json::Value& j) { j.removeMember("documentMeta"); }},
        {"unknown export type", [](Json::Value& j) { j["documentMeta"]["export_type"] = "vimeo"; }},
        {"startedDate as text", [](Json::Value& j) { j["startedDate"] = "yesterday"; }},
        {"landing page not a URL", [](Json::Value& j) { j["landingPageURL"] = "a page"; }},
        {"not an object", [](Json::Value& j) { j = Json::Value(Json::arrayValue); }},
    };
    for (const auto& c : cases) {
        Json::Value changed = good;
        c.change(changed);
        EXPECT_FALSE(UploadTask::fromJSONText(services::WriteCompactJSON(changed), document)) << c.name;
    }
    EXPECT_FALSE(UploadTask::fromJSONText("{\"id\":", document));
    EXPECT_FALSE(UploadTask::read(dir / "missing", document));
}

TEST_F(UploadTaskTest, AFailedWriteLeavesTheOldFile) {
    const auto task = makeTask();
    ASSERT_TRUE(task->save());
    const std::string before = taskFile();

    // The writes of a longer file fail (EFBIG: the process may write no file beyond 64 bytes).
    task->setDocumentOid(std::string(4096, 'o'));
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = task->save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(taskFile(), before);
    EXPECT_EQ(lorimo::test::TempDir::EntryCount(taskDir), 2u);  // "content" and the task file: no temporaries

    // A task that cannot be encoded leaves it too.
    UploadTask::Record record;
    record.taskURL = task->taskURL();
    record.trimInterval = {0, std::numeric_limits<double>::infinity()};
    EXPECT_FALSE(UploadTask::create(record, document)->save());
    EXPECT_EQ(taskFile(), before);
}

TEST_F(UploadTaskTest, ContentForTheNewPresentation) {
    const auto lite = makeTask(SchemaVersion::nimbol1);
    document->documentText = R"({"slides":[{"id":1}],"v":2.5})";
    const std::optional<Json::Value> liteContent = lite->contentForSchemaVersion();
    ASSERT_TRUE(liteContent);
    EXPECT_EQ(*liteContent, ParseJSON(R"({"nimbo_video_lite":{"nimbo_lite":{"nimbo":{"slides":[{"id":1}],"v":2.5}},
                                          "video":{}}})"));
    EXPECT_EQ(document->directories.back(), taskDir + "/content");

    // Unreadable or invalid content is an error, never an empty document to upload.
    const struct {
        const char* name;
        std::optional<std::string> text;
        int64_t code;
    } broken[] = {
        {"unreadable", std::nullopt, UploadTask::documentUnreadable},
        {"empty", "", UploadTask::documentNotJSON},
        {"not JSON", "{\"slides\":", UploadTask::documentNotJSON},
    };
    for (const auto& c : broken) {
        document->documentText = c.text;
        PlatformError error;
        EXPECT_FALSE(lite->nimboLiteContent(&error)) << c.name;
        EXPECT_EQ(error.domain, UploadTask::kErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.name;
    }

    const auto vemba = makeTask(SchemaVersion::nimbop1);
    PlatformError error;
    EXPECT_FALSE(vemba->contentForSchemaVersion(&error));
    EXPECT_EQ(error.code, UploadTask::xmlUnreadable);
    lorimo::test::TempDir::Write(taskDir + "/content/lorimo.xml", "<lorimo>\xc3\xa9</lorimo>");
    const std::optional<Json::Value> vembaContent = vemba->contentForSchemaVersion();
    ASSERT_TRUE(vembaContent);
    EXPECT_EQ(*vembaContent, ParseJSON(R"({"nimbo_video_vemba":{"nimbo_vemba":{"nimbo":{"documentJson":"",
        "assetMappingJson":""},"vemba":{"xml":"<lorimo>\u00e9</lorimo>"}},"video":{}}})"));
    lorimo::test::TempDir::Write(taskDir + "/content/lorimo.xml", "<lorimo>\xff</lorimo>");
    EXPECT_FALSE(vemba->vembaContent(&error));
    EXPECT_EQ(error.code, UploadTask::xmlNotText);

    for (SchemaVersion other : {SchemaVersion::olvar, SchemaVersion::vemba, SchemaVersion::nimbov1p1})
        EXPECT_EQ(makeTask(other)->contentForSchemaVersion(), Json::Value(Json::objectValue));
}

TEST_F(UploadTaskTest, DocumentAccessGoesThroughTheBundleInterface) {
    const auto task = makeTask();
    document->assetsWithoutURL = std::vector<bridge::LONimboAssetMapping>{{"a/1.png", ""}, {"b 2.jpg", ""}};
    document->mediaWithoutURL = std::vector<bridge::LONimboMediaAssetMapping>{{"m.mp4", {"", "", 1}}};
    EXPECT_EQ(task->assetPathsWithoutURL(), (std::vector<std::string>{"a/1.png", "b 2.jpg"}));
    EXPECT_EQ(task->mediaAssetsWithoutURL().size(), 1u);
    task->updateAssetURL("a/1.png", "https://s.example/1.png");
    task->updateMediaAsset({"m.mp4", {"MA1", "https://s.example/m.mp4", 1}});
    ASSERT_EQ(document->updatedAssets.size(), 1u);
    EXPECT_EQ(document->updatedAssets[0].url, "https://s.example/1.png");
    EXPECT_EQ(document->updatedMedia.at(0).mediaAssetInfo.mediaAssetId, "MA1");
    for (const std::string& directory : document->directories) EXPECT_EQ(directory, taskDir + "/content");

    // Failures come back empty (and updates are only logged).
    document->assetsWithoutURL.reset();
    document->mediaWithoutURL.reset();
    document->documentText.reset();
    document->updatesSucceed = false;
    EXPECT_TRUE(task->assetPathsWithoutURL().empty());
    EXPECT_TRUE(task->mediaAssetsWithoutURL().empty());
    EXPECT_EQ(task->documentJSON(), "");
    task->updateAssetURL("a/1.png", "https://s.example/1.png");
}

TEST_F(UploadTaskTest, ErrorLogDescription) {
    const auto lite = makeTask(SchemaVersion::nimbol1);
    Json::Value expected = ParseJSON(R"({"schema_version":"nimbol1","trim_interval":[2.5,61.0],
        "video_schema_version":"nimbov1l1","document_meta":{"title":"Quarterly","tags":[],"export_type":"lorimo"}})");
    EXPECT_EQ(ParseJSON(lite->errorLogDescription().value_or("")), expected);

    const auto vemba = makeTask(SchemaVersion::nimbop1);
    vemba->setDocumentOid("oid");
    vemba->setStartedDate(DateFromSecondsSinceReferenceDate(10));
    vemba->setLandingPageURL(networking::URL::URLWithString("https://lorimo.example/v/oid/"));
    const Json::Value described = ParseJSON(vemba->errorLogDescription().value_or(""));
    EXPECT_EQ(described["video_schema_version"], "nimbov1p1");
    EXPECT_EQ(described["document_oid"], "oid");
    EXPECT_EQ(described["started_date"].asDouble(), 10.0);
    EXPECT_EQ(described["landing_page_url"], "https://lorimo.example/v/oid/");
}

TEST(DocumentMeta, WritesOnlyWhatIsThereAndReadsItBack) {
    EXPECT_EQ(DocumentMeta{}.toJSON(), ParseJSON(R"({"export_type":"lorimo"})"));
    for (ExportType type : {ExportType::lorimo, ExportType::youtube, ExportType::linkedIn, ExportType::facebook,
                            ExportType::saveFile}) {
        DocumentMeta meta;
        meta.title = "t";
        meta.description = "";
        meta.tags = std::vector<std::string>{"a", "b"};
        meta.privacy = services::NimboPrivacy::public_;
        meta.exportType = type;
        EXPECT_EQ(services::DecodeRecord<DocumentMeta>(meta.toJSON()), meta) << ExportTypeText(type);
    }
    EXPECT_EQ(ExportTypeText(ExportType::linkedIn), std::string("linkedIn"));
    EXPECT_FALSE(services::DecodeRecord<DocumentMeta>(ParseJSON(R"({"export_type":"LinkedIn"})")));
    EXPECT_FALSE(services::DecodeRecord<DocumentMeta>(ParseJSON(R"({"title":"t"})")));
}

TEST_F(UploadTaskTest, ETagsFromManyThreadsWhileTheStateAdvances) {
    const auto task = makeTask();
    constexpr int kThreads = 8;
    constexpr int kChunksEach = 12;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&task, t] {
            for (int i = 0; i < kChunksEach; ++i) {
                const int64_t index = int64_t{t} * kChunksEach + i;
                task->setVideoEtag(index, "\"etag-" + std::to_string(index) + "\"");
            }
        });
    }
    threads.emplace_back([&task] {
        for (int state = 1; state <= 6; ++state) {
            task->setState(static_cast<UploadTaskState>(state));
            task->setDocumentOid("oid-" + std::to_string(state));
            task->setUploadedChunk({state, state * 10, 10});
            task->save();
        }
    });
    for (std::thread& thread : threads) thread.join();

    const std::map<int64_t, std::string> etags = task->videoEtags();
    ASSERT_EQ(etags.size(), size_t{kThreads * kChunksEach});
    for (const auto& [index, etag] : etags) EXPECT_EQ(etag, "\"etag-" + std::to_string(index) + "\"");
    // The last save holds the last state, whichever thread saved last.
    const auto read = UploadTask::read(taskDir + "/T 1", document);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state(), UploadTaskState::finished);
    EXPECT_EQ(read->documentOid(), "oid-6");
    EXPECT_EQ(task->uploadedChunks().size(), 6u);
}

}  // namespace
}  // namespace lorimo::exporting
