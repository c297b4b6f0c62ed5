// Enumeration values: text conversions, unknown texts and extension levels.

#include <gtest/gtest.h>

#include <string>

#include "engine/document/Enums.h"

using namespace lorimo::tinyldom2;

TEST(Enumerations, FromAndToText)
{
    struct Case {
        const char* text;
        int32_t index;
        uint8_t level;
    } cases[] = {
        {"center", 0, 0},
        {"justify", 1, 0},
        {"right", 3, 0},
        {"Center", 4, 2},  // case differs: unknown, kept as read
        {"centre", 4, 2},
        {"", 4, 2},
        {" center", 4, 2},
    };
    for (const Case& c : cases) {
        Alignment value;
        value.fromString(c.text);
        EXPECT_EQ(value.index, c.index) << c.text;
        EXPECT_STREQ(value.toString(), c.text);
        EXPECT_EQ(value.extensionLevel(), c.level) << c.text;
    }
}

TEST(Enumerations, UnknownBecomesKnownAgain)
{
    TopicType value;
    value.fromString("SomethingNewer");
    EXPECT_EQ(value.rawText, "SomethingNewer");
    value.fromString("Frame");
    EXPECT_EQ(value.index, 2);
    EXPECT_TRUE(value.rawText.empty());
    EXPECT_STREQ(value.toString(), "Frame");
}

TEST(Enumerations, ExtensionLevels)
{
    struct Case {
        const char* text;
        uint8_t shape;
        uint8_t workflow;
    } cases[] = {
        {"custom", 1, 2},
        {"oval", 0, 2},
        {"Standard", 2, 0},
        {"SlideLayoutAmended", 2, 0},
        {"RichText", 2, 1},
    };
    for (const Case& c : cases) {
        ShapeType shape;
        shape.fromString(c.text);
        EditorWorkflowMode workflow;
        workflow.fromString(c.text);
        EXPECT_EQ(shape.extensionLevel(), c.shape) << c.text;
        EXPECT_EQ(workflow.extensionLevel(), c.workflow) << c.text;
    }
    EXPECT_EQ(EditorWorkflowMode::entries().size(), 30u);
    int core = 0;
    for (const EnumEntry& e : EditorWorkflowMode::entries())
        core += e.extension ? 0 : 1;
    EXPECT_EQ(core, 3);
}

TEST(Enumerations, DefaultsAreTheFirstEntry)
{
    EXPECT_STREQ(FontStyle().toString(), "italic");
    EXPECT_STREQ(ListType().toString(), "bullet");
    EXPECT_STREQ(AspectRatio().toString(), "16:9");
    EXPECT_EQ(AspectRatio().extensionLevel(), 0);
    EXPECT_STREQ(AspectRatio::typeName(), "AspectRatio");
    EXPECT_STREQ(LorimoType::typeName(), "LorimoType");
}

TEST(Enumerations, TablesAreByteOrdered)
{
    // Digits sort before letters.
    const auto& sorted = AspectRatio::sortedEntries();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_STREQ(sorted[0].name, "16:9");
    EXPECT_STREQ(sorted[1].name, "4:3");
    EXPECT_STREQ(sorted[2].name, "custom");
    for (size_t i = 0; i < AspectRatio::entries().size(); ++i)
        EXPECT_EQ(AspectRatio::entries()[i].value, static_cast<int32_t>(i));

    FillType fill;
    fill.fromString("solid");
    EXPECT_EQ(fill.index, 2);
}

TEST(Enumerations, TextStopsAtTheFirstNul)
{
    std::string text("oval\0junk", 9);
    ShapeType value;
    value.fromStdString(text);
    EXPECT_EQ(value.index, 1);

    std::string unknown("abc\0def", 7);
    value.fromStdString(unknown);
    EXPECT_EQ(value.rawText, "abc");
}
