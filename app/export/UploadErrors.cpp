#include "app/export/UploadErrors.h"

#include <tinyxml2.h>

#include <cstring>

#include "app/export/XMLText.h"

namespace lorimo::exporting {

PlatformError PlatformError::from(const services::ServiceFailure& failure) {
    return PlatformError{failure.domain(), failure.code(), failure.localizedDescription(), {}, nullptr};
}

PlatformError PlatformError::from(const networking::NetworkError& error) {
    return PlatformError{error.domain, error.code, error.localizedDescription, {}, nullptr};
}

int64_t UploadError::code() const {
    switch (kind_) {
        case Kind::exportFailed: return 1;
        case Kind::tokenRequestFailed: return 2;
        case Kind::uploadAssetFailed: return 3;
        case Kind::createDocumentFailed: return 4;
        case Kind::uploadVideoFailed: return 5;
        case Kind::finalizeDocumentFailed: return 6;
        case Kind::uploadVideoChunkFailed: return 8;
        case Kind::renewAuthSessionFailed: return 9;
        case Kind::unknown: return 0;
        case Kind::missingUploadVideoURL: return 7;
        case Kind::unknownMediaAsset: return 10;
    }
    return 0;
}

const char* UploadError::localizedDescription() const {
    switch (kind_) {
        case Kind::exportFailed: return "Video export failed";
        case Kind::tokenRequestFailed: return "Token request failed";
        case Kind::uploadAssetFailed: return "Asset upload failed";
        case Kind::createDocumentFailed: return "Document creation failed";
        case Kind::uploadVideoFailed: return "Video upload failed";
        case Kind::finalizeDocumentFailed: return "Document finalization failed";
        case Kind::uploadVideoChunkFailed: return "Video chunk upload failed";
        case Kind::renewAuthSessionFailed: return "Failed to renew auth session";
        case Kind::unknown: return "Unknown error";
        case Kind::missingUploadVideoURL: return "Missing video upload URL";
        case Kind::unknownMediaAsset: return "Unknow media asset type";
    }
    return "Unknown error";
}

PlatformError UploadError::asPlatformError() const {
    PlatformError error{kDomain, code(), localizedDescription(), {}, nullptr};
    if (underlying_) error.underlying = std::make_shared<const PlatformError>(*underlying_);
    return error;
}

bool AWSVideoUploadError::marksExpiredAddress() const {
    return identifier == "AccessDenied" || message == "Request has expired";
}

PlatformError AWSVideoUploadError::asPlatformError() const {
    return PlatformError{kDomain, 0, message, {{"code", identifier}, {"request_id", requestID}}, nullptr};
}

bool AWSVideoUploadErrorParser::parse(const std::string& body) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(body.data(), body.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "Error") != 0) return true;
    for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Name();
        std::optional<std::string>* field = std::strcmp(name, "Code") == 0        ? &code_
                                            : std::strcmp(name, "Message") == 0   ? &message_
                                            : std::strcmp(name, "RequestId") == 0 ? &requestID_
                                                                                  : nullptr;
        if (field) *field = OwnText(*child);
    }
    return true;
}

std::optional<AWSVideoUploadError> AWSVideoUploadErrorParser::error() const {
    if (!code_ || !message_ || !requestID_) return std::nullopt;
    return AWSVideoUploadError{*code_, *message_, *requestID_};
}

PlatformError VideoUploadServiceError::asPlatformError() const {
    if (kind_ == Kind::aws) {
        PlatformError error{kDomain, 0, aws_->message, {}, nullptr};
        error.underlying = std::make_shared<const PlatformError>(aws_->asPlatformError());
        return error;
    }
    PlatformError error{kDomain, 1, error_->localizedDescription, {}, nullptr};
    error.underlying = std::make_shared<const PlatformError>(PlatformError::from(*error_));
    return error;
}

}  // namespace lorimo::exporting
