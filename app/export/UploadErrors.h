#pragma once
// The error vocabularies of the upload path: the platform error value that carries any failure
// with its domain, code, description and cause; UploadError, the step of an upload job that failed;
// AWSVideoUploadError, the storage's refusal of a chunk, read from its XML body by
// AWSVideoUploadErrorParser; and VideoUploadServiceError, what the chunk upload reports besides
// the service errors.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/services/ServiceError.h"
#include "frameworks/networking/HTTPMessages.h"
#include "frameworks/networking/URL.h"

namespace lorimo::exporting {

// An error as the platform shows it: the description is what a user reads, the user information
// holds the other text entries, and the underlying error the cause.
struct PlatformError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;
    std::map<std::string, std::string> userInfo;
    std::shared_ptr<const PlatformError> underlying;

    static PlatformError from(const services::ServiceFailure& failure);
    static PlatformError from(const networking::NetworkError& error);
};

class UploadError {
public:
    enum class Kind {
        exportFailed,
        tokenRequestFailed,
        uploadAssetFailed,
        createDocumentFailed,
        uploadVideoFailed,
        finalizeDocumentFailed,
        uploadVideoChunkFailed,
        renewAuthSessionFailed,
        unknown,
        missingUploadVideoURL,
        unknownMediaAsset,
    };
    static constexpr const char* kDomain = "com.lorimo.UploadError";

    // The cases with an underlying error.
    static UploadError exportFailed(PlatformError error) { return {Kind::exportFailed, std::move(error)}; }
    static UploadError tokenRequestFailed(PlatformError error) { return {Kind::tokenRequestFailed, std::move(error)}; }
    static UploadError uploadAssetFailed(PlatformError error) { return {Kind::uploadAssetFailed, std::move(error)}; }
    static UploadError createDocumentFailed(PlatformError error) { return {Kind::createDocumentFailed, std::move(error)}; }
    static UploadError uploadVideoFailed(PlatformError error) { return {Kind::uploadVideoFailed, std::move(error)}; }
    static UploadError finalizeDocumentFailed(PlatformError error) {
        return {Kind::finalizeDocumentFailed, std::move(error)};
    }
    static UploadError uploadVideoChunkFailed(PlatformError error, int64_t tryCount) {
        UploadError e{Kind::uploadVideoChunkFailed, std::move(error)};
        e.tryCount_ = tryCount;
        return e;
    }
    static UploadError renewAuthSessionFailed(PlatformError error) {
        return {Kind::renewAuthSessionFailed, std::move(error)};
    }
    // The cases without.
    static UploadError unknown() { return {Kind::unknown, std::nullopt}; }
    static UploadError missingUploadVideoURL() { return {Kind::missingUploadVideoURL, std::nullopt}; }
    static UploadError unknownMediaAsset() { return {Kind::unknownMediaAsset, std::nullopt}; }

    Kind kind() const { return kind_; }
    const std::optional<PlatformError>& underlyingError() const { return underlying_; }
    // The attempts a failed chunk had (uploadVideoChunkFailed only; 0 otherwise).
    int64_t tryCount() const { return tryCount_; }

    // Fixed per case: 1 to 6 for the first six cases, 8, 9, then 0 (unknown), 7, 10.
    int64_t code() const;
    // Fixed English text per case ("Video chunk upload failed").
    const char* localizedDescription() const;
    // The description, and the underlying error for the cases with one; the try count is not in it.
    PlatformError asPlatformError() const;

private:
    UploadError(Kind kind, std::optional<PlatformError> underlying) : kind_(kind), underlying_(std::move(underlying)) {}
    Kind kind_;
    std::optional<PlatformError> underlying_;
    int64_t tryCount_ = 0;
};

// The storage's refusal of a chunk: its error code, message and request id, as its XML body says.
struct AWSVideoUploadError {
    static constexpr const char* kDomain = "com.lorimo.AWSVideoUploadError";

    std::string identifier;
    std::string message;
    std::string requestID;

    // "AccessDenied", or the message "Request has expired": the presigned address has expired.
    bool marksExpiredAddress() const;
    // The message as description, "code" and "request_id" in the user information.
    PlatformError asPlatformError() const;
    bool operator==(const AWSVideoUploadError& other) const = default;
};

// Reads the storage's XML error body: the root element "Error" with the direct children "Code",
// "Message" and "RequestId". A value is a direct child's own text as the XML parser gives it
// (entities replaced, nothing trimmed, text pieces split by comments joined); a repeated child
// overwrites the earlier one; anything nested deeper or under another root is ignored.
class AWSVideoUploadErrorParser {
public:
    // False when the body is not well-formed XML (whatever was collected is then not to be used).
    bool parse(const std::string& body);

    const std::optional<std::string>& code() const { return code_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& requestID() const { return requestID_; }
    // The error when all three values were found.
    std::optional<AWSVideoUploadError> error() const;

private:
    std::optional<std::string> code_, message_, requestID_;
};

// What the chunk upload reports besides the service errors: the storage refused the chunk (with
// the refused address), or the request failed in a way the service error mapper does not know.
class VideoUploadServiceError {
public:
    enum class Kind { aws, unknown };
    static constexpr const char* kDomain = "com.lorimo.VideoUploadServiceError";

    static VideoUploadServiceError aws(AWSVideoUploadError error, networking::URL url) {
        VideoUploadServiceError e(Kind::aws);
        e.aws_ = std::move(error);
        e.url_ = std::move(url);
        return e;
    }
    static VideoUploadServiceError unknown(networking::NetworkError error) {
        VideoUploadServiceError e(Kind::unknown);
        e.error_ = std::move(error);
        return e;
    }

    Kind kind() const { return kind_; }
    // aws only.
    const std::optional<AWSVideoUploadError>& awsError() const { return aws_; }
    const std::optional<networking::URL>& url() const { return url_; }
    // unknown only.
    const std::optional<networking::NetworkError>& error() const { return error_; }

    // Code 0 for aws (described by the storage's message), 1 for unknown (by the request's error);
    // the cause as the underlying error.
    PlatformError asPlatformError() const;

private:
    explicit VideoUploadServiceError(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::optional<AWSVideoUploadError> aws_;
    std::optional<networking::URL> url_;
    std::optional<networking::NetworkError> error_;
};

}  // namespace lorimo::exporting
