#include "app/export/UploadTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/Config.h"
#include "foundation/ExclusiveTempFile.h"
#include "foundation/Log.h"
#include "foundation/UnicodeUtil.h"

namespace lorimo::exporting {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateUnixSeconds = 978307200.0;

Json::Value TrimJSON(const TrimInterval& interval) {
    Json::Value array(Json::arrayValue);
    array.append(interval.lowerBound);
    array.append(interval.upperBound);
    return array;
}

std::optional<networking::URL> AbsoluteURL(const std::string& text) {
    std::optional<networking::URL> url = networking::URL::URLWithString(text);
    if (!url || !url->hasScheme()) return std::nullopt;
    return url;
}

// A required string member holding an absolute URL.
std::optional<networking::URL> ReadURL(services::RecordReader& r, const char* key, bool required) {
    const std::optional<std::string> text = r.string(key, required);
    if (!text) return std::nullopt;
    std::optional<networking::URL> url = AbsoluteURL(*text);
    if (!url) r.fail(services::DecodingError::dataCorrupted, key, "Invalid URL string.");
    return url;
}

PlatformError ContentError(int64_t code, std::string description) {
    return PlatformError{UploadTask::kErrorDomain, code, std::move(description), {}, nullptr};
}

// The whole content of a regular file (a directory or a device is refused with EISDIR/EINVAL, more
// than `limit` bytes with EFBIG).
bool ReadRegularFile(const std::string& path, std::string& out, uint64_t limit = UINT64_MAX) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    char buffer[65536];
    while (ok) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        out.append(buffer, static_cast<size_t>(count));
        if (out.size() > limit) {
            errno = EFBIG;
            ok = false;
        }
    }
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return ok;
}

void Report(PlatformError* out, PlatformError error) {
    Log(LOG_WARN, kLogChannel, "upload task: " + error.localizedDescription);
    if (out) *out = std::move(error);
}

}  // namespace

std::optional<UploadTaskState> UploadTaskStateFromInteger(int64_t value) {
    if (value < 0 || value > 6) return std::nullopt;
    return static_cast<UploadTaskState>(value);
}

double SecondsSinceReferenceDate(Date date) {
    const std::chrono::duration<double> sinceEpoch = date.time_since_epoch();
    return sinceEpoch.count() - kReferenceDateUnixSeconds;
}

Date DateFromSecondsSinceReferenceDate(double seconds) {
    const std::chrono::duration<double> sinceEpoch(seconds + kReferenceDateUnixSeconds);
    return Date(std::chrono::duration_cast<Date::duration>(sinceEpoch));
}

UploadTask::UploadTask(Record record, std::shared_ptr<bridge::LONimboDocumentProtocol> document)
    : id_(std::move(record.id)),
      taskURL_(std::move(record.taskURL)),
      documentDirURL_(std::move(record.documentDirURL)),
      videoFileURL_(std::move(record.videoFileURL)),
      schemaVersion_(record.schemaVersion),
      trimInterval_(record.trimInterval),
      documentMeta_(std::move(record.documentMeta)),
      document_(std::move(document)),
      state_(record.state),
      startedDate_(record.startedDate),
      documentOid_(std::move(record.documentOid)),
      landingPageURL_(std::move(record.landingPageURL)) {}

std::shared_ptr<UploadTask> UploadTask::create(Record record,
                                               std::shared_ptr<bridge::LONimboDocumentProtocol> document) {
    return std::shared_ptr<UploadTask>(new UploadTask(std::move(record), std::move(document)));
}

