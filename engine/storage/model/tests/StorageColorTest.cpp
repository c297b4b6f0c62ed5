#include "engine/storage/model/StorageColor.h"

#include <gtest/gtest.h>

namespace lorimo::nimbo::internal::storage {
namespace {

TEST(StorageColor, ParsesOpaqueTextsOfEitherCase) {
    struct Case {
        const char* text;
        RGBColor want;
    };
    const Case cases[] = {
        {"#FFaa00", {255, 170, 0}},
        {"#000000", {0, 0, 0}},
        {"#0a0B0c", {10, 11, 12}},
        {"#123456", {0x12, 0x34, 0x56}},
    };
    for (const Case& c : cases) {
        RGBColor got(1, 2, 3);
        EXPECT_TRUE(ParseRGBColor(got, c.text)) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(StorageColor, ParsesAlphaTextsAndFormatsThemBackInLowerCase) {
    struct Case {
        const char* text;
        RGBAColor want;
        const char* formatted;
    };
    const Case cases[] = {
        {"#ff000080", {255, 0, 0, 128}, "#ff000080"},
        {"#FF000080", {255, 0, 0, 128}, "#ff000080"},
        {"#0102A0fF", {1, 2, 160, 255}, "#0102a0ff"},
    };
    for (const Case& c : cases) {
        RGBAColor got;
        ASSERT_TRUE(ParseRGBAColor(got, c.text)) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
        std::string text = "previous";
        EXPECT_TRUE(FormatRGBAColor(got, text));
        EXPECT_EQ(text, c.formatted);
    }
}

// A refused text leaves the colour untouched, so a reader can report it and keep the default.
TEST(StorageColor, RefusesMalformedTextsAndKeepsTheValue) {
    const char* rgbRefused[] = {
        "#ffaa0", "ffaa00", "#ffaa00 ", " #ffaa00", "#gg0000", "#ff000080", "", "#", "#ff aa0",
        "#+ffaa0", "#0xffaa",
    };
    for (const char* text : rgbRefused) {
        RGBColor got(7, 8, 9);
        EXPECT_FALSE(ParseRGBColor(got, text)) << '"' << text << '"';
        EXPECT_EQ(got, RGBColor(7, 8, 9)) << text;
    }
    const char* rgbaRefused[] = {"#ffaa00", "#ff00008", "ff0000800", "#ff000080 ", "#ff00008g", "#-f000080"};
    for (const char* text : rgbaRefused) {
        RGBAColor got(7, 8, 9, 10);
        EXPECT_FALSE(ParseRGBAColor(got, text)) << '"' << text << '"';
        EXPECT_EQ(got, RGBAColor(7, 8, 9, 10)) << text;
    }
    // An embedded NUL does not end the text early.
    RGBColor got(7, 8, 9);
    EXPECT_FALSE(ParseRGBColor(got, std::string_view("#ffaa\0" "0", 7)));
}

TEST(StorageColor, FormatsWithLeadingZerosFromValuesAndRawBytes) {
    std::string text = "not replaced?";
    EXPECT_TRUE(FormatRGBColor(RGBColor(10, 11, 12), text));
    EXPECT_EQ(text, "#0a0b0c");

    const uint8_t rgb[3] = {0, 255, 16};
    EXPECT_TRUE(FormatRGBColor(rgb, text));
    EXPECT_EQ(text, "#00ff10");

    const uint8_t rgba[4] = {1, 0xab, 0xcd, 0};
    EXPECT_TRUE(FormatRGBAColor(rgba, text));
    EXPECT_EQ(text, "#01abcd00");
}

TEST(StorageColor, ConstructorsKeepTheLowEightBits) {
    EXPECT_EQ(RGBColor(256, 257, -1), RGBColor(0, 1, 255));
    EXPECT_EQ(RGBAColor(0x1ff, 0x100, 0x280, -2), RGBAColor(255, 0, 128, 254));
}

TEST(StorageColor, RoundTripsEveryByteValue) {
    for (int v = 0; v < 256; ++v) {
        std::string text;
        FormatRGBAColor(RGBAColor(v, 255 - v, v ^ 0x5a, v / 2), text);
        RGBAColor back;
        ASSERT_TRUE(ParseRGBAColor(back, text)) << text;
        EXPECT_EQ(back, RGBAColor(v, 255 - v, v ^ 0x5a, v / 2)) << text;
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal::storage
