#include "engine/viewer/assets/AssetPaths.h"

#include <cstdio>

#include "engine/viewer/scene/BuiltInSymbols.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "foundation/Crc64.h"
#include "foundation/PathContainment.h"

namespace lorimo::viewer {

std::string GetMediaAssetName(const MediaAsset& asset) {
    std::string name;
    if (!asset.onlineAssetId.empty()) name = asset.onlineAssetId + "-";
    else if (!asset.offlineAssetId.empty()) name = asset.offlineAssetId + "-";
    const std::string hashed = asset.onlineAssetId + "|" + asset.offlineAssetId + "|" + asset.onlineAssetUrl + "|" +
                               asset.assetSourceFilename;
    const uint64_t crc = ComputeCrc64(hashed.data(), int32_t(hashed.size()));
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(crc));
    return name + digits;
}

std::string GetMediaAssetFileName(const MediaAsset& asset) {
    std::string extension;
    if (!asset.onlineAssetUrl.empty()) extension = Path(PathLocation::NONE, asset.onlineAssetUrl).GetExtension();
    else if (!asset.assetSourceFilename.empty())
        extension = Path(PathLocation::NONE, asset.assetSourceFilename).GetExtension();
    std::string name = GetMediaAssetName(asset);
    if (!extension.empty()) name += "." + extension;
    return name;
}

std::string GetPdfPageName(const MediaAsset& asset, int32_t page) {
    return GetMediaAssetName(asset) + "_page_" + std::to_string(page);
}

std::string GetVideoThumbnailName(const ZVideo& video) {
    std::string name = GetMediaAssetName(video);
    if (video.GetSourceKind() == kVideoYoutube && !video.GetLetterboxYoutubeThumbnail()) name += "_nonletterbox";
    return name;
}

Path EmptyAssetPath() { return Path(PathLocation::DEFAULT); }

Path GetVideoThumbnailPath(IAssetPathGenerator& generator, const ZVideo& video) {
    switch (video.GetSourceKind()) {
        case kVideoYoutube: return generator.GetYouTubeThumbnailPath(video, video.GetLetterboxYoutubeThumbnail());
        case kVideoFile: return generator.GetEmbeddedVideoThumbnailPath(video);
        case kVideoVimeo: return generator.GetVimeoThumbnailPath(video);
        default: return EmptyAssetPath();
    }
}

bool IsSafeAssetFileName(const std::string& name) {
    return IsSafeRelativeName(name) && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

Path AssetFileUnder(const Path& root, const char* folder, const std::string& name) {
    if (!IsSafeAssetFileName(name)) return EmptyAssetPath();
    Path path = root;
    path.Append(folder).Append(name);
    return path;
}

AssetPathGenerator::AssetPathGenerator()
    : assetRoot_(PathLocation::APPDATA), sharedRoot_(PathLocation::APPDATA) {}

AssetPathGenerator::AssetPathGenerator(Path assetRoot, Path sharedRoot, bool useWorkerFileSystem)
    : assetRoot_(std::move(assetRoot)), sharedRoot_(std::move(sharedRoot)), useWorkerFileSystem_(useWorkerFileSystem) {}

Path AssetPathGenerator::Worker(Path path) const {
    if (useWorkerFileSystem_ && !path.Text().empty()) path.SetLocation(PathLocation::WORKERFS);
    return path;
}

Path AssetPathGenerator::GetFontPath(const std::string& fontFileName) {
    // A font source may name sub-folders ("fonts/a/Face.keg"), but never climb out of them.
    if (!IsSafeRelativeName(fontFileName) || fontFileName.find('\\') != std::string::npos) return EmptyAssetPath();
    Path path = sharedRoot_;
    path.Append("fonts").Append(fontFileName);
    return path;
}

Path AssetPathGenerator::GetSoundPath(const MediaAsset& asset, const std::string& soundType) {
    Path path = AssetFileUnder(assetRoot_, "sounds", GetMediaAssetFileName(asset));
    if (path.Text().empty()) return path;
    if (soundType == "audio/mpeg") path.ReplaceExtension("mp3");
    else if (soundType == "audio/mp4a-latm") path.ReplaceExtension("m4a");
    return path;
}

Path AssetPathGenerator::GetImagePath(const MediaAsset& asset) {
    return Worker(AssetFileUnder(assetRoot_, "images", GetMediaAssetFileName(asset)));
}

Path AssetPathGenerator::GetVideoPath(const MediaAsset& asset) {
    if (asset.onlineAssetUrl.empty()) return EmptyAssetPath();
    return AssetFileUnder(assetRoot_, "videos", Path(PathLocation::NONE, asset.onlineAssetUrl).GetFileName());
}

Path AssetPathGenerator::GetEmbeddedVideoThumbnailPath(const MediaAsset& asset) {
    if (asset.onlineAssetUrl.empty()) return EmptyAssetPath();
    const std::string fileName = Path(PathLocation::NONE, asset.onlineAssetUrl).GetFileName();
    if (!IsSafeAssetFileName(fileName)) return EmptyAssetPath();
    return Worker(AssetFileUnder(assetRoot_, "videos", "thumb_" + fileName + ".jpg"));
}

Path AssetPathGenerator::GetVimeoThumbnailPath(const MediaAsset& asset) {
    if (asset.onlineAssetId.empty()) return EmptyAssetPath();
    return Worker(AssetFileUnder(assetRoot_, "videos", "thumb_" + asset.onlineAssetId + ".jpg"));
}

Path AssetPathGenerator::GetYouTubeThumbnailPath(const MediaAsset& asset, bool letterbox) {
    if (asset.onlineAssetId.empty()) return EmptyAssetPath();
    const std::string name = "thumb_" + asset.onlineAssetId + (letterbox ? "" : "_nonletterbox") + ".jpg";
    return Worker(AssetFileUnder(assetRoot_, "videos", name));
}

Path AssetPathGenerator::GetSwfPath(const MediaAsset& asset) {
    const bool rootsDiffer = !(assetRoot_ == sharedRoot_);
    if (rootsDiffer && IsBuiltInSymbol(asset.onlineAssetId))
        return Worker(AssetFileUnder(sharedRoot_, "symbols", GetMediaAssetFileName(asset)));
    return Worker(AssetFileUnder(assetRoot_, "swfs", GetMediaAssetFileName(asset)));
}

Path AssetPathGenerator::GetPdfPagePath(const MediaAsset& asset, int32_t page) {
    return Worker(AssetFileUnder(assetRoot_, "swfs", GetPdfPageName(asset, page) + ".swf"));
}

}  // namespace lorimo::viewer
