#include "foundation/StringUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace lorimo;

TEST(StringUtil, TrimWhitespace) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"  \t", ""},
        {" a b\n", "a b"},
        {"\r\n\tx", "x"},
        {"x \t\r\n", "x"},
        {"\vx\f", "\vx\f"},  // only blank, tab, line feed and carriage return are trimmed
        {"no", "no"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimWhitespace(c.in), c.out) << "input [" << c.in << "]";
    }
}

TEST(StringUtil, ReplaceFirstAndReplaceChar) {
    std::string text = "a.b.c";
    ReplaceFirst(".", "::", text);
    EXPECT_EQ(text, "a::b.c");
    ReplaceFirst("", "X", text);
    EXPECT_EQ(text, "a::b.c");
    ReplaceFirst("zz", "X", text);
    EXPECT_EQ(text, "a::b.c");
    ReplaceFirst("a::b.c", "", text);
    EXPECT_EQ(text, "");

    std::string path = "a\\b\\c";
    ReplaceChar(path, '\\', '/');
    EXPECT_EQ(path, "a/b/c");
}

TEST(StringUtil, PrefixSuffixAndContains) {
    EXPECT_TRUE(StartsWith("hello", "he"));
    EXPECT_TRUE(StartsWith("hello", ""));
    EXPECT_TRUE(StartsWith("", ""));
    EXPECT_FALSE(StartsWith("he", "hello"));
    EXPECT_FALSE(StartsWith("hello", "lo"));
    EXPECT_TRUE(EndsWith("hello", "lo"));
    EXPECT_TRUE(EndsWith("hello", ""));
    EXPECT_FALSE(EndsWith("lo", "hello"));
    EXPECT_FALSE(EndsWith("hello", "he"));
    EXPECT_TRUE(StringContains("hello", "ell"));
    EXPECT_TRUE(StringContains("", ""));
    EXPECT_FALSE(StringContains("hello", "elo"));
}

TEST(StringUtil, Split) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("a,,b", ','), (V{"a", "", "b"}));
    EXPECT_EQ(Split("", ','), (V{""}));
    EXPECT_EQ(Split("a,", ','), (V{"a", ""}));
    EXPECT_EQ(Split(",", ','), (V{"", ""}));
    EXPECT_EQ(Split("abc", ','), (V{"abc"}));
}

TEST(StringUtil, ToLowerChangesOnlyAsciiLettersWhateverTheLocale) {
    // "ÄBC-Ü" in UTF-8: the multi-byte sequences must survive untouched.
    const std::string text = "\xC3\x84" "BC-\xC3\x9C" "Z@[";
    const std::string expected = "\xC3\x84" "bc-\xC3\x9C" "z@[";
    EXPECT_EQ(ToLower(std::string(text)), expected);

    std::string previous = setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.ISO-8859-1", "de_DE"}) {
        if (setlocale(LC_ALL, name) != nullptr) {
            EXPECT_EQ(ToLower(std::string(text)), expected) << name;
        }
    }
    setlocale(LC_ALL, previous.c_str());
}
