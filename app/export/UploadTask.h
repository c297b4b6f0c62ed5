#pragma once
// The record of one upload-and-get-a-link job for a trimmed recording: the job's private copies of
// the exported document directory and of the recording, the document's schema, the trim interval,
// the meta the user entered and how far the job has come. One object is shared by the uploader,
// the upload operation and the progress screen; the operation moves it through its states and
// writes it to its task file after every step, so a retry on the same object resumes where the
// failed run stopped.
//
// The task file is the compact JSON text of the task (nothing reads task files back in the
// program; `read` exists for the format's sake). Dates are seconds since 2001-01-01 00:00:00 UTC.
//
// Threads: the document directory and the upload token are reached only under the task's
// document-access lock (the operations marked so below hold it for their whole body, so they must
// not be called from inside one another); the fields the upload operation writes from its worker
// threads are guarded by a lock of their own, so a save never reads them half-written.

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/export/DocumentMeta.h"
#include "app/export/UploadErrors.h"
#include "app/services/PresentationContentRecords.h"
#include "bridge/LONimboDocument.h"
#include "frameworks/networking/URL.h"

namespace lorimo::exporting {

enum class UploadTaskState : int {
    waiting = 0,
    exportingVideo = 1,
    uploadingAssets = 2,
    creatingDocument = 3,
    uploadingVideo = 4,
    finalizing = 5,
    finished = 6,
};
// 0 to 6; nothing for any other value.
std::optional<UploadTaskState> UploadTaskStateFromInteger(int64_t value);

// The part of a recording that is uploaded, in seconds.
struct TrimInterval {
    double lowerBound = 0;
    double upperBound = 0;
    bool operator==(const TrimInterval& other) const = default;
};

using Date = std::chrono::system_clock::time_point;
// Seconds since 2001-01-01 00:00:00 UTC, the form dates take in task files and error reports.
double SecondsSinceReferenceDate(Date date);
Date DateFromSecondsSinceReferenceDate(double seconds);

class UploadTask {
public:
    // What a new task is made with (the uploader passes `waiting` and no date, oid or page).
    struct Record {
        std::string id;
        networking::URL taskURL = networking::URL::fileURLWithPath("/");
        networking::URL documentDirURL = networking::URL::fileURLWithPath("/");
        networking::URL videoFileURL = networking::URL::fileURLWithPath("/");
        services::SchemaVersion schemaVersion = services::SchemaVersion::olvar;
        TrimInterval trimInterval;
        DocumentMeta documentMeta;
        UploadTaskState state = UploadTaskState::waiting;
        std::optional<Date> startedDate;
        std::optional<std::string> documentOid;
        std::optional<networking::URL> landingPageURL;
    };

    // The unpersisted fields start empty: no converted video, token, ETags, asset count or chunks.
    static std::shared_ptr<UploadTask> create(Record record,
                                              std::shared_ptr<bridge::LONimboDocumentProtocol> document);
    // A task from the text of a task file: nothing when a required key is missing, a value has the
    // wrong kind, "state" or "schemaVersion" is unknown, or the trim interval's lower bound is above
    // its upper bound.
    static std::shared_ptr<UploadTask> fromJSONText(const std::string& text,
                                                    std::shared_ptr<bridge::LONimboDocumentProtocol> document);
    // The task file at the path (at most kMaxTaskFileBytes), read as above.
    static std::shared_ptr<UploadTask> read(const std::string& taskFilePath,
                                            std::shared_ptr<bridge::LONimboDocumentProtocol> document);
    static constexpr uint64_t kMaxTaskFileBytes = 16u * 1024 * 1024;

    UploadTask(const UploadTask&) = delete;
    UploadTask& operator=(const UploadTask&) = delete;

    // Fixed at creation.
    const std::string& id() const { return id_; }
    const networking::URL& taskURL() const { return taskURL_; }
    const networking::URL& documentDirURL() const { return documentDirURL_; }
    const networking::URL& videoFileURL() const { return videoFileURL_; }
    services::SchemaVersion schemaVersion() const { return schemaVersion_; }
    const TrimInterval& trimInterval() const { return trimInterval_; }
    const DocumentMeta& documentMeta() const { return documentMeta_; }

    // Written by the upload operation (from any thread); it saves after each persisted change.
    UploadTaskState state() const;
    void setState(UploadTaskState state);
    std::optional<Date> startedDate() const;
    void setStartedDate(std::optional<Date> date);
    std::optional<std::string> documentOid() const;
    void setDocumentOid(std::optional<std::string> oid);
    std::optional<networking::URL> landingPageURL() const;
    void setLandingPageURL(std::optional<networking::URL> url);
    std::optional<networking::URL> convertedVideoURL() const;
    void setConvertedVideoURL(std::optional<networking::URL> url);
    std::optional<int64_t> pendingAssetCount() const;
    void setPendingAssetCount(std::optional<int64_t> count);
    std::map<int64_t, ChunkInfo> uploadedChunks() const;
    void setUploadedChunk(const ChunkInfo& chunk);

