#include "engine/storage/model/TemplateValues.h"

namespace lorimo::nimbo::internal::storage {

serial::EnumInfo DescribeSerialEnum(PaletteColorType*) {
    static const serial::EnumEntry entries[] = {{0, "primary"}, {1, "secondary"}, {2, "accent"}, {3, "text"}};
    return {"PaletteColorType", entries};
}

serial::EnumInfo DescribeSerialEnum(SpaceLayerRegionType*) {
    static const serial::EnumEntry entries[] = {{0, "content"}, {1, "background"}};
    return {"SpaceLayerRegionType", entries};
}

serial::EnumInfo DescribeSerialEnum(Direction*) {
    static const serial::EnumEntry entries[] = {{0, "up"}, {1, "down"}, {2, "left"}, {3, "right"}};
    return {"Direction", entries};
}

serial::EnumInfo DescribeSerialEnum(VAlignment*) {
    static const serial::EnumEntry entries[] = {{0, "top"}, {1, "middle"}, {2, "bottom"}};
    return {"VAlignment", entries};
}

serial::EnumInfo DescribeSerialEnum(HAlignment*) {
    static const serial::EnumEntry entries[] = {{0, "left"}, {1, "center"}, {2, "right"}};
    return {"HAlignment", entries};
}

serial::EnumInfo DescribeSerialEnum(TextAlignment*) {
    static const serial::EnumEntry entries[] = {{0, "left"}, {1, "center"}, {2, "right"}};
    return {"TextAlignment", entries};
}

serial::EnumInfo DescribeSerialEnum(TextCaseStyle*) {
    static const serial::EnumEntry entries[] = {{0, "normal"}, {1, "uppercase"}};
    return {"TextCaseStyle", entries};
}

serial::EnumInfo DescribeSerialEnum(LogoPlacement*) {
    static const serial::EnumEntry entries[] = {{0, "topLeft"}, {1, "topRight"}, {2, "bottomLeft"}, {3, "bottomRight"}};
    return {"LogoPlacement", entries};
}

}  // namespace lorimo::nimbo::internal::storage
