#include "app/export/UploadCompletion.h"

#include <algorithm>

namespace lorimo::exporting {

services::CreatePresentationMeta UploadPresentationMeta(const DocumentMeta& meta,
                                                        services::SchemaVersion documentSchemaVersion) {
    services::CreatePresentationMeta created;
    created.title = meta.title.value_or("");
    created.videoDescription = meta.description;
    created.schemaVersion = documentSchemaVersion == services::SchemaVersion::nimbol1
                                ? services::SchemaVersion::nimbov1l1
                                : services::SchemaVersion::nimbov1p1;
    created.privacy = meta.privacy.value_or(services::NimboPrivacy::private_);
    created.tags = meta.tags;
    return created;
}

services::UpdatePresentationNimboVideoUpload CompletedVideoUpload(const std::map<int64_t, std::string>& videoEtags,
                                                                  std::optional<int64_t> verticalResolution) {
    services::UpdatePresentationNimboVideoUpload upload;
    for (const auto& [index, etag] : videoEtags) upload.multipartUploadCompletedParts.push_back({etag, index + 1});
    std::sort(upload.multipartUploadCompletedParts.begin(), upload.multipartUploadCompletedParts.end(),
              [](const auto& a, const auto& b) { return a.partNumber < b.partNumber; });
    upload.verticalResolution = verticalResolution;
    return upload;
}

}  // namespace lorimo::exporting