std::shared_ptr<UploadTask> UploadTask::fromJSONText(const std::string& text,
                                                     std::shared_ptr<bridge::LONimboDocumentProtocol> document) {
    Json::Value json;
    if (!ParseJsonText(text.data(), text.data() + text.size(), json)) return nullptr;
    services::RecordReader r(json);
    Record record;
    record.id = r.string("id").value_or("");
    const std::optional<networking::URL> taskURL = ReadURL(r, "taskURL", true);
    const std::optional<networking::URL> documentDirURL = ReadURL(r, "documentDirURL", true);
    const std::optional<networking::URL> videoFileURL = ReadURL(r, "videoFileURL", true);
    record.schemaVersion =
        r.enumeration("schemaVersion", &services::SchemaVersionFromText).value_or(services::SchemaVersion::olvar);
    if (const Json::Value* trim = r.member("trimInterval", true)) {
        if (!trim->isArray() || trim->size() != 2 || !(*trim)[0].isDouble() || !(*trim)[1].isDouble()) {
            r.fail(services::DecodingError::typeMismatch, "trimInterval", "Expected two numbers");
        } else {
            record.trimInterval = {(*trim)[0].asDouble(), (*trim)[1].asDouble()};
            if (!(record.trimInterval.lowerBound <= record.trimInterval.upperBound))
                r.fail(services::DecodingError::dataCorrupted, "trimInterval",
                       "Range requires lowerBound <= upperBound");
        }
    }
    if (const std::optional<int64_t> state = r.integer("state")) {
        if (const std::optional<UploadTaskState> known = UploadTaskStateFromInteger(*state))
            record.state = *known;
        else
            r.fail(services::DecodingError::dataCorrupted, "state", "Unknown state " + std::to_string(*state));
    }
    if (const Json::Value* started = r.member("startedDate", false)) {
        if (!started->isDouble())
            r.fail(services::DecodingError::typeMismatch, "startedDate", "Expected a number");
        else
            record.startedDate = DateFromSecondsSinceReferenceDate(started->asDouble());
    }
    record.documentOid = r.string("documentOid", false);
    record.landingPageURL = ReadURL(r, "landingPageURL", false);
    const std::optional<DocumentMeta> meta = r.record<DocumentMeta>("documentMeta");
    if (!r.ok() || !taskURL || !documentDirURL || !videoFileURL || !meta) return nullptr;
    record.taskURL = *taskURL;
    record.documentDirURL = *documentDirURL;
    record.videoFileURL = *videoFileURL;
    record.documentMeta = *meta;
    return create(std::move(record), std::move(document));
}

std::shared_ptr<UploadTask> UploadTask::read(const std::string& taskFilePath,
                                             std::shared_ptr<bridge::LONimboDocumentProtocol> document) {
    std::string text;
    if (!ReadRegularFile(taskFilePath, text, kMaxTaskFileBytes)) return nullptr;
    return fromJSONText(text, std::move(document));
}

UploadTaskState UploadTask::state() const {
    std::lock_guard lock(fieldsMutex_);
    return state_;
}
void UploadTask::setState(UploadTaskState state) {
    std::lock_guard lock(fieldsMutex_);
    state_ = state;
}
std::optional<Date> UploadTask::startedDate() const {
    std::lock_guard lock(fieldsMutex_);
    return startedDate_;
}
void UploadTask::setStartedDate(std::optional<Date> date) {
    std::lock_guard lock(fieldsMutex_);
    startedDate_ = date;
}
std::optional<std::string> UploadTask::documentOid() const {
    std::lock_guard lock(fieldsMutex_);
    return documentOid_;
}
void UploadTask::setDocumentOid(std::optional<std::string> oid) {
    std::lock_guard lock(fieldsMutex_);
    documentOid_ = std::move(oid);
}
std::optional<networking::URL> UploadTask::landingPageURL() const {
    std::lock_guard lock(fieldsMutex_);
    return landingPageURL_;
}
void UploadTask::setLandingPageURL(std::optional<networking::URL> url) {
    std::lock_guard lock(fieldsMutex_);
    landingPageURL_ = std::move(url);
}
std::optional<networking::URL> UploadTask::convertedVideoURL() const {
    std::lock_guard lock(fieldsMutex_);
    return convertedVideoURL_;
}
void UploadTask::setConvertedVideoURL(std::optional<networking::URL> url) {
    std::lock_guard lock(fieldsMutex_);
    convertedVideoURL_ = std::move(url);
}
std::optional<int64_t> UploadTask::pendingAssetCount() const {
    std::lock_guard lock(fieldsMutex_);
    return pendingAssetCount_;
}
void UploadTask::setPendingAssetCount(std::optional<int64_t> count) {
    std::lock_guard lock(fieldsMutex_);
    pendingAssetCount_ = count;
}
std::map<int64_t, ChunkInfo> UploadTask::uploadedChunks() const {
    std::lock_guard lock(fieldsMutex_);
    return uploadedChunks_;
}
void UploadTask::setUploadedChunk(const ChunkInfo& chunk) {
    std::lock_guard lock(fieldsMutex_);
    uploadedChunks_[chunk.index] = chunk;
}

