#include "engine/storage/model/StorageValues.h"

namespace lorimo::nimbo::internal::storage {

serial::EnumInfo DescribeSerialEnum(ImageOrientation*) {
    // Every orientation exists in every document version, version 0 included.
    static const serial::EnumEntry entries[] = {
        {0, "none", 0},
        {1, "normal", 0},
        {2, "normalMirrored", 0},
        {3, "rotate180", 0},
        {4, "rotate180Mirrored", 0},
        {5, "rotate90Mirrored", 0},
        {6, "rotate90", 0},
        {7, "rotate270Mirrored", 0},
        {8, "rotate270", 0},
    };
    return {"ImageOrientation", entries};
}

serial::EnumInfo DescribeSerialEnum(SWFAssetSource*) {
    static const serial::EnumEntry entries[] = {{0, "unknown", 7}, {1, "pptPage", 7}, {2, "gslidePage", 7}};
    return {"SWFAssetSource", entries};
}

serial::EnumInfo DescribeSerialEnum(GIFAssetSource*) {
    static const serial::EnumEntry entries[] = {
        {0, "unknown", 7}, {1, "giphySticker", 7}, {2, "giphyOpaque", 7}, {3, "local", 7}};
    return {"GIFAssetSource", entries};
}

serial::EnumInfo DescribeSerialEnum(FontStyle*) {
    static const serial::EnumEntry entries[] = {{0, "regular"}, {1, "italic"}, {2, "bold"}, {3, "boldItalic"}};
    return {"FontStyle", entries};
}

}  // namespace lorimo::nimbo::internal::storage
