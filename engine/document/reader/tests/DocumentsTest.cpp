// Whole documents over the catalogue: values that only extension fields hold are refused when
// written typed, required fields are reported in name order, and a hand-written presentation
// that mixes the typed and the generic form reads completely.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document/reader/tests/ReaderTestUtil.h"

namespace lorimo::tinyldom2::xml {
namespace {

using namespace test;

struct Case {
    const char* name;
    std::string text;
    std::string message;
};

std::string zObject(const std::string& element) {
    return doc(field("zObjects", "<array>" + element + "</array>"));
}

std::string documentStyle(const std::string& body) {
    return doc(field("documentStyle", "<documentStyle>" + body + "</documentStyle>"));
}

const std::string kId = field("id", "<string value=\"o\"/>");

TEST(DocumentsTest, TypedFormIsRefusedBelowExtensionFields) {
    const std::vector<Case> cases = {
        {"TopicChildBehaviour",
         doc(field("zObjects",
                   "<array><zTopicContainer>" + kId +
                       field("topic",
                             "<stackChapter>" +
                                 field("position", "<absolute>" +
                                                       field("localToWorld",
                                                             "<transform2D x=\"0\" y=\"0\" rotation=\"0\" "
                                                             "scale=\"1\"/>") +
                                                       "</absolute>") +
                                 xFields(xField("topicChildren", "<xArray><xRecord type=\"topicChild\">" +
                                                                     xField("child", "<xRef value=\"c\"/>") +
                                                                     xField("behaviour", "<content/>") +
                                                                     "</xRecord></xArray>")) +
                                 "</stackChapter>") +
                       "</zTopicContainer></array>")),
         "xConstructor is required"},
        {"FrameSnippet",
         documentStyle(xFields(
             xField("frameSnippets", "<xJust><xConstructor name=\"snippets\" type=\"frameSnippets\">" +
                                         xField("snippetList", "<xArray><frameSnippet/></xArray>") +
                                         "</xConstructor></xJust>"))),
         "invalid xRecord element: frameSnippet"},
        {"ThemeColors", documentStyle(xFields(xField("themeColors", "<xJust><fixedThemeColors/></xJust>"))),
         "xConstructor is required"},
        {"ChartStyleTheme",
         documentStyle(xFields(xField(
             "chartStyle", "<xJust><xConstructor name=\"chartPdfStyle\" type=\"chartStyle\">" +
                               xField("darkStyle", "<chartPdfStyleTheme/>") +
                               xField("lightStyle", "<chartPdfStyleTheme/>") + "</xConstructor></xJust>"))),
         "invalid xRecord element: chartPdfStyleTheme"},
        {"NavoLogo", doc(xFields(xField("navoLogo", "<xJust><navoLogoV1/></xJust>"))),
         "xConstructor is required"},
        {"EditorWorkflowMode",
         doc(xFields(xField("editorWorkflowMode", "<editorWorkflowMode value=\"Standard\"/>"))),
         "invalid tag for xEnum: editorWorkflowMode"},
        {"EditorPathSound",
         doc(xFields(
             xField("editorPath", "<xConstructor name=\"editorPathV2\" type=\"editorPath\">" +
                                      xField("steps",
                                             "<xArray><xConstructor name=\"flyToOverviewEp\" "
                                             "type=\"editorPathStep\">" +
                                                 xField("pathSounds", "<xArray><editorPathSound/></xArray>") +
                                                 "</xConstructor></xArray>") +
                                      "</xConstructor>"))),
         "invalid xRecord element: editorPathSound"},
        {"CoverType",
         zObject("<zGroup>" + kId + xFields(xField("coverType", "<coverType value=\"manual\"/>")) +
                 "</zGroup>"),
         "invalid tag for xEnum: coverType"},
        // The same constructors that refuse a typed element take their generic form.
        {"GenericAccepted",
         doc(xFields(
             xField("navoLogo", "<xJust><xConstructor name=\"navoLogoV1\" type=\"navoLogo\"/></xJust>"))),
         ""},
        // Steps of a version-1 editor path are path steps, not editor path steps.
        {"EditorPathV1Steps",
         doc(xFields(xField("editorPath", "<xConstructor name=\"editorPathV1\" type=\"editorPath\">" +
                                              xField("steps",
                                                     "<xArray><xConstructor name=\"flyToOverviewEp\" "
                                                     "type=\"editorPathStep\"/></xArray>") +
                                              "</xConstructor>"))),
         "invalid xConstructor type: editorPathStep - expected: pathStep"},
        {"StepTypeInActions",
         doc(field("path",
                   "<array><flyToOverview>" +
                       field("actions", "<array><xConstructor name=\"x\" type=\"pathStep\"/></array>") +
                       "</flyToOverview></array>")),
         "invalid xConstructor type: pathStep - expected: pathAction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text).message(), c.message);
    }
}

TEST(DocumentsTest, RequiredFieldsAreReportedInNameOrder) {
    const std::vector<Case> cases = {
        {"SmartObjectWithoutIdAndDescription", zObject("<zSmartObject/>"),
         "missing required field: description"},
        {"ShapeWithoutIdAndShapeType", zObject("<zShape/>"), "missing required field: id"},
        {"ShapeWithoutShapeType", zObject("<zShape>" + kId + "</zShape>"),
         "missing required field: shapeType"},
        {"ChartWithoutIdAndChartFields", zObject("<zChartPdf/>"), "missing required field: chartId"},
        {"StyleDeclaration", documentStyle(field("styleDeclarations", "<array><styleDeclaration/></array>")),
         "missing required field: styleBlock"},
        {"TemplateInfo", doc(field("templateInfo", "<templateInfo/>")), "missing required field: baseId"},
        {"FontFamily", documentStyle(field("fontFamilies", "<array><fontFamily/></array>")),
         "missing required field: fontFaces"},
        {"BrandKitHash",
         doc(xFields(xField("branding", "<xConstructor name=\"brandKit\" type=\"branding\">" +
                                            xField("brandId", "<xString value=\"b\"/>") +
                                            xField("ownerId", "<xString value=\"o\"/>") +
                                            "</xConstructor>"))),
         "missing required field: hash"},
        {"ContentLayoutByIdMisnamed",
         zObject("<zTopicContainer>" + kId +
                 field("topic", "<page>" +
                                    xFields(xField("contentLayoutInfo",
                                                   "<xJust><xConstructor name=\"contentLayoutById\" "
                                                   "type=\"contentLayoutInfo\">" +
                                                       xField("contentLayoutId", "<xString value=\"l\"/>") +
                                                       "</xConstructor></xJust>")) +
                                    "</page>") +
                 "</zTopicContainer>"),
         "missing required field: contentLayoutById"},
        {"UnknownZObjectWithoutId",
         zObject("<xConstructor name=\"zHologram\" type=\"zObject\">" +
                 xField("beam", "<xInt value=\"1\"/>") + "</xConstructor>"),
         "missing required field: id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text).message(), c.message);
    }
}

TEST(DocumentsTest, DefaultsOfRecordsCreatedWhileReading) {
    Lorimo root;
    ReadResult r = read(
        documentStyle(field("fontClasses", "<array><fontClass>" + field("name", "<string value=\"n\"/>") +
                                               "</fontClass></array>") +
                      field("fontFamilies", "<array><fontFamily>" + field("fontFaces", "<array/>") +
                                                "</fontFamily></array>")),
        root);
    ASSERT_FALSE(r.failed()) << r.message();
    const FontClass& fontClass = root.documentStyle().fontClasses()[0];
    EXPECT_EQ(fontClass.fontFamily(), "default");
    EXPECT_STREQ(fontClass.fontStyle().toString(), "normal");
    EXPECT_FALSE(fontClass.isFontFamilySet());
    EXPECT_EQ(root.documentStyle().fontFamilies()[0].name(), "default");

    Lorimo sounds;
    r = read(doc(field("path",
                       "<array><flyToOverview>" +
                           xFields(xField("pathSounds", "<xArray><xRecord type=\"pathSound\"/></xArray>")) +
                           "</flyToOverview></array>")),
             sounds);
    ASSERT_FALSE(r.failed()) << r.message();
    const PathSound& sound = sounds.path()[0]->pathSounds()[0];
    EXPECT_EQ(sound.pathLength(), 1);
    EXPECT_FALSE(sound.loop());
    EXPECT_FALSE(sound.isPathLengthSet());
}

// A small presentation in both forms, as the web product writes it.
const char* kMixedDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<lorimo>
  <zObjects><array>
    <zText>
      <id><string value="text-1"/></id>
      <text><text><width>300</width><p align="center"><span weight="bold"><![CDATA[Hello <world>]]></span></p></text></text>
    </zText>
    <zShape>
      <shapeType><shapeType value="oval"/></shapeType>
      <id><string value="shape-1"/></id>
      <width><double value="40"/></width>
      <xFields>
        <xField name="groupId"><xJust><xRef value="g1"/></xJust></xField>
        <xField name="customShape"><xJust><xConstructor name="svgPath" type="shapeData">
          <xField name="d"><xString value="M0 0L1 1"/></xField>
        </xConstructor></xJust></xField>
      </xFields>
    </zShape>
    <zRichText>
      <id><string value="rich-1"/></id>
      <text><richText>
        <paragraphs><array><paragraph>
          <paragraphStyle><paragraphStyle><indent><int value="1"/></indent></paragraphStyle></paragraphStyle>
          <spans><array><span>
            <style><spanStyle><fontSize><double value="24"/></fontSize></spanStyle></style>
            <text><string value="Rich"/></text>
          </span></array></spans>
        </paragraph></array></paragraphs>
        <xFields><xField name="valignment"><xEnum type="VAlignment" value="middle"/></xField></xFields>
      </richText></text>
    </zRichText>
    <zTopicContainer>
      <id><string value="topic-1"/></id>
      <topic><page><children><array><ref value="text-1"/></array></children></page></topic>
    </zTopicContainer>
    <xConstructor name="zHologram" type="zObject">
      <xField name="id"><xString value="holo-1"/></xField>
      <xField name="beam"><xDouble value="2.5"/></xField>
    </xConstructor>
  </array></zObjects>
  <aspectRatio><aspectRatio value="16:9"/></aspectRatio>
  <background><background>
    <styleClasses><array><token value="bg"/></array></styleClasses>
    <layerType><backgroundLayerType value="fade-between-transparent-layers"/></layerType>
    <layers><array>
      <backgroundImage>
        <onlineAssetId><string value="asset-1"/></onlineAssetId>
        <localToWorld><transform2D x="1" y="2" rotation="0" scale="3"/></localToWorld>
        <depth><double value="500"/></depth>
        <mask><rectangle x="0" y="0" w="10" h="20"/></mask>
        <xFields><xField name="styleClasses"><xArray><xToken value="photo"/></xArray></xField></xFields>
      </backgroundImage>
      <xConstructor name="backgroundSwfGraphics" type="backgroundLayer">
        <xField name="swfBoundsLeft"><xJust><xDouble value="-4.5"/></xJust></xField>
        <xField name="isFlipped"><xBool value="true"/></xField>
      </xConstructor>
    </array></layers>
  </background></background>
  <backgroundSound><nothing/></backgroundSound>
  <documentStyle><documentStyle>
    <fontClasses><array><fontClass>
      <name><string value="title"/></name>
      <fontWeight><fontWeight value="bold"/></fontWeight>
    </fontClass></array></fontClasses>
    <fontFamilies><array><fontFamily>
      <fontFaces><array><fontFace>
        <fontSrc><string value="fonts/a.ttf"/></fontSrc>
        <xFields><xField name="fontSrcWithOrigin"><xJust><xRecord type="fontSourceWithOrigin">
          <xField name="origin"><xEnum type="FontOrigin" value="brandKit"/></xField>
          <xField name="source"><xString value="kit/a.ttf"/></xField>
        </xRecord></xJust></xField></xFields>
      </fontFace></array></fontFaces>
    </fontFamily></array></fontFamilies>
    <styleDeclarations><array><styleDeclaration>
      <styleSelector><simpleSelector value="zText.big"/></styleSelector>
      <styleBlock><styleBlock>
        <color><color value="#102030"/></color>
        <fillType><fillType value="radial"/></fillType>
        <xFields><xField name="opacity"><xJust><xDouble value="0.5"/></xJust></xField></xFields>
      </styleBlock></styleBlock>
    </styleDeclaration></array></styleDeclarations>
    <xFields>
      <xField name="themeColors"><xJust><xConstructor name="fixedThemeColors" type="themeColors">
        <xField name="color1"><xColor value="#000001"/></xField>
        <xField name="color2"><xColor value="#000002"/></xField>
        <xField name="color3"><xColor value="#000003"/></xField>
        <xField name="color4"><xColor value="#000004"/></xField>
        <xField name="color5"><xColor value="#0000FF"/></xField>
      </xConstructor></xJust></xField>
    </xFields>
  </documentStyle></documentStyle>
  <logo><logo><onlineAssetUrl><string value="https://example.invalid/logo.png"/></onlineAssetUrl></logo></logo>
  <overview><overview>
    <usesSmartStructure><bool value="true"/></usesSmartStructure>
    <minimumScale><transform2D x="0" y="0" rotation="0" scale="0.25"/></minimumScale>
    <xFields><xField name="overviewBounds"><xConstructor name="fixedOverviewBounds" type="overviewBounds">
      <xField name="boundsInWorld"><xRectangle x="-100" y="-50" w="200" h="100"/></xField>
    </xConstructor></xField></xFields>
  </overview></overview>
  <path><array>
    <flyToObject>
      <target><ref value="text-1"/></target>
      <actions><array><fadeInObject><target><ref value="shape-1"/></target></fadeInObject></array></actions>
      <xFields><xField name="narrative"><xJust><xConstructor name="plainTextNarrative" type="narrative">
        <xField name="text"><xString value="Say hello"/></xField>
      </xConstructor></xJust></xField></xFields>
    </flyToObject>
    <flyToOverview/>
  </array></path>
  <templateInfo><templateInfo>
    <themeId><string value="theme"/></themeId>
    <baseId><string value="base"/></baseId>
  </templateInfo></templateInfo>
  <xFields>
    <xField name="branding"><xConstructor name="brandKit" type="branding">
      <xField name="brandId"><xString value="b1"/></xField>
      <xField name="hash"><xString value="h"/></xField>
      <xField name="ownerId"><xString value="o"/></xField>
    </xConstructor></xField>
    <xField name="topicType"><xEnum type="TopicType" value="TopicShape"/></xField>
    <xField name="pathStartPointToken"><xJust><xRecord type="pathStartPointToken">
      <xField name="id"><xString value="start"/></xField>
    </xRecord></xJust></xField>
    <xField name="editorPath"><xConstructor name="editorPathV2" type="editorPath">
      <xField name="pathGenerationStrategy"><xConstructor name="visitOverview" type="pathGenerationStrategy"/></xField>
      <xField name="steps"><xArray>
        <xConstructor name="flyToObjectEp" type="editorPathStep">
          <xField name="target"><xRef value="text-1"/></xField>
          <xField name="pathSounds"><xArray><xRecord type="editorPathSound">
            <xField name="loop"><xBool value="true"/></xField>
          </xRecord></xArray></xField>
        </xConstructor>
      </xArray></xField>
    </xConstructor></xField>
    <xField name="futureSetting"><xArray><xString value="kept"/></xArray></xField>
  </xFields>
</lorimo>
)";

template <class T, class From>
const T& as(const From* value) {
    auto* cast = dynamic_cast<const T*>(value);
    if (!cast) throw std::runtime_error("unexpected variant");
    return *cast;
}

TEST(DocumentsTest, MixedDocumentReadsCompletely) {
    Lorimo root;
    ReadResult r = Deserialize(kMixedDocument, root);
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_TRUE(r.metUnknownData());  // the z-object zHologram and the field futureSetting

    EXPECT_STREQ(root.aspectRatio().toString(), "16:9");

    // Background: a typed layer with a generic extension field, then a generic layer.
    const Background& background = root.background();
    EXPECT_EQ(background.styleClasses(), (Array<Token>{Token("bg")}));
    EXPECT_STREQ(background.layerType().toString(), "fade-between-transparent-layers");
    ASSERT_EQ(background.layers().size(), 2u);
    const auto& image = as<BackgroundImage>(background.layers()[0].get());
    EXPECT_EQ(image.onlineAssetId(), Maybe<String>("asset-1"));
    EXPECT_EQ(image.localToWorld(), (Transform{1, 2, 3, 0}));
    EXPECT_EQ(image.depth(), 500.0);
    EXPECT_EQ(image.mask(), Maybe<Rectangle>(Rectangle{0, 0, 10, 20}));
    EXPECT_EQ(image.styleClasses(), (Array<Token>{Token("photo")}));
    EXPECT_FALSE(image.isFadeScaleSet());
    const auto& swf = as<BackgroundSwfGraphics>(background.layers()[1].get());
    EXPECT_EQ(swf.swfBoundsLeft(), Maybe<Double>(-4.5));
    EXPECT_TRUE(swf.isFlipped());
    EXPECT_TRUE(root.isBackgroundSoundSet());
    EXPECT_FALSE(root.backgroundSound().has_value());

    // Document style.
    const DocumentStyle& style = root.documentStyle();
    ASSERT_EQ(style.fontClasses().size(), 1u);
    EXPECT_EQ(style.fontClasses()[0].name(), "title");
    EXPECT_STREQ(style.fontClasses()[0].fontWeight().toString(), "bold");
    const FontFace& face = style.fontFamilies().at(0).fontFaces().at(0);
    EXPECT_EQ(face.fontSrc(), "fonts/a.ttf");
    ASSERT_TRUE(face.fontSrcWithOrigin().has_value());
    EXPECT_STREQ(face.fontSrcWithOrigin()->origin().toString(), "brandKit");
    EXPECT_EQ(face.fontSrcWithOrigin()->source(), "kit/a.ttf");
    const StyleDeclaration& declaration = style.styleDeclarations().at(0);
    EXPECT_EQ(declaration.styleSelector(), SimpleSelector::forTypeAndClass("zText", "big"));
    EXPECT_EQ(declaration.styleBlock().color(), Maybe<Color>(Color{0x10, 0x20, 0x30}));
    ASSERT_TRUE(declaration.styleBlock().fillType().has_value());
    EXPECT_STREQ(declaration.styleBlock().fillType()->toString(), "radial");
    EXPECT_EQ(declaration.styleBlock().opacity(), Maybe<Double>(0.5));
    ASSERT_TRUE(style.themeColors().has_value());
    EXPECT_EQ(as<FixedThemeColors>(style.themeColors()->get()).color5(), (Color{0, 0, 255}));

    // Logo and overview.
    ASSERT_TRUE(root.logo().has_value());
    EXPECT_EQ(root.logo()->onlineAssetUrl(), Maybe<String>("https://example.invalid/logo.png"));
    const Overview& overview = root.overview();
    EXPECT_TRUE(overview.usesSmartStructure());
    EXPECT_EQ(overview.minimumScale(), Maybe<Transform>(Transform{0, 0, 0.25, 0}));
    EXPECT_EQ(as<FixedOverviewBounds>(overview.overviewBounds().get()).boundsInWorld(),
              (Rectangle{-100, -50, 200, 100}));

    // Path.
    ASSERT_EQ(root.path().size(), 2u);
    const auto& fly = as<FlyToObject>(root.path()[0].get());
    EXPECT_EQ(fly.target(), Ref("text-1"));
    ASSERT_EQ(fly.actions().size(), 1u);
    EXPECT_EQ(as<FadeInObject>(fly.actions()[0].get()).target(), Ref("shape-1"));
    ASSERT_TRUE(fly.narrative().has_value());
    EXPECT_EQ(as<PlainTextNarrative>(fly.narrative()->get()).text(), "Say hello");
    EXPECT_EQ(root.path()[1]->kind(), 1);

    ASSERT_TRUE(root.templateInfo().has_value());
    EXPECT_EQ(root.templateInfo()->baseId(), "base");
    EXPECT_EQ(root.templateInfo()->themeId(), "theme");

    // Canvas objects.
    const Array<UniquePtr<ZObject>>& objects = root.zObjects();
    ASSERT_EQ(objects.size(), 5u);
    const auto& text = as<ZText>(objects[0].get());
    EXPECT_EQ(text.id(), "text-1");
    EXPECT_EQ(text.text().width, 300);
    EXPECT_EQ(text.text().paragraphs.at(0).align, 2);
    EXPECT_EQ(text.text().paragraphs.at(0).spans.at(0).text, "Hello <world>");
    EXPECT_EQ(text.text().paragraphs.at(0).spans.at(0).weight, 1);
    const auto& shape = as<ZShape>(objects[1].get());
    EXPECT_STREQ(shape.shapeType().toString(), "oval");
    EXPECT_EQ(shape.width(), 40.0);
    EXPECT_EQ(shape.groupId(), Maybe<Ref>(Ref("g1")));
    ASSERT_TRUE(shape.customShape().has_value());
    EXPECT_EQ(as<SvgPath>(shape.customShape()->get()).d(), "M0 0L1 1");
    const auto& rich = as<ZRichText>(objects[2].get());
    EXPECT_STREQ(rich.text().valignment().toString(), "middle");
    const Paragraph& paragraph = rich.text().paragraphs().at(0);
    EXPECT_EQ(paragraph.paragraphStyle().indent(), 1);
    EXPECT_STREQ(paragraph.paragraphStyle().alignment().toString(), "left");
    EXPECT_FALSE(paragraph.paragraphStyle().isAlignmentSet());
    EXPECT_EQ(paragraph.spans().at(0).text(), "Rich");
    EXPECT_EQ(paragraph.spans().at(0).style().fontSize(), Maybe<Double>(24));
    EXPECT_FALSE(paragraph.spans().at(0).style().fontFamily().has_value());
    const auto& container = as<ZTopicContainer>(objects[3].get());
    EXPECT_EQ(as<Page>(container.topic().get()).children(), (Array<Ref>{Ref("text-1")}));
    const auto& hologram = as<UnknownZObject>(objects[4].get());
    EXPECT_EQ(hologram.constructorName(), "zHologram");
    EXPECT_EQ(hologram.id(), "holo-1");
    ASSERT_EQ(hologram.extraFields().size(), 1u);
    EXPECT_EQ(hologram.extraFields()[0].name, "beam");

    // The root's extension fields.
    const auto& brand = as<BrandKit>(root.branding().get());
    EXPECT_EQ(brand.brandId(), "b1");
    EXPECT_EQ(brand.hash(), "h");
    EXPECT_EQ(brand.ownerId(), "o");
    EXPECT_STREQ(root.topicType().toString(), "TopicShape");
    EXPECT_EQ(root.topicType().extensionLevel(), 1);
    ASSERT_TRUE(root.pathStartPointToken().has_value());
    EXPECT_EQ(root.pathStartPointToken()->id(), "start");
    const auto& editorPath = as<EditorPathV2>(root.editorPath().get());
    EXPECT_EQ(editorPath.pathGenerationStrategy()->kind(), 2);
    ASSERT_EQ(editorPath.steps().size(), 1u);
    const auto& step = as<FlyToObjectEp>(editorPath.steps()[0].get());
    EXPECT_EQ(step.target(), Ref("text-1"));
    ASSERT_EQ(step.pathSounds().size(), 1u);
    EXPECT_TRUE(step.pathSounds()[0].loop());
    // A path sound starts with the first playback intent, not marked as read.
    EXPECT_EQ(step.pathSounds()[0].playbackLengthUserIntent()->kind(), 0);
    EXPECT_FALSE(step.pathSounds()[0].isPlaybackLengthUserIntentSet());
    ASSERT_EQ(root.extraFields().size(), 1u);
    EXPECT_EQ(root.extraFields()[0].name, "futureSetting");
    auto& kept = as<XArrayValue>(root.extraFields()[0].value.get());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(as<XPrimitive<String>>(kept.items()[0].get()).value(), "kept");
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
