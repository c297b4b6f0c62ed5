#include "engine/storage/legacy/LegacyTypes.h"

namespace lorimo::legacy::storage {

serial::EnumInfo DescribeSerialEnum(AspectRatio*) {
    static const serial::EnumEntry entries[] = {{0, "16:9", 2}, {1, "1:1", 2}, {2, "9:16", 8}};
    return {"AspectRatio", entries};
}

serial::EnumInfo DescribeSerialEnum(ContentTag*) {
    static const serial::EnumEntry entries[] = {{0, "main", 2}, {1, "title", 2}};
    return {"ContentTag", entries};
}

serial::EnumInfo DescribeSerialEnum(VerticalAlignment*) {
    static const serial::EnumEntry entries[] = {{0, "top", 13}, {1, "middle", 13}, {2, "bottom", 13}};
    return {"VerticalAlignment", entries};
}

serial::EnumInfo DescribeSerialEnum(FontStyle*) {
    static const serial::EnumEntry entries[] = {
        {0, "regular", 13}, {1, "italic", 13}, {2, "bold", 13}, {3, "bold-italic", 13}};
    return {"FontStyle", entries};
}

serial::EnumInfo DescribeSerialEnum(SlideBrightness*) {
    static const serial::EnumEntry entries[] = {{0, "dark", 2}, {1, "light", 2}, {2, "mixed", 2}};
    return {"SlideBrightness", entries};
}

serial::EnumInfo DescribeSerialEnum(TextAlignment*) {
    static const serial::EnumEntry entries[] = {{0, "left", 2}, {1, "center", 2}, {2, "right", 2}};
    return {"TextAlignment", entries};
}

serial::EnumInfo DescribeSerialEnum(TextCaseStyle*) {
    static const serial::EnumEntry entries[] = {{0, "normal", 4}, {1, "uppercase", 4}};
    return {"TextCaseStyle", entries};
}

}  // namespace lorimo::legacy::storage