std::optional<std::string> UploadTask::taskFileText() const {
    if (!std::isfinite(trimInterval_.lowerBound) || !std::isfinite(trimInterval_.upperBound)) return std::nullopt;
    Json::Value json(Json::objectValue);
    json["id"] = id_;
    json["taskURL"] = taskURL_.absoluteString();
    json["documentDirURL"] = documentDirURL_.absoluteString();
    json["videoFileURL"] = videoFileURL_.absoluteString();
    json["schemaVersion"] = services::SchemaVersionText(schemaVersion_);
    json["trimInterval"] = TrimJSON(trimInterval_);
    json["documentMeta"] = documentMeta_.toJSON();
    {
        std::lock_guard lock(fieldsMutex_);
        json["state"] = static_cast<int>(state_);
        if (startedDate_) {
            const double seconds = SecondsSinceReferenceDate(*startedDate_);
            if (!std::isfinite(seconds)) return std::nullopt;
            json["startedDate"] = seconds;
        }
        if (documentOid_) json["documentOid"] = *documentOid_;
        if (landingPageURL_) json["landingPageURL"] = landingPageURL_->absoluteString();
    }
    return services::WriteCompactJSON(json);
}

bool UploadTask::save() const {
    std::lock_guard saving(saveMutex_);
    const std::optional<std::string> text = taskFileText();
    if (!text) {
        Log(LOG_WARN, kLogChannel, "upload task " + id_ + ": the task cannot be encoded; the task file stays as it was");
        return false;
    }
    const std::optional<std::string> path = taskURL_.fileSystemPath();
    if (!path) {
        Log(LOG_WARN, kLogChannel, "upload task " + id_ + ": the task URL is no file URL; nothing is saved");
        return false;
    }
    ExclusiveTempFile file(*path);
    if (!file.Open(0644) || !file.Write(text->data(), text->size()) || !file.Sync() || !file.Commit()) {
        const int error = errno;
        Log(LOG_WARN, kLogChannel,
            "upload task " + id_ + ": writing " + *path + " failed (" + std::strerror(error) +
                "); the task file stays as it was");
        return false;
    }
    return true;
}

void UploadTask::setVideoEtag(int64_t chunkIndex, std::string etag) {
    std::lock_guard access(documentAccessMutex_);
    videoEtags_[chunkIndex] = std::move(etag);
    save();
}

std::map<int64_t, std::string> UploadTask::videoEtags() const {
    std::lock_guard access(documentAccessMutex_);
    return videoEtags_;
}

std::optional<services::VideoUploadToken> UploadTask::uploadTokenResponse() const {
    std::lock_guard access(documentAccessMutex_);
    return uploadTokenResponse_;
}

void UploadTask::setUploadTokenResponse(std::optional<services::VideoUploadToken> token) {
    std::lock_guard access(documentAccessMutex_);
    uploadTokenResponse_ = std::move(token);
}

std::string UploadTask::documentDirPath() const {
    return documentDirURL_.fileSystemPath().value_or(std::string());
}

void UploadTask::updateAssetURL(const std::string& assetPath, const std::string& uploadedURL) {
    std::lock_guard access(documentAccessMutex_);
    bridge::LONimboDocumentError error;
    if (!document_->updateAssetURLs({bridge::LONimboAssetMapping{assetPath, uploadedURL}}, documentDirPath(), &error))
        Log(LOG_WARN, kLogChannel,
            "upload task " + id_ + ": recording the address of an asset failed (error " + std::to_string(error.code) +
                ")");
}

void UploadTask::updateMediaAsset(const bridge::LONimboMediaAssetMapping& mapping) {
    std::lock_guard access(documentAccessMutex_);
    bridge::LONimboDocumentError error;
    if (!document_->updateMediaAssets({mapping}, documentDirPath(), &error))
        Log(LOG_WARN, kLogChannel,
            "upload task " + id_ + ": recording a media asset failed (error " + std::to_string(error.code) + ")");
}

std::vector<std::string> UploadTask::assetPathsWithoutURL() {
    std::lock_guard access(documentAccessMutex_);
    std::vector<std::string> paths;
    if (auto mappings = document_->getAssetsWithoutURLFromBundleDir(documentDirPath(), nullptr))
        for (const bridge::LONimboAssetMapping& mapping : *mappings) paths.push_back(mapping.path);
    return paths;
}

std::vector<bridge::LONimboMediaAssetMapping> UploadTask::mediaAssetsWithoutURL() {
    std::lock_guard access(documentAccessMutex_);
    return document_->getMediaAssetsWithoutURLFromBundleDir(documentDirPath(), nullptr)
        .value_or(std::vector<bridge::LONimboMediaAssetMapping>{});
}

std::string UploadTask::documentJSON() {
    std::lock_guard access(documentAccessMutex_);
    return document_->getDocumentFromBundleDir(documentDirPath(), nullptr).value_or(std::string());
}

