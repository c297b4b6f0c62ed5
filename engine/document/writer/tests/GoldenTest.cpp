// Golden texts of the generated writers: each case builds a model value, writes it in a typed
// (or generic) context and compares the compact XML with the exact expected text.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document/writer/tests/WriterTestUtil.h"

using namespace lorimo::tinyldom2;
using namespace lorimo::tinyldom2::xml;
using lorimo::tinyldom2::xml::testing::WriteFixture;

namespace {

struct GoldenCase {
    const char* what;
    std::function<void(Serializer&)> write;
    const char* expected;
    bool generic = false;
};

template <class T>
std::unique_ptr<T> make()
{
    return std::make_unique<T>();
}

std::vector<ExtraField> extra(const char* name, std::unique_ptr<XValue> value)
{
    std::vector<ExtraField> fields;
    fields.push_back({name, std::move(value)});
    return fields;
}

Array<Token> tokens(std::initializer_list<const char*> texts)
{
    Array<Token> out;
    for (const char* t : texts)
        out.emplace_back(t);
    return out;
}

Array<Ref> refs(std::initializer_list<const char*> texts)
{
    Array<Ref> out;
    for (const char* t : texts)
        out.emplace_back(t);
    return out;
}

// A sum value written as the value of a field, in the context's form.
template <class S>
void writeSumField(Serializer& s, UniquePtr<S> value)
{
    writeValue(s, value);
}

const std::vector<GoldenCase>& coreCases()
{
    static const std::vector<GoldenCase> cases = {
        // Records and their two passes.
        {"root with only aspectRatio",
         [](Serializer& s) {
             Lorimo root;
             root.setAspectRatio(AspectRatio("16:9"));
             writeRecord(s, root);
         },
         R"(<lorimo><aspectRatio><aspectRatio value="16:9"/></aspectRatio></lorimo>)"},
        {"root with only branding: its xFields block",
         [](Serializer& s) {
             Lorimo root;
             root.setBranding(make<NoBrandKit>());
             writeRecord(s, root);
         },
         R"(<lorimo><xFields><xField name="branding"><xConstructor name="noBrandKit" type="branding"/></xField></xFields></lorimo>)"},
        {"root core fields before the xFields block, extension fields in table order",
         [](Serializer& s) {
             Lorimo root;
             root.setTopicType(TopicType("Frame"));
             root.setGrouping(Grouping("on"));
             auto brand = make<BrandKit>();
             brand->setBrandId("b");
             brand->setHash("h");
             brand->setOwnerId("o");
             root.setBranding(std::move(brand));
             root.setZObjects({});
             root.setAspectRatio(AspectRatio("off"));
             writeRecord(s, root);
         },
         R"(<lorimo><aspectRatio><aspectRatio value="off"/></aspectRatio><zObjects><array/></zObjects><xFields>)"
         R"(<xField name="branding"><xConstructor name="brandKit" type="branding"><xField name="brandId"><xString value="b"/></xField>)"
         R"(<xField name="hash"><xString value="h"/></xField><xField name="ownerId"><xString value="o"/></xField></xConstructor></xField>)"
         R"(<xField name="grouping"><xEnum type="Grouping" value="on"/></xField>)"
         R"(<xField name="topicType"><xEnum type="TopicType" value="Frame"/></xField></xFields></lorimo>)"},
        {"typed record with only extra fields",
         [](Serializer& s) {
             Group group;
             group.setId("g");
             group.setExtraFields(extra("kept", std::make_unique<XPrimitive<Int>>(7)));
             writeRecord(s, group);
         },
         R"(<group><id><string value="g"/></id><xFields><xField name="kept"><xInt value="7"/></xField></xFields></group>)"},
        {"generic record: xRecord, fields then extra fields, no xFields",
         [](Serializer& s) {
             Group group;
             group.setId("g");
             group.setExtraFields(extra("kept", std::make_unique<XPrimitive<Bool>>(true)));
             writeRecord(s, group);
         },
         R"(<xRecord type="group"><xField name="id"><xString value="g"/></xField><xField name="kept"><xBool value="true"/></xField></xRecord>)",
         true},
        {"background: typed styleClasses and empty layers",
         [](Serializer& s) {
             Background background;
             background.setStyleClasses(tokens({"a", "b"}));
             background.setLayers({});
             writeRecord(s, background);
         },
         R"(<background><styleClasses><array><token value="a"/><token value="b"/></array></styleClasses><layers><array/></layers></background>)"},
        {"backgroundImage: styleClasses is an extension field there",
         [](Serializer& s) {
             auto image = make<BackgroundImage>();
             image->setStyleClasses(tokens({"a"}));
             image->setWidth(3);
             writeSumField<BackgroundLayer>(s, std::move(image));
         },
         R"(<backgroundImage><width><double value="3"/></width><xFields><xField name="styleClasses"><xArray><xToken value="a"/></xArray></xField></xFields></backgroundImage>)"},
        {"constructor without fields", [](Serializer& s) { writeSumField<ColorFilter>(s, make<NoColorFilter>()); },
         R"(<noColorFilter/>)"},
        {"core constructor in a generic context",
         [](Serializer& s) { writeSumField<BackgroundLayer>(s, make<BackgroundImage>()); },
         R"(<xConstructor name="backgroundImage" type="backgroundLayer"/>)", true},
        {"unknown constructor: shared fields, then kept data",
         [](Serializer& s) {
             auto layer = std::make_unique<UnknownBackgroundLayer>("backgroundVideo");
             layer->setDepth(2);
             layer->setExtraFields(extra("loop", std::make_unique<XPrimitive<Bool>>(true)));
             writeSumField<BackgroundLayer>(s, std::move(layer));
         },
         R"(<xConstructor name="backgroundVideo" type="backgroundLayer"><xField name="depth"><xDouble value="2"/></xField><xField name="loop"><xBool value="true"/></xField></xConstructor>)"},
        {"unknown constructor name escaped",
         [](Serializer& s) { writeSumField<Branding>(s, std::make_unique<UnknownBranding>("a<b\"\n\x01")); },
         R"(<xConstructor name="a&lt;b&quot;&#xA;" type="branding"/>)"},
        {"documentStyle: typed core fields, sums of extension fields in xJust",
         [](Serializer& s) {
             DocumentStyle style;
             FontClass font;
             font.setName("body");
             style.setFontClasses({});
             style.mutableFontClasses().push_back(std::move(font));
             auto palette = make<ColorPaletteById>();
             palette->setColorPaletteId("p1");
             style.setColorPaletteInfo(UniquePtr<ColorPaletteInfo>(std::move(palette)));
             writeRecord(s, style);
         },
         R"(<documentStyle><fontClasses><array><fontClass><name><string value="body"/></name></fontClass></array></fontClasses>)"
         R"(<xFields><xField name="colorPaletteInfo"><xJust><xConstructor name="colorPaletteById" type="colorPaletteInfo">)"
         R"(<xField name="colorPaletteId"><xString value="p1"/></xField></xConstructor></xJust></xField></xFields></documentStyle>)"},
        {"style block with only opacity",
         [](Serializer& s) {
             StyleBlock block;
             block.setOpacity(0.5);
             writeRecord(s, block);
         },
         R"(<styleBlock><xFields><xField name="opacity"><xJust><xDouble value="0.5"/></xJust></xField></xFields></styleBlock>)"},
        {"style declaration",
         [](Serializer& s) {
             StyleDeclaration declaration;
             declaration.setStyleSelector(SimpleSelector::forClass("title"));
             StyleBlock block;
             block.setAlpha(1);
             block.setColorFilter(UniquePtr<ColorFilter>(make<NoColorFilter>()));
             declaration.setStyleBlock(std::move(block));
             declaration.setHasFeatureTint(true);
             writeRecord(s, declaration);
         },
         R"(<styleDeclaration><styleBlock><styleBlock><alpha><double value="1"/></alpha><xFields><xField name="colorFilter"><xJust>)"
         R"(<xConstructor name="noColorFilter" type="colorFilter"/></xJust></xField></xFields></styleBlock></styleBlock>)"
         R"(<styleSelector><simpleSelector value=".title"/></styleSelector><xFields><xField name="hasFeatureTint"><xBool value="true"/></xField></xFields></styleDeclaration>)"},
        // Enumerations.
        {"extension enum value in a typed field: xEnum with the lowered type",
         [](Serializer& s) { writeValue(s, ShapeType("custom")); }, R"(<xEnum type="shapeType" value="custom"/>)"},
        {"the same value in a generic context: the raised type",
         [](Serializer& s) { writeValue(s, ShapeType("custom")); }, R"(<xEnum type="ShapeType" value="custom"/>)", true},
        {"core enum value in a generic context", [](Serializer& s) { writeValue(s, ShapeType("oval")); },
         R"(<xEnum type="ShapeType" value="oval"/>)", true},
        {"unknown enum value keeps its raw text, escaped",
         [](Serializer& s) { writeValue(s, AspectRatio("21:9 & \"wide\"")); },
         R"(<xEnum type="aspectRatio" value="21:9 &amp; &quot;wide&quot;"/>)"},
        // Maybe values.
        {"absent maybe, typed", [](Serializer& s) { writeValue(s, Maybe<Double>()); }, R"(<nothing/>)"},
        {"absent maybe, generic", [](Serializer& s) { writeValue(s, Maybe<Double>()); }, R"(<xNothing/>)", true},
        {"present maybe, typed: no wrapper", [](Serializer& s) { writeValue(s, Maybe<Double>(4)); },
         R"(<double value="4"/>)"},
        {"present maybe, generic: xJust", [](Serializer& s) { writeValue(s, Maybe<Double>(4)); },
         R"(<xJust><xDouble value="4"/></xJust>)", true},
        {"sound record in a maybe",
         [](Serializer& s) {
             Sound sound;
             sound.setMediaLength(12);
             sound.setAudioType(Maybe<String>());
             writeValue(s, Maybe<Sound>(std::move(sound)));
         },
         R"(<sound><audioType><nothing/></audioType><mediaLength><int value="12"/></mediaLength></sound>)"},
        // Arrays of sums.
        {"root zObjects: constructors side by side, level-1 ones generic",
         [](Serializer& s) {
             Lorimo root;
             auto group = make<ZGroup>();
             group->setId("g1");
             group->setChildren(refs({"a", "b"}));
             group->setIsChapter(true);
             auto area = make<ZZoomArea>();
             area->setId("z1");
             area->setWidth(2);
             auto unknown = std::make_unique<UnknownZObject>("N");
             unknown->setId("u1");
             unknown->setExtraFields(extra("kept", std::make_unique<XPrimitive<String>>("k")));
             root.mutableZObjects().push_back(std::move(group));
             root.mutableZObjects().push_back(std::move(area));
             root.mutableZObjects().push_back(std::move(unknown));
             writeRecord(s, root);
         },
         R"(<lorimo><zObjects><array>)"
         R"(<zGroup><id><string value="g1"/></id><children><array><ref value="a"/><ref value="b"/></array></children><xFields><xField name="isChapter"><xBool value="true"/></xField></xFields></zGroup>)"
         R"(<xConstructor name="zZoomArea" type="zObject"><xField name="id"><xString value="z1"/></xField><xField name="width"><xDouble value="2"/></xField></xConstructor>)"
         R"(<xConstructor name="N" type="zObject"><xField name="id"><xString value="u1"/></xField><xField name="kept"><xString value="k"/></xField></xConstructor>)"
         R"(</array></zObjects></lorimo>)"},
        // Topic positions and children.
        {"topic child: role is an extension field",
         [](Serializer& s) {
             TopicChild child;
             child.setChild(Ref("c"));
             auto content = make<Content>();
             content->setLayoutRole(UniquePtr<ContentLayoutRole>(make<ContentTitle>()));
             child.setBehaviour(std::move(content));
             child.setRole(UniquePtr<TopicChildRole>(make<TopicShapeRole>()));
             writeRecord(s, child);
         },
         R"(<topicChild><behaviour><content><xFields><xField name="layoutRole"><xJust><xConstructor name="contentTitle" type="contentLayoutRole"/></xJust></xField></xFields></content></behaviour>)"
         R"(<child><ref value="c"/></child><xFields><xField name="role"><xJust><xConstructor name="topicShapeRole" type="topicChildRole"/></xJust></xField></xFields></topicChild>)"},
        {"position: absolute",
         [](Serializer& s) {
             auto absolute = make<Absolute>();
             absolute->setLocalToWorld(Transform{1, 2, 3, 4});
             writeSumField<Position>(s, std::move(absolute));
         },
         R"(<absolute><localToWorld><transform2D x="1" y="2" rotation="4" scale="3"/></localToWorld></absolute>)"},
    };
    return cases;
}

// Kept generic values (extra fields), each written into the xFields block of a typed logo.
struct ExtraCase {
    const char* what;
    std::function<std::unique_ptr<XValue>()> make;
    const char* expected;  // the xField element
};

std::unique_ptr<XValue> text()
{
    Text t;
    t.width = 10;
    TextSpan span;
    span.text = "x";
    t.paragraphs.push_back(TextParagraph{{span}, 0, 0, 0});
    return std::make_unique<XPrimitive<Text>>(t);
}

const std::vector<ExtraCase>& extraCases()
{
    static const std::vector<ExtraCase> cases = {
        {"enum", [] { return std::make_unique<XEnum>("Mood", "calm"); },
         R"(<xField name="f"><xEnum type="Mood" value="calm"/></xField>)"},
        {"absent maybe", [] { return std::make_unique<XMaybeValue>(); }, R"(<xField name="f"><xNothing/></xField>)"},
        {"present maybe", [] { return std::make_unique<XMaybeValue>(std::make_unique<XPrimitive<Int>>(1)); },
         R"(<xField name="f"><xJust><xInt value="1"/></xJust></xField>)"},
        {"empty array", [] { return std::make_unique<XArrayValue>(); }, R"(<xField name="f"><xArray/></xField>)"},
        {"array of doubles",
         [] {
             auto array = std::make_unique<XArrayValue>();
             array->append(std::make_unique<XPrimitive<Double>>(0.25));
             array->append(std::make_unique<XPrimitive<Double>>(-1));
             return array;
         },
         R"(<xField name="f"><xArray><xDouble value="0.25"/><xDouble value="-1"/></xArray></xField>)"},
        {"record without fields",
         [] {
             auto record = std::make_unique<XProduct>();
             record->setType("thing");
             return record;
         },
         R"(<xField name="f"><xRecord type="thing"/></xField>)"},
        {"constructor: name before type, its fields",
         [] {
             auto sum = std::make_unique<XSum>();
             sum->setName("c");
             sum->setType("s");
             sum->addField({"a", std::make_unique<XPrimitive<Ref>>(Ref("r"))});
             sum->addField({"b", std::make_unique<XPrimitive<Color>>(Color{1, 2, 3})});
             return sum;
         },
         R"(<xField name="f"><xConstructor name="c" type="s"><xField name="a"><xRef value="r"/></xField><xField name="b"><xColor value="#010203"/></xField></xConstructor></xField>)"},
        {"nesting kept: record in xJust",
         [] {
             auto record = std::make_unique<XProduct>();
             record->setType("inner");
             record->addField({"p", std::make_unique<XPrimitive<Point>>(Point{1, 2})});
             return std::make_unique<XMaybeValue>(std::move(record));
         },
         R"(<xField name="f"><xJust><xRecord type="inner"><xField name="p"><xPoint value="1 2"/></xField></xRecord></xJust></xField>)"},
        {"rich text", [] { return text(); },
         R"(<xField name="f"><xText><width>10</width><p><span><![CDATA[x]]></span></p></xText></xField>)"},
        {"other primitives",
         [] {
             auto array = std::make_unique<XArrayValue>();
             array->append(std::make_unique<XPrimitive<Token>>(Token("t")));
             array->append(std::make_unique<XPrimitive<Rectangle>>(Rectangle{1, 2, 3, 4}));
             array->append(std::make_unique<XPrimitive<Transform>>(Transform{}));
             array->append(std::make_unique<XPrimitive<SimpleSelector>>(SimpleSelector::forId("i")));
             return array;
         },
         R"(<xField name="f"><xArray><xToken value="t"/><xRectangle x="1" y="2" w="3" h="4"/>)"
         R"(<xTransform2D x="0" y="0" rotation="0" scale="1"/><xSimpleSelector value="#i"/></xArray></xField>)"},
    };
    return cases;
}

}  // namespace

TEST(GoldenWriters, CoreRecordSumEnumMaybeAndArrayForms)
{
    for (const GoldenCase& c : coreCases()) {
        WriteFixture f;
        if (c.generic)
            f.serializer.genericMask = 1u << 1;
        c.write(f.serializer);
        EXPECT_FALSE(f.serializer.status.failed()) << c.what << ": " << f.serializer.status.message();
        EXPECT_EQ(f.written(), c.expected) << c.what;
        // Every writer leaves the state as it found it.
        EXPECT_EQ(f.serializer.node, f.holder) << c.what;
        EXPECT_EQ(f.serializer.genericMask, c.generic ? 2u : 0u) << c.what;
        EXPECT_EQ(f.serializer.pass, 0) << c.what;
        EXPECT_EQ(f.serializer.skippedFields, 0) << c.what;
    }
}

TEST(GoldenWriters, KeptGenericValues)
{
    for (const ExtraCase& c : extraCases()) {
        WriteFixture f;
        Logo logo;
        logo.setExtraFields(extra("f", c.make()));
        writeRecord(f.serializer, logo);
        EXPECT_FALSE(f.serializer.status.failed()) << c.what << ": " << f.serializer.status.message();
        EXPECT_EQ(f.written(), std::string("<logo><xFields>") + c.expected + "</xFields></logo>") << c.what;
    }
}
