#include "engine/storage/legacy/LegacyTypes.h"

namespace lorimo::legacy::storage {

namespace {

// "#" and exactly `digits` hexadecimal digits of either case, read as one number.
bool ParseHexColor(std::string_view text, size_t digits, uint32_t& value) {
    if (text.size() != digits + 1 || text[0] != '#')
        return false;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        v = (v << 4) | d;
    }
    value = v;
    return true;
}

// "#" and two lower-case hexadecimal digits per channel.
std::string FormatHexColor(std::initializer_list<uint8_t> channels) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t c : channels) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

}  // namespace

bool SerialToText(const RGBAColor& color, std::string& text) {
    text = FormatHexColor({color.r, color.g, color.b, color.a});
    return true;
}

bool SerialFromText(std::string_view text, RGBAColor& color) {
    uint32_t v = 0;
    if (!ParseHexColor(text, 8, v))
        return false;
    color = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
             static_cast<uint8_t>(v)};
    return true;
}

bool SerialToText(const RGBColor& color, std::string& text) {
    text = FormatHexColor({color.r, color.g, color.b});
    return true;
}

bool SerialFromText(std::string_view text, RGBColor& color) {
    uint32_t v = 0;
    if (!ParseHexColor(text, 6, v))
        return false;
    color = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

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

serial::EnumInfo DescribeSerialEnum(ImageOrientation*) {
    static const serial::EnumEntry entries[] = {
        {0, "none", 7},          {1, "normal", 7},           {2, "normalMirrored", 7},
        {3, "rotate180", 7},     {4, "rotate180Mirrored", 7}, {5, "rotate90Mirrored", 7},
        {6, "rotate90", 7},      {7, "rotate270Mirrored", 7}, {8, "rotate270", 7},
    };
    return {"ImageOrientation", entries};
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
