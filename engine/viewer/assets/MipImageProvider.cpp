#include "engine/viewer/assets/MipImageProvider.h"

#include "engine/render/images/MipImageGenerator.h"
#include "engine/viewer/assets/MipImageDownloader.h"

namespace lorimo::viewer {

MipImageProvider::MipImageProvider(MipImageDownloader& downloader, MediaAsset asset)
    : downloader_(downloader), asset_(std::move(asset)) {}

MipImageProvider::~MipImageProvider() = default;

void MipImageProvider::Start(render::MipImage* image) {
    image_ = image;
    downloader_.AddImage(image, this, asset_);
}

void MipImageProvider::OnFinished() {
    downloader_.RemoveImage(image_);
    if (generator_) generator_->OnFinished();
}

void MipImageProvider::Cancel() {
    if (generator_) generator_->Cancel();
    downloader_.CancelImage(image_);
}

void MipImageProvider::Prioritize() {
    if (generator_) generator_->Prioritize();
    else downloader_.PrioritizeImage(image_);
}

void MipImageProvider::PrioritizeLevel(int32_t level) { downloader_.PrioritizeLevel(image_, level); }

void MipImageProvider::GenerateFromFile(const Path& source, int32_t option) {
    if (!image_) return;
    generator_ = std::make_unique<render::MipImageGenerator>(source, image_->GetCacheDirectory(), (option & 1) != 0);
    generator_->Start(image_);
}

}  // namespace lorimo::viewer
