#pragma once
// Result codes of the document storage roads (0 is success). The numbers are shared with the bundle
// operations and jobs, which report them to the application unchanged.

#include <cstdint>

namespace lorimo::nimbo::internal {

enum NimboError : int32_t {
    kNimboSuccess = 0,
    kNimboBundleWriteFailed = 2,
    kNimboBundleUnreadable = 3,
    kNimboArchiveMissing = 4,
    kNimboUnsupportedBundleVersion = 8,
    kNimboSerializationFailed = 9,
    kNimboAssetsWithoutURLs = 11,
    kNimboSaveRunning = 12,
    kNimboArchiveWriteFailed = 13,
    kNimboInvalidDocument = 14,
    kNimboUnsupportedVersion = 15,
    kNimboDocumentFilesWriteFailed = 17,
    kNimboTextSerializationFailed = 18,
    kNimboUpgradeFailed = 22,
    kNimboFileOpenFailed = 23,
    kNimboFileWriteFailed = 24,
};

}  // namespace lorimo::nimbo::internal