std::optional<Json::Value> UploadTask::nimboLiteContent(PlatformError* error) {
    std::optional<std::string> text;
    bridge::LONimboDocumentError documentError;
    {
        std::lock_guard access(documentAccessMutex_);
        text = document_->getDocumentFromBundleDir(documentDirPath(), &documentError);
    }
    if (!text) {
        PlatformError failure = ContentError(documentUnreadable, "The document of the upload cannot be read");
        failure.underlying = std::make_shared<const PlatformError>(
            PlatformError{bridge::kLONimboDocumentErrorDomain, documentError.code, "", {}, nullptr});
        Report(error, std::move(failure));
        return std::nullopt;
    }
    Json::Value document;
    if (!ParseJsonText(text->data(), text->data() + text->size(), document)) {
        Report(error, ContentError(documentNotJSON, "The document of the upload is not valid JSON"));
        return std::nullopt;
    }
    Json::Value nimboLite(Json::objectValue);
    nimboLite["nimbo"] = std::move(document);
    Json::Value inner(Json::objectValue);
    inner["nimbo_lite"] = std::move(nimboLite);
    inner["video"] = Json::Value(Json::objectValue);
    Json::Value content(Json::objectValue);
    content["nimbo_video_lite"] = std::move(inner);
    return content;
}

std::optional<Json::Value> UploadTask::vembaContent(PlatformError* error) {
    const std::string path = documentDirPath() + "/lorimo.xml";
    std::string xml;
    {
        std::lock_guard access(documentAccessMutex_);
        if (!ReadRegularFile(path, xml)) {
            const int reason = errno;
            Report(error, ContentError(xmlUnreadable, std::string("\"lorimo.xml\" of the upload cannot be read: ") +
                                                          std::strerror(reason)));
            return std::nullopt;
        }
    }
    if (!IsValidUtf8(xml)) {
        Report(error, ContentError(xmlNotText, "\"lorimo.xml\" of the upload is not UTF-8 text"));
        return std::nullopt;
    }
    Json::Value nimbo(Json::objectValue);
    nimbo["documentJson"] = "";
    nimbo["assetMappingJson"] = "";
    Json::Value vemba(Json::objectValue);
    vemba["xml"] = std::move(xml);
    Json::Value nimboVemba(Json::objectValue);
    nimboVemba["nimbo"] = std::move(nimbo);
    nimboVemba["vemba"] = std::move(vemba);
    Json::Value inner(Json::objectValue);
    inner["nimbo_vemba"] = std::move(nimboVemba);
    inner["video"] = Json::Value(Json::objectValue);
    Json::Value content(Json::objectValue);
    content["nimbo_video_vemba"] = std::move(inner);
    return content;
}

std::optional<Json::Value> UploadTask::contentForSchemaVersion(PlatformError* error) {
    if (schemaVersion_ == services::SchemaVersion::nimbop1) return vembaContent(error);
    if (schemaVersion_ == services::SchemaVersion::nimbol1) return nimboLiteContent(error);
    return Json::Value(Json::objectValue);
}

UploadTask::UploadErrorLogModel UploadTask::errorLogModel() const {
    UploadErrorLogModel model;
    model.schemaVersion = schemaVersion_;
    model.trimInterval = trimInterval_;
    model.videoSchemaVersion = schemaVersion_ == services::SchemaVersion::nimbol1 ? services::SchemaVersion::nimbov1l1
                                                                                 : services::SchemaVersion::nimbov1p1;
    model.documentMeta = documentMeta_;
    std::lock_guard lock(fieldsMutex_);
    model.startedDate = startedDate_;
    model.documentOid = documentOid_;
    model.landingPageURL = landingPageURL_;
    return model;
}

std::optional<Json::Value> UploadTask::UploadErrorLogModel::toJSON() const {
    if (!std::isfinite(trimInterval.lowerBound) || !std::isfinite(trimInterval.upperBound)) return std::nullopt;
    Json::Value json(Json::objectValue);
    json["schema_version"] = services::SchemaVersionText(schemaVersion);
    json["trim_interval"] = TrimJSON(trimInterval);
    json["video_schema_version"] = services::SchemaVersionText(videoSchemaVersion);
    if (startedDate) {
        const double seconds = SecondsSinceReferenceDate(*startedDate);
        if (!std::isfinite(seconds)) return std::nullopt;
        json["started_date"] = seconds;
    }
    if (documentOid) json["document_oid"] = *documentOid;
    if (landingPageURL) json["landing_page_url"] = landingPageURL->absoluteString();
    json["document_meta"] = documentMeta.toJSON();
    return json;
}

std::optional<std::string> UploadTask::errorLogDescription() const {
    const std::optional<Json::Value> json = errorLogModel().toJSON();
    if (!json) return std::nullopt;
    return services::WriteCompactJSON(*json);
}

}  // namespace lorimo::exporting
