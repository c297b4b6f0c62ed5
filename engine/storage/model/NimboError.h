#pragma once
// Result codes of the engine application's asynchronous results (0 is success). The numbers are
// fixed: the bridge maps codes 0 to 28 onto the host's error values through a table and reports
// any other code as it reports 2. Each producer chooses the code it reports; tasks pass codes on
// unchanged.

#include <cstdint>

namespace lorimo::nimbo::internal {

enum NimboError : int32_t {
    kNimboSuccess = 0,
    // General failure: also a bundle writer error, a document session asked for without a
    // document, a failed segmentation inference.
    kNimboBundleWriteFailed = 2,
    kNimboBundleUnreadable = 3,
    kNimboArchiveMissing = 4,
    kNimboWebBundleMissing = 7,
    kNimboUnsupportedBundleVersion = 8,
    kNimboSerializationFailed = 9,
    kNimboWebBundleBusy = 10,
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
    kNimboAssetSourceUnknown = 25,
    kNimboManifestSerializationFailed = 27,
    kNimboSegmentationFailed = 34,
    kNimboSegmentationModelFailed = 35,
    kNimboWorkingDirectoryFailed = 36,
};

}  // namespace lorimo::nimbo::internal
