// The text form of style selectors.

#include <gtest/gtest.h>

#include "engine/document/SimpleSelector.h"

using namespace lorimo::tinyldom2;

TEST(Selectors, ParseAndPrint)
{
    struct Case {
        const char* text;
        SimpleSelector expected;
        const char* printed;
    } cases[] = {
        {"", SimpleSelector(), "*"},
        {"*", SimpleSelector(), "*"},
        {"#a.b", SimpleSelector::forId("a.b"), "#a.b"},
        {"#", SimpleSelector::forId(""), "#"},
        {".x", SimpleSelector::forClass("x"), ".x"},
        {"*.x", SimpleSelector::forClass("x"), ".x"},
        {".", SimpleSelector::forClass(""), "."},
        {"zText.title-background", SimpleSelector::forTypeAndClass("zText", "title-background"), "zText.title-background"},
        {"zText.", SimpleSelector::forTypeAndClass("zText", ""), "zText."},
        {"zText.a.b", SimpleSelector::forTypeAndClass("zText", "a.b"), "zText.a.b"},
        {"zText", SimpleSelector::forType("zText"), "zText"},
        {"**", SimpleSelector::forType("**"), "**"},
    };
    for (const Case& c : cases) {
        SimpleSelector parsed = SimpleSelector::parse(c.text);
        EXPECT_EQ(parsed, c.expected) << c.text;
        EXPECT_EQ(parsed.print(), c.printed) << c.text;
        // What is printed reads back as the same selector.
        EXPECT_EQ(SimpleSelector::parse(parsed.print()), parsed) << c.text;
    }
    EXPECT_EQ(SimpleSelector().kind, SimpleSelector::Universal);
    EXPECT_EQ(SimpleSelector::forTypeAndClass("t", "c").kind, 4);
}
