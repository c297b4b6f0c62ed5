// What the reader puts into the model: set flags, kept unknown data, the scope of the generic
// form, values kept after a failure, and the three entry forms.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "engine/document/reader/Deserializer.h"
#include "engine/document/reader/tests/ReaderTestUtil.h"

namespace lorimo::tinyldom2::xml {
namespace {

using namespace test;

std::string backgroundWithLayers(const std::string& items) {
    return field("background",
                 "<background>" + field("layers", "<array>" + items + "</array>") + "</background>");
}

TEST(ReadValuesTest, PresentFieldsAreSetAndAbsentOnesKeepTheirConstruction) {
    Lorimo root;
    ReadResult r = read(
        doc(field("aspectRatio", "<aspectRatio value=\"16:9\"/>") + field("backgroundSound", "<sound/>")),
        root);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_TRUE(root.isAspectRatioSet());
    EXPECT_STREQ(root.aspectRatio().toString(), "16:9");
    EXPECT_TRUE(root.isBackgroundSoundSet());
    EXPECT_TRUE(root.backgroundSound().has_value());

    EXPECT_FALSE(root.isTopicTypeSet());
    EXPECT_STREQ(root.topicType().toString(), "Frame");
    EXPECT_FALSE(root.isBackgroundSet());
    EXPECT_TRUE(root.extraFields().empty());
}

TEST(ReadValuesTest, EmptyRootLeavesEveryFieldUnset) {
    Lorimo root;
    ReadResult r = read("<lorimo/>", root);
    EXPECT_FALSE(r.failed());
    EXPECT_FALSE(r.metUnknownData());
    EXPECT_TRUE(r.message().empty());
    EXPECT_FALSE(root.isAspectRatioSet() || root.isBackgroundSet() || root.isBackgroundSoundSet() ||
                 root.isBrandingSet() || root.isDocumentStyleSet() || root.isEditorPathSet() ||
                 root.isLogoSet() || root.isOverviewSet() || root.isPathSet() || root.isTemplateInfoSet() ||
                 root.isZObjectsSet());
}

TEST(ReadValuesTest, UnknownXFieldIsKeptAsAnExtraField) {
    Lorimo root;
    ReadResult r = read(doc(xFields(xField("futureField", "<xInt value=\"3\"/>"))), root);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_TRUE(r.metUnknownData());
    ASSERT_EQ(root.extraFields().size(), 1u);
    EXPECT_EQ(root.extraFields()[0].name, "futureField");
    auto* value = dynamic_cast<const XPrimitive<Int>*>(root.extraFields()[0].value.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value(), 3);
}

TEST(ReadValuesTest, UnknownConstructorKeepsItsNameSharedFieldsAndExtraFields) {
    Lorimo root;
    ReadResult r =
        read(doc(backgroundWithLayers("<xConstructor name=\"backgroundVideo\" type=\"backgroundLayer\">" +
                                      xField("depth", "<xDouble value=\"2\"/>") +
                                      xField("loop", "<xBool value=\"true\"/>") + "</xConstructor>")),
             root);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_TRUE(r.metUnknownData());
    ASSERT_EQ(root.background().layers().size(), 1u);
    const BackgroundLayer& layer = *root.background().layers()[0];
    EXPECT_EQ(layer.kind(), BackgroundLayer::constructorCount);
    auto* unknown = dynamic_cast<const UnknownBackgroundLayer*>(&layer);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->constructorName(), "backgroundVideo");
    EXPECT_TRUE(layer.isDepthSet());
    EXPECT_EQ(layer.depth(), 2.0);
    ASSERT_EQ(layer.extraFields().size(), 1u);
    EXPECT_EQ(layer.extraFields()[0].name, "loop");
    auto* loop = dynamic_cast<const XPrimitive<Bool>*>(layer.extraFields()[0].value.get());
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->value());
}

TEST(ReadValuesTest, UnknownEnumerationValueIsKeptInTheValue) {
    Lorimo root;
    ReadResult r = read(doc(field("aspectRatio", "<xEnum type=\"aspectRatio\" value=\"21:9\"/>")), root);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_TRUE(r.metUnknownData());
    EXPECT_EQ(root.aspectRatio().extensionLevel(), 2);
    EXPECT_STREQ(root.aspectRatio().toString(), "21:9");
}

// The generic form covers exactly the subtree that switched it on: a typed sibling that follows
// a generic one is checked in the typed form again.
TEST(ReadValuesTest, GenericFormEndsWithItsSubtree) {
    Lorimo root;
    std::string generic = "<xConstructor name=\"backgroundImage\" type=\"backgroundLayer\">" +
                          xField("depth", "<xDouble value=\"5\"/>") + "</xConstructor>";
    std::string typed = "<backgroundImage>" + field("depth", "<double value=\"6\"/>") + "</backgroundImage>";
    ReadResult r = read(doc(backgroundWithLayers(generic + typed)), root);
    ASSERT_FALSE(r.failed()) << r.message();
    ASSERT_EQ(root.background().layers().size(), 2u);
    EXPECT_EQ(root.background().layers()[0]->depth(), 5.0);
    EXPECT_EQ(root.background().layers()[1]->depth(), 6.0);

    // The same typed layer after a generic one, now written generically: refused in the typed form.
    std::string wrong =
        "<backgroundImage>" + xField("depth", "<xDouble value=\"6\"/>") + "</backgroundImage>";
    EXPECT_EQ(read(doc(backgroundWithLayers(generic + wrong))).message(), "unknown field: xField");

    // An extension field read from <xFields> does not turn the following core field generic.
    Lorimo second;
    r = read(
        doc(field("documentStyle",
                  "<documentStyle>" +
                      xFields(xField("colorPaletteInfo",
                                     "<xJust><xConstructor name=\"colorPaletteById\" "
                                     "type=\"colorPaletteInfo\">" +
                                         xField("colorPaletteId", "<xString value=\"p\"/>") +
                                         "</xConstructor></xJust>")) +
                      field("fontClasses", "<array><fontClass>" + field("name", "<string value=\"body\"/>") +
                                               "</fontClass></array>") +
                      "</documentStyle>")),
        second);
    ASSERT_FALSE(r.failed()) << r.message();
    ASSERT_EQ(second.documentStyle().fontClasses().size(), 1u);
    EXPECT_EQ(second.documentStyle().fontClasses()[0].name(), "body");
    ASSERT_TRUE(second.documentStyle().colorPaletteInfo().has_value());
    auto* palette = dynamic_cast<const ColorPaletteById*>(second.documentStyle().colorPaletteInfo()->get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->colorPaletteId(), "p");
}

