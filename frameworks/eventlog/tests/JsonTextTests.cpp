// The JSON texts of the value kinds that events carry: quoted strings, integers, floats, booleans.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "frameworks/eventlog/Common/JSONRepresentable.h"

namespace lorimo::eventlog {
namespace {

TEST(JsonTextTest, StringsAreEscapedAsThePlatformWriterDoes) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"http://host/path", R"("http:\/\/host\/path")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\x1b", R"("\u0001\u001f\u001b")"},
        {"\x7f", "\"\x7f\""},
        {"Caf\xc3\xa9 \xf0\x9f\x8e\xac", "\"Caf\xc3\xa9 \xf0\x9f\x8e\xac\""},  // accents and emoji stay UTF-8
        {"[x]", R"("[x]")"},                                                      // brackets are kept
        {"]]x[[", R"("]]x[[")"},
        {"\"\\/\n", R"("\"\\\/\n")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonRepresentation(c.input), c.expected) << c.input;
    }
}

TEST(JsonTextTest, TextThatIsNotUtf8WritesTheEmptyLiteral) {
    for (const char* bad : {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "x\xf4\x90\x80\x80"}) {
        EXPECT_EQ(jsonRepresentation(bad), R"("")") << bad;
    }
}

TEST(JsonTextTest, IntegersAndBooleans) {
    EXPECT_EQ(jsonRepresentation(int64_t{-5}), "-5");
    EXPECT_EQ(jsonRepresentation(0), "0");
    EXPECT_EQ(jsonRepresentation(int64_t{1718017200123}), "1718017200123");
    EXPECT_EQ(jsonRepresentation(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(jsonRepresentation(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(jsonRepresentation(true), "true");
    EXPECT_EQ(jsonRepresentation(false), "false");
}

TEST(JsonTextTest, FloatsInTheirShortestForm) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {30.0f, "30.0"},
        {12.0f, "12.0"},
        {0.25f, "0.25"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.0001f, "0.0001"},  // the smallest plain form
        {0.00012345f, "0.00012345"},
        {0.00001f, "1e-05"},
        {0.000099f, "9.9e-05"},
        {16777216.0f, "16777216.0"},  // 2^24, the largest plain form
        {16777218.0f, "1.6777218e+07"},
        {100000000.0f, "1e+08"},
        {-100000000.0f, "-1e+08"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {123456.5f, "123456.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonRepresentation(c.value), c.expected) << c.expected;
    }
}

TEST(JsonTextTest, NonFiniteFloatsWriteNull) {
    EXPECT_EQ(jsonRepresentation(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(jsonRepresentation(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(jsonRepresentation(-std::numeric_limits<float>::infinity()), "null");
}

TEST(JsonTextTest, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::string text = jsonRepresentation(0.25f) + " " + jsonRepresentation(1e-5f) + " " +
                             jsonRepresentation(int64_t{1234567});
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "0.25 1e-05 1234567");
}

}  // namespace
}  // namespace lorimo::eventlog
