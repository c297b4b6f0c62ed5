#pragma once
// The stored descriptions of a document's media files. Each asset is one entry of the document's
// "objects", written once however often slides, brand kit or template assets refer to it.

#include <cstdint>
#include <string>

#include "engine/storage/model/StorageValues.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal::storage {

// What every asset records: where it came from and the path of its file inside the bundle.
// Not stored by itself.
struct AssetBase {
    AssetSource assetSource;  // no alternative until set; such an asset cannot be written
    std::string filepath;     // relative to the bundle's base folder

protected:
    template <class V>
    void SerializeBase(V& v) {
        v.Field(assetSource, "assetSource");
        v.Field(filepath, "filepath");
    }
};

class ImageAsset : public serial::Referable<ImageAsset>, public AssetBase {
public:
    static constexpr const char* kSerialName = "ImageAsset";
    ImageOrientation orientation = ImageOrientation::None;
    int32_t width = 0;
    int32_t height = 0;
    bool isIcon = false;

    template <class V>
    void Serialize(V& v) {
        SerializeBase(v);
        v.Field(width, "width");
        v.Field(height, "height");
        v.Field(orientation, "orientation");
        v.Field(isIcon, "isIcon");
    }
};

class SWFAsset : public serial::Referable<SWFAsset>, public AssetBase {
public:
    static constexpr const char* kSerialName = "SWFAsset";
    BoundingBox boundingBox;
    SWFAssetSource swfSource = SWFAssetSource::Unknown;

    template <class V>
    void Serialize(V& v) {
        SerializeBase(v);
        v.Field(boundingBox, "boundingBox");
        v.Field(swfSource, "swfSource", 7);
    }
};

class VideoAsset : public serial::Referable<VideoAsset>, public AssetBase {
public:
    static constexpr const char* kSerialName = "VideoAsset";
    int32_t width = 0;
    int32_t height = 0;

    template <class V>
    void Serialize(V& v) {
        SerializeBase(v);
        v.Field(width, "width");
        v.Field(height, "height");
    }
};

class GIFAsset : public serial::Referable<GIFAsset>, public AssetBase {
public:
    static constexpr const char* kSerialName = "GIFAsset";
    int32_t width = 0;
    int32_t height = 0;
    GIFAssetSource gifSource = GIFAssetSource::Unknown;

    template <class V>
    void Serialize(V& v) {
        SerializeBase(v);
        v.Field(width, "width");
        v.Field(height, "height");
        v.Field(gifSource, "gifSource", 7);
    }
};

class FontAsset : public serial::Referable<FontAsset>, public AssetBase {
public:
    static constexpr const char* kSerialName = "FontAsset";

    template <class V>
    void Serialize(V& v) {
        SerializeBase(v);
    }
};

}  // namespace lorimo::nimbo::internal::storage