    // The task file's JSON text (compact); nothing when a value cannot be written as JSON (a trim
    // bound that is not finite).
    std::optional<std::string> taskFileText() const;
    // Writes the task file over the old one through a temporary file beside it. A failure is
    // logged and leaves the old file; false then.
    bool save() const;

    // Under the document-access lock: stores the chunk's ETag (replacing an earlier one), then
    // saves the task inside the same hold.
    void setVideoEtag(int64_t chunkIndex, std::string etag);
    std::map<int64_t, std::string> videoEtags() const;
    std::optional<services::VideoUploadToken> uploadTokenResponse() const;
    void setUploadTokenResponse(std::optional<services::VideoUploadToken> token);

    // Under the document-access lock, through the document bundle interface on documentDirURL.
    // The updates log a failure and go on; the lists and the text come back empty instead.
    void updateAssetURL(const std::string& assetPath, const std::string& uploadedURL);
    void updateMediaAsset(const bridge::LONimboMediaAssetMapping& mapping);
    std::vector<std::string> assetPathsWithoutURL();
    std::vector<bridge::LONimboMediaAssetMapping> mediaAssetsWithoutURL();
    std::string documentJSON();

    // The content a new presentation is created with: {"nimbo_video_lite": {"nimbo_lite":
    // {"nimbo": <the document>}, "video": {}}}. Nothing, with the error, when the document cannot
    // be read or is not JSON: an empty document is never uploaded in its place.
    std::optional<Json::Value> nimboLiteContent(PlatformError* error = nullptr);
    // {"nimbo_video_vemba": {"nimbo_vemba": {"nimbo": {"documentJson": "", "assetMappingJson": ""},
    // "vemba": {"xml": <"lorimo.xml" of the document directory>}}, "video": {}}}. Nothing, with the
    // error, when "lorimo.xml" cannot be read or is not UTF-8 text.
    std::optional<Json::Value> vembaContent(PlatformError* error = nullptr);
    // The content for the task's schema: vembaContent for nimbop1, nimboLiteContent for nimbol1,
    // an empty object otherwise.
    std::optional<Json::Value> contentForSchemaVersion(PlatformError* error = nullptr);

    // The part of a task that goes into error reports.
    struct UploadErrorLogModel {
        services::SchemaVersion schemaVersion = services::SchemaVersion::olvar;
        TrimInterval trimInterval;
        // nimbov1l1 for a nimbol1 document, nimbov1p1 for any other.
        services::SchemaVersion videoSchemaVersion = services::SchemaVersion::nimbov1p1;
        std::optional<Date> startedDate;
        std::optional<std::string> documentOid;
        std::optional<networking::URL> landingPageURL;
        DocumentMeta documentMeta;
        // "schema_version", "trim_interval", "video_schema_version", "document_meta", and
        // "started_date", "document_oid", "landing_page_url" when present; nothing when a number
        // is not finite.
        std::optional<Json::Value> toJSON() const;
    };
    UploadErrorLogModel errorLogModel() const;
    // The model as compact JSON text; nothing when it cannot be encoded.
    std::optional<std::string> errorLogDescription() const;

    static constexpr const char* kErrorDomain = "com.lorimo.UploadTask";
    enum ContentErrorCode : int64_t { documentUnreadable = 1, documentNotJSON = 2, xmlUnreadable = 3, xmlNotText = 4 };

private:
    UploadTask(Record record, std::shared_ptr<bridge::LONimboDocumentProtocol> document);
    std::string documentDirPath() const;

    const std::string id_;
    const networking::URL taskURL_;
    const networking::URL documentDirURL_;
    const networking::URL videoFileURL_;
    const services::SchemaVersion schemaVersion_;
    const TrimInterval trimInterval_;
    const DocumentMeta documentMeta_;
    const std::shared_ptr<bridge::LONimboDocumentProtocol> document_;

    // Held for every document-directory access, the token and the ETags (taken first when nested).
    mutable std::mutex documentAccessMutex_;
    std::optional<services::VideoUploadToken> uploadTokenResponse_;
    std::map<int64_t, std::string> videoEtags_;

    // Held for a whole save, so an older snapshot never lands after a newer one.
    mutable std::mutex saveMutex_;

    // Held for the progress fields only (taken last).
    mutable std::mutex fieldsMutex_;
    UploadTaskState state_;
    std::optional<Date> startedDate_;
    std::optional<std::string> documentOid_;
    std::optional<networking::URL> landingPageURL_;
    std::optional<networking::URL> convertedVideoURL_;
    std::optional<int64_t> pendingAssetCount_;
    std::map<int64_t, ChunkInfo> uploadedChunks_;
};

}  // namespace lorimo::exporting
