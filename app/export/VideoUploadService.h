#pragma once
// Sends one chunk of a recording to its presigned storage address and hands back the ETag the
// storage gave the part, or a typed failure: the storage's XML refusal (an expired address among
// them), a service error, or the session's refusal. Completions run on the networking framework's
// worker thread (a refusal at once, on the calling thread, before `upload` returns); callers that
// need the main thread hand over themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/export/UploadErrors.h"
#include "app/services/ServiceError.h"
#include "frameworks/networking/LONetworkSession.h"
#include "frameworks/networking/URL.h"

namespace lorimo::exporting {

using VideoUploadFailure = std::variant<services::ServiceFailure, VideoUploadServiceError>;
// The ETag exactly as the storage sent it (quotes kept), or the failure.
using VideoUploadResult = std::variant<std::string, VideoUploadFailure>;
using VideoUploadCompletion = std::function<void(VideoUploadResult)>;
using UploadProgress = std::function<void(const networking::Progress&)>;

// The failure as a platform error (what UploadError carries).
PlatformError VideoUploadFailureError(const VideoUploadFailure& failure);

class VideoUploadServiceProtocol {
public:
    virtual ~VideoUploadServiceProtocol() = default;
    // PUTs the bytes to the address. The completion is called exactly once.
    virtual void upload(std::vector<uint8_t> chunk, const networking::URL& url, const std::optional<std::string>& tag,
                        UploadProgress progress, VideoUploadCompletion completion) = 0;
};

class VideoUploadService final : public VideoUploadServiceProtocol {
public:
    // The host names the upload endpoints; the chunk upload does not use it (its addresses are
    // absolute).
    VideoUploadService(std::shared_ptr<networking::LONetworkSessionProtocol> networkSession,
                       std::shared_ptr<const services::ServiceHostProtocol> videoUploadServiceHost)
        : networkSession_(std::move(networkSession)), videoUploadServiceHost_(std::move(videoUploadServiceHost)) {}

    void upload(std::vector<uint8_t> chunk, const networking::URL& url, const std::optional<std::string>& tag,
                UploadProgress progress, VideoUploadCompletion completion) override;

    // What a failed chunk request becomes: the storage's XML refusal when its body holds code,
    // message and request id under "Error"; otherwise the mapped service error, or `unknown` with
    // the error as received when the mapper does not know the code.
    static VideoUploadFailure FailureFor(const networking::NetworkError& error, const networking::URL& url);

    const std::shared_ptr<const services::ServiceHostProtocol>& videoUploadServiceHost() const {
        return videoUploadServiceHost_;
    }

private:
    std::shared_ptr<networking::LONetworkSessionProtocol> networkSession_;
    std::shared_ptr<const services::ServiceHostProtocol> videoUploadServiceHost_;
};

}  // namespace lorimo::exporting
