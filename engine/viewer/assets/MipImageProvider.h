#pragma once
// The viewer's source of mip levels for one mip image: it forwards the image's calls to the
// session's downloader and, once the original image file is on disk, to a generator that builds
// the levels from it. The image owns its provider.

#include <cstdint>
#include <memory>

#include "engine/render/images/MipImage.h"
#include "engine/viewer/scene/MediaAsset.h"

namespace lorimo::render {
class MipImageGenerator;
}

namespace lorimo::viewer {

class MipImageDownloader;

class MipImageProvider final : public render::IMipImageProvider {
public:
    MipImageProvider(MipImageDownloader& downloader, MediaAsset asset);
    ~MipImageProvider() override;

    void Start(render::MipImage* image) override;
    void OnFinished() override;
    void Cancel() override;
    void Prioritize() override;
    void PrioritizeLevel(int32_t level) override;

    // Builds the levels from the downloaded file into the image's cache directory; option bit 0:
    // power-of-two levels. Replaces an earlier generator.
    void GenerateFromFile(const Path& source, int32_t option);
    bool HasGenerator() const { return generator_ != nullptr; }

private:
    MipImageDownloader& downloader_;
    MediaAsset asset_;
    std::unique_ptr<render::MipImageGenerator> generator_;
    render::MipImage* image_ = nullptr;
};

}  // namespace lorimo::viewer
