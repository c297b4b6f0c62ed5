#pragma once
// Small value types shared by the stored documents: the rectangle of a drawing or slide, where an
// asset came from, the asset and font enumerations and the four-colour palette.

#include <cstdint>
#include <string>

#include "engine/storage/model/StorageColor.h"
#include "foundation/SerialTypes.h"

namespace lorimo::nimbo::internal::storage {

// Rectangle stored inline as {"x", "y", "width", "height"}.
struct BoundingBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(x, "x");
        v.Field(y, "y");
        v.Field(width, "width");
        v.Field(height, "height");
    }
    bool operator==(const BoundingBox&) const = default;
};

// An asset that the user added to the presentation.
struct UserAssetSource {
    static constexpr const char* kSerialName = "UserAssetSource";
    template <class V>
    void Serialize(V&) {}
    bool operator==(const UserAssetSource&) const = default;
};

// An asset taken from the built-in asset library, by its path there.
struct LibraryAssetSource {
    static constexpr const char* kSerialName = "LibraryAssetSource";
    std::string libraryAssetPath;
    template <class V>
    void Serialize(V& v) {
        v.Field(libraryAssetPath, "libraryAssetPath");
    }
    bool operator==(const LibraryAssetSource&) const = default;
};

// Where an asset came from; holds no alternative until it is read or set, and cannot be written so.
using AssetSource = serial::Sum<UserAssetSource, LibraryAssetSource>;

// The orientation recorded in an image file: the EXIF orientation values 1 to 8, or 0 for none.
enum class ImageOrientation : int32_t {
    None = 0,
    Normal = 1,
    NormalMirrored = 2,
    Rotate180 = 3,
    Rotate180Mirrored = 4,
    Rotate90Mirrored = 5,
    Rotate90 = 6,
    Rotate270Mirrored = 7,
    Rotate270 = 8,
};
serial::EnumInfo DescribeSerialEnum(ImageOrientation*);

// What an SWF drawing was made from.
enum class SWFAssetSource : int32_t { Unknown = 0, PptPage = 1, GslidePage = 2 };
serial::EnumInfo DescribeSerialEnum(SWFAssetSource*);

// Where a GIF was obtained.
enum class GIFAssetSource : int32_t { Unknown = 0, GiphySticker = 1, GiphyOpaque = 2, Local = 3 };
serial::EnumInfo DescribeSerialEnum(GIFAssetSource*);

enum class FontStyle : int32_t { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };
serial::EnumInfo DescribeSerialEnum(FontStyle*);

// Four colours stored inline; a tint names one of them by its key.
struct Palette {
    RGBColor primary;
    RGBColor secondary;
    RGBColor accent;
    RGBColor text;

    template <class V>
    void Serialize(V& v) {
        v.Field(primary, "primary");
        v.Field(secondary, "secondary");
        v.Field(accent, "accent");
        v.Field(text, "text");
    }
    bool operator==(const Palette&) const = default;
};

}  // namespace lorimo::nimbo::internal::storage
