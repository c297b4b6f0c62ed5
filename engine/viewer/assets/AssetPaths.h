#pragma once
// Where each asset file of a presentation lives on disk, computed from the asset's reference
// alone, so that a presentation opened again finds what it downloaded before. Names taken from
// the document (ids, file names from URLs, font sources) never leave their root: a name holding
// "/", "\" or ".." gives the empty path, which the asset manager treats as "no file".

#include <cstdint>
#include <string>

#include "engine/viewer/scene/MediaAsset.h"
#include "foundation/Path.h"

namespace lorimo::viewer {

class ZVideo;

// online id + "-" (else offline id + "-", else nothing), then the CRC-64/WE of
// "online|offline|url|source" as 16 lowercase hexadecimal digits.
std::string GetMediaAssetName(const MediaAsset& asset);
// The name, then "." and the extension of the URL (else of the source file name) when there is one.
std::string GetMediaAssetFileName(const MediaAsset& asset);
std::string GetPdfPageName(const MediaAsset& asset, int32_t page);
// The video's name, with "_nonletterbox" for a YouTube video without letterbox.
std::string GetVideoThumbnailName(const ZVideo& video);

// The empty path: location DEFAULT, no text.
Path EmptyAssetPath();

class IAssetPathGenerator {
public:
    virtual ~IAssetPathGenerator() = default;
    virtual Path GetFontPath(const std::string& fontFileName) = 0;
    virtual Path GetSoundPath(const MediaAsset& asset, const std::string& soundType) = 0;
    virtual Path GetImagePath(const MediaAsset& asset) = 0;
    virtual Path GetVideoPath(const MediaAsset& asset) = 0;
    virtual Path GetEmbeddedVideoThumbnailPath(const MediaAsset& asset) = 0;
    virtual Path GetVimeoThumbnailPath(const MediaAsset& asset) = 0;
    virtual Path GetYouTubeThumbnailPath(const MediaAsset& asset, bool letterbox) = 0;
    virtual Path GetSwfPath(const MediaAsset& asset) = 0;
    virtual Path GetPdfPagePath(const MediaAsset& asset, int32_t page) = 0;
};

// The thumbnail path by the video's source kind; the empty path for other kinds.
Path GetVideoThumbnailPath(IAssetPathGenerator& generator, const ZVideo& video);

class AssetPathGenerator final : public IAssetPathGenerator {
public:
    AssetPathGenerator();
    AssetPathGenerator(Path assetRoot, Path sharedRoot, bool useWorkerFileSystem = false);

    void SetAssetRoot(Path root) { assetRoot_ = std::move(root); }
    void SetSharedRoot(Path root) { sharedRoot_ = std::move(root); }

    Path GetFontPath(const std::string& fontFileName) override;
    Path GetSoundPath(const MediaAsset& asset, const std::string& soundType) override;
    Path GetImagePath(const MediaAsset& asset) override;
    Path GetVideoPath(const MediaAsset& asset) override;
    Path GetEmbeddedVideoThumbnailPath(const MediaAsset& asset) override;
    Path GetVimeoThumbnailPath(const MediaAsset& asset) override;
    Path GetYouTubeThumbnailPath(const MediaAsset& asset, bool letterbox) override;
    Path GetSwfPath(const MediaAsset& asset) override;
    Path GetPdfPagePath(const MediaAsset& asset, int32_t page) override;

private:
    Path Worker(Path path) const;

    Path assetRoot_;
    Path sharedRoot_;
    // On this platform nothing sets it; kept so the paths stay those of the other builds.
    bool useWorkerFileSystem_ = false;
};

// One file name (no separator, no ".."), safe to append to a folder.
bool IsSafeAssetFileName(const std::string& name);
// root / folder / name, or the empty path when the name is not one safe file name.
Path AssetFileUnder(const Path& root, const char* folder, const std::string& name);

}  // namespace lorimo::viewer
