#pragma once
// The bodies an upload sends to the presentation-content service, filled from the upload task:
// the meta of the presentation created for the recording and the list of uploaded video parts
// that completes the chunked upload.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/export/DocumentMeta.h"
#include "app/services/PresentationContentRecords.h"

namespace lorimo::exporting {

// Title (empty when none), description and tags as entered, privacy (private when none chosen),
// no copyright, and the video schema: nimbov1l1 for a nimbol1 document, nimbov1p1 for any other.
services::CreatePresentationMeta UploadPresentationMeta(const DocumentMeta& meta,
                                                        services::SchemaVersion documentSchemaVersion);

// One part per stored ETag (chunk index i is part i + 1, the ETag exactly as the storage returned
// it), in ascending part order; the recording's video height when it has a video track.
services::UpdatePresentationNimboVideoUpload CompletedVideoUpload(const std::map<int64_t, std::string>& videoEtags,
                                                                  std::optional<int64_t> verticalResolution);

}  // namespace lorimo::exporting
