#include "engine/storage/model/StorageColor.h"

namespace lorimo::nimbo::internal::storage {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads "#" followed by exactly `digits` hexadecimal digits into `value`.
bool ParseHashHex(std::string_view text, size_t digits, uint32_t& value) {
    if (text.size() != digits + 1 || text[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    value = v;
    return true;
}

void FormatChannels(const uint8_t* channels, size_t count, std::string& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(1 + 2 * count, '#');
    for (size_t i = 0; i < count; ++i) {
        text[1 + 2 * i] = kDigits[channels[i] >> 4];
        text[2 + 2 * i] = kDigits[channels[i] & 0xf];
    }
    out = std::move(text);
}

}  // namespace

bool ParseRGBColor(RGBColor& out, std::string_view text) {
    uint32_t v = 0;
    if (!ParseHashHex(text, 6, v)) return false;
    out = RGBColor(static_cast<int>(v >> 16), static_cast<int>(v >> 8), static_cast<int>(v));
    return true;
}

bool ParseRGBAColor(RGBAColor& out, std::string_view text) {
    uint32_t v = 0;
    if (!ParseHashHex(text, 8, v)) return false;
    out = RGBAColor(static_cast<int>(v >> 24), static_cast<int>(v >> 16), static_cast<int>(v >> 8),
                    static_cast<int>(v));
    return true;
}

bool FormatRGBColor(const RGBColor& color, std::string& out) {
    const uint8_t channels[3] = {color.r, color.g, color.b};
    FormatChannels(channels, 3, out);
    return true;
}

bool FormatRGBAColor(const RGBAColor& color, std::string& out) {
    const uint8_t channels[4] = {color.r, color.g, color.b, color.a};
    FormatChannels(channels, 4, out);
    return true;
}

bool FormatRGBColor(const uint8_t (&rgb)[3], std::string& out) {
    FormatChannels(rgb, 3, out);
    return true;
}

bool FormatRGBAColor(const uint8_t (&rgba)[4], std::string& out) {
    FormatChannels(rgba, 4, out);
    return true;
}

}  // namespace lorimo::nimbo::internal::storage
