#pragma once
// The manifest of a web-presentation bundle ("manifest.json"): which presentation the bundle
// holds, where its XML lies and the list of its assets with their kinds. A serial document of
// doctype "LorimoBundle"; versions 1 and 2 are read, 2 is written.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/viewer/scene/MediaAsset.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::lo {

inline constexpr int32_t kLorimoManifestVersion = 2;

// The web product's generation that made the presentation.
enum class LorimoType : int32_t { olvar = 0, navo = 1, unknown = 2 };
// Where a video comes from.
enum class VideoType : int32_t { unknown = 0, embedded = 1, vimeo = 2, youtube = 3 };
serial::EnumInfo DescribeSerialEnum(LorimoType*);
serial::EnumInfo DescribeSerialEnum(VideoType*);

struct LorimoFontInfo {
    static constexpr const char* kSerialName = "LorimoFontInfo";
    std::string filename;
    template <class V>
    void Serialize(V& v) {
        v.Field(filename, "filename");
    }
};

struct LorimoSoundInfo {
    static constexpr const char* kSerialName = "LorimoSoundInfo";
    viewer::MediaAsset mediaAsset;
    std::string soundType;  // the MIME type, such as "audio/mpeg"
    template <class V>
    void Serialize(V& v) {
        v.Field(mediaAsset, "media_asset");
        v.Field(soundType, "sound_type");
    }
};

// The kinds that carry only their media asset.
template <const char* Name>
struct MediaAssetOnlyInfo {
    static constexpr const char* kSerialName = Name;
    viewer::MediaAsset mediaAsset;
    template <class V>
    void Serialize(V& v) {
        v.Field(mediaAsset, "media_asset");
    }
};
inline constexpr char kImageInfoName[] = "LorimoImageInfo";
inline constexpr char kVideoInfoName[] = "LorimoVideoInfo";
inline constexpr char kSwfInfoName[] = "LorimoSwfInfo";
using LorimoImageInfo = MediaAssetOnlyInfo<kImageInfoName>;
using LorimoVideoInfo = MediaAssetOnlyInfo<kVideoInfoName>;
using LorimoSwfInfo = MediaAssetOnlyInfo<kSwfInfoName>;

struct LorimoThumbnailInfo {
    static constexpr const char* kSerialName = "LorimoThumbnailInfo";
    viewer::MediaAsset mediaAsset;
    VideoType videoType = VideoType::unknown;
    bool letterboxYoutube = true;
    template <class V>
    void Serialize(V& v) {
        v.Field(mediaAsset, "media_asset");
        v.Field(videoType, "video_type");
        v.Field(letterboxYoutube, "letterbox_youtube", 2);
    }
};

struct LorimoPdfInfo {
    static constexpr const char* kSerialName = "LorimoPdfInfo";
    viewer::MediaAsset mediaAsset;
    int32_t pageNumber = 0;
    template <class V>
    void Serialize(V& v) {
        v.Field(mediaAsset, "media_asset");
        v.Field(pageNumber, "page_number");
    }
};

using LorimoAssetInfo = serial::Sum<LorimoFontInfo, LorimoSoundInfo, LorimoImageInfo, LorimoVideoInfo,
                                    LorimoThumbnailInfo, LorimoSwfInfo, LorimoPdfInfo>;

struct LorimoManifestMeta {
    std::string creationId;
    template <class V>
    void Serialize(V& v) {
        v.Field(creationId, "creation_id");
    }
};

struct LorimoManifestDocument {
    std::string oid;
    std::string revision;
    LorimoType lorimoType = LorimoType::unknown;
    std::string path;  // where the presentation XML lies inside the bundle
    template <class V>
    void Serialize(V& v) {
        v.Field(oid, "oid");
        v.Field(revision, "revision");
        v.Field(lorimoType, "lorimo_type");
        v.Field(path, "path");
    }
};

struct LorimoManifestAsset {
    int32_t id = 0;
    LorimoAssetInfo info;
    std::string path;  // where the asset's file lies inside the bundle
    template <class V>
    void Serialize(V& v) {
        v.Field(id, "id");
        v.Field(info, "info");
        v.Field(path, "path");
    }
};

class LorimoManifestRoot : public serial::Referable<LorimoManifestRoot> {
public:
    static constexpr const char* kSerialName = "LorimoManifest";
    LorimoManifestMeta meta;
    LorimoManifestDocument document;
    std::vector<LorimoManifestAsset> assets;
    template <class V>
    void Serialize(V& v) {
        v.Field(meta, "meta");
        v.Field(document, "document");
        v.Field(assets, "assets");
    }
};

class LorimoManifestDocumentHolder : public serial::DocumentOf<LorimoManifestRoot> {
public:
    LorimoManifestDocumentHolder() : DocumentOf("LorimoBundle", kLorimoManifestVersion) {}
};

// Brings a read manifest (version 1 or 2) to `targetVersion`; true when it ends there.
bool UpgradeLorimoManifestTo(serial::Document& document, int32_t targetVersion);

}  // namespace lorimo::nimbo::lo