TEST(ReadValuesTest, FailureKeepsWhatWasReadBefore) {
    Lorimo root;
    std::string good = "<backgroundImage>" + field("depth", "<double value=\"7\"/>") + "</backgroundImage>";
    std::string bad = "<backgroundImage>" + field("depth", "<double value=\"x\"/>") + "</backgroundImage>";
    ReadResult r = read(doc(field("aspectRatio", "<aspectRatio value=\"4:3\"/>") +
                            backgroundWithLayers(good + bad) + field("zObjects", "<list/>")),
                        root);
    EXPECT_EQ(r.message(), "Invalid double value");
    EXPECT_STREQ(root.aspectRatio().toString(), "4:3");
    // The first item stays appended; the failing one is not.
    ASSERT_EQ(root.background().layers().size(), 1u);
    EXPECT_EQ(root.background().layers()[0]->depth(), 7.0);
}

TEST(ReadValuesTest, FailedUnknownFieldLeavesNoExtraFields) {
    Lorimo root;
    ReadResult r =
        read(doc(xFields(xField("a", "<xInt value=\"1\"/>") + xField("b", "<xInt value=\"x\"/>"))), root);
    EXPECT_EQ(r.message(), "Invalid int value");
    EXPECT_TRUE(root.extraFields().empty());
}

TEST(ReadValuesTest, MaybeNothingEmptiesAndAFieldIsSetEvenWhenItsValueFails) {
    Lorimo root;
    ReadResult r = read(doc(field("backgroundSound", "<nothing/>")), root);
    ASSERT_FALSE(r.failed());
    EXPECT_TRUE(root.isBackgroundSoundSet());
    EXPECT_FALSE(root.backgroundSound().has_value());

    Lorimo failing;
    r = read(doc(field("aspectRatio", "<aspectRatio/>")), failing);
    EXPECT_EQ(r.message(), "missing enum value");
    EXPECT_TRUE(failing.isAspectRatioSet());
}

TEST(ReadValuesTest, StringStreamAndCharacterFormsAgree) {
    // Exactly 4096 bytes: a whole chunk, then an empty read at the end of the stream.
    std::string text = doc(field("aspectRatio", "<aspectRatio value=\"4:3\"/>"));
    text.insert(text.size() - std::string("</lorimo>").size(), std::string(4096 - text.size(), ' '));
    ASSERT_EQ(text.size(), 4096u);
    for (const std::string& t : {text, text + "<!--" + std::string(5000, 'x') + "-->"}) {
        Lorimo fromString;
        Lorimo fromStream;
        Lorimo fromChars;
        std::istringstream in(t);
        ReadResult a = Deserialize(t, fromString);
        ReadResult b = Deserialize(in, fromStream);
        ReadResult c = Deserialize(t.c_str(), fromChars);
        EXPECT_FALSE(a.failed()) << a.message();
        EXPECT_EQ(a.message(), b.message());
        EXPECT_EQ(a.message(), c.message());
        EXPECT_STREQ(fromStream.aspectRatio().toString(), "4:3");
        EXPECT_STREQ(fromChars.aspectRatio().toString(), "4:3");
    }
    // Characters after an embedded NUL are not read.
    std::string withNul = std::string("<lorimo/>") + '\0' + "<garbage";
    EXPECT_FALSE(Deserialize(withNul, *std::make_unique<Lorimo>()).failed());
}

TEST(ReadValuesTest, ReadResultMergeKeepsTheFirstMessageAndNeverClearsFlags) {
    ReadResult a;
    a.markUnknownData();
    a.merge(ReadResult::error("first"));
    a.merge(ReadResult::error("second"));
    a.merge(ReadResult());
    EXPECT_EQ(a.message(), "first");
    EXPECT_TRUE(a.failed());
    EXPECT_TRUE(a.metUnknownData());
}

TEST(ReadValuesTest, PrintPathNamesTheElementAndItsAncestors) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<lorimo><background><background/></background></lorimo>"),
              tinyxml2::XML_SUCCESS);
    Deserializer reader(document.RootElement());
    std::ostringstream out;
    reader.printPath(out, false);
    reader.currentElement = document.RootElement()->FirstChildElement()->FirstChildElement();
    reader.printPath(out, true);
    EXPECT_EQ(out.str(), "/lorimo/lorimo/background/background\n");
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
