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

// The worked examples of the per-type writers: topics, layouts, paths, canvas objects, rich
// text and smart objects; level-1 constructors are generic even inside typed arrays.
const std::vector<GoldenCase>& catalogueCases()
{
    static const std::vector<GoldenCase> cases = {
        {"surface: a level-1 constructor",
         [](Serializer& s) {
             auto surface = make<Surface>();
             surface->setLayoutRole(UniquePtr<SurfaceLayoutRole>(make<SurfaceTopicShape>()));
             writeSumField<TopicChildBehaviour>(s, std::move(surface));
         },
         R"(<xConstructor name="surface" type="topicChildBehaviour"><xField name="layoutRole"><xJust><xConstructor name="surfaceTopicShape" type="surfaceLayoutRole"/></xJust></xField></xConstructor>)"},
        {"master", [](Serializer& s) { writeSumField<TopicChildBehaviour>(s, make<Master>()); },
         R"(<xConstructor name="master" type="topicChildBehaviour"/>)"},
        {"content with an absent layout role",
         [](Serializer& s) {
             auto content = make<Content>();
             content->setLayoutRole(Maybe<UniquePtr<ContentLayoutRole>>());
             writeSumField<TopicChildBehaviour>(s, std::move(content));
         },
         R"(<content><xFields><xField name="layoutRole"><xNothing/></xField></xFields></content>)"},
        {"content in a generic context: no xFields",
         [](Serializer& s) {
             auto content = make<Content>();
             content->setLayoutRole(UniquePtr<ContentLayoutRole>(make<ContentIcon>()));
             writeSumField<TopicChildBehaviour>(s, std::move(content));
         },
         R"(<xConstructor name="content" type="topicChildBehaviour"><xField name="layoutRole"><xJust><xConstructor name="contentIcon" type="contentLayoutRole"/></xJust></xField></xConstructor>)",
         true},
        {"linear smart structure",
         [](Serializer& s) {
             auto linear = make<LinearSmartStructure>();
             linear->setChildren(refs({"a", "b"}));
             linear->setId("s1");
             linear->setBaseline(Ref("b1"));
             writeSumField<SmartStructure>(s, std::move(linear));
         },
         R"(<linearSmartStructure><children><array><ref value="a"/><ref value="b"/></array></children><id><string value="s1"/></id>)"
         R"(<xFields><xField name="baseline"><xJust><xRef value="b1"/></xJust></xField></xFields></linearSmartStructure>)"},
        {"root editorPath: editorPathV2",
         [](Serializer& s) {
             Lorimo root;
             auto path = make<EditorPathV2>();
             path->setPathGenerationStrategy(make<VisitNone>());
             path->mutableSteps().push_back(make<FlyToOverviewEp>());
             root.setEditorPath(std::move(path));
             writeRecord(s, root);
         },
         R"(<lorimo><xFields><xField name="editorPath"><xConstructor name="editorPathV2" type="editorPath"><xField name="pathGenerationStrategy">)"
         R"(<xConstructor name="visitNone" type="pathGenerationStrategy"/></xField><xField name="steps"><xArray>)"
         R"(<xConstructor name="flyToOverviewEp" type="editorPathStep"/></xArray></xField></xConstructor></xField></xFields></lorimo>)"},
        {"editor path action with a narrative",
         [](Serializer& s) {
             auto action = make<FadeInObjectEp>();
             auto narrative = make<PlainTextNarrative>();
             narrative->setText("Hello");
             action->setNarrative(UniquePtr<Narrative>(std::move(narrative)));
             action->setTarget(Ref("t1"));
             writeSumField<EditorPathAction>(s, std::move(action));
         },
         R"(<xConstructor name="fadeInObjectEp" type="editorPathAction"><xField name="narrative"><xJust><xConstructor name="plainTextNarrative" type="narrative">)"
         R"(<xField name="text"><xString value="Hello"/></xField></xConstructor></xJust></xField><xField name="target"><xRef value="t1"/></xField></xConstructor>)",
         true},
        {"editor path sound with only loop",
         [](Serializer& s) {
             EditorPathSound sound;
             sound.setLoop(true);
             writeRecord(s, sound);
         },
         R"(<xRecord type="editorPathSound"><xField name="loop"><xBool value="true"/></xField></xRecord>)", true},
        {"topic ref: a string target",
         [](Serializer& s) {
             auto from = make<TopicRef>();
             from->setTarget("T");
             writeValue(s, Maybe<UniquePtr<ComingFrom>>(UniquePtr<ComingFrom>(std::move(from))));
         },
         R"(<xJust><xConstructor name="topicRef" type="comingFrom"><xField name="target"><xString value="T"/></xField></xConstructor></xJust>)",
         true},
        {"root path: typed and level-1 actions side by side",
         [](Serializer& s) {
             Lorimo root;
             auto step = make<FlyToObject>();
             step->setTarget(Ref("o1"));
             auto in = make<FadeInObject>();
             in->setTarget(Ref("o2"));
             auto out = make<FadeOutObject>();
             out->setTarget(Ref("o3"));
             step->mutableActions().push_back(std::move(in));
             step->mutableActions().push_back(std::move(out));
             root.mutablePath().push_back(std::move(step));
             writeRecord(s, root);
         },
         R"(<lorimo><path><array><flyToObject><actions><array><fadeInObject><target><ref value="o2"/></target></fadeInObject>)"
         R"(<xConstructor name="fadeOutObject" type="pathAction"><xField name="target"><xRef value="o3"/></xField></xConstructor></array></actions>)"
         R"(<target><ref value="o1"/></target></flyToObject></array></path></lorimo>)"},
        {"typed action: target written before the earlier extension field",
         [](Serializer& s) {
             auto in = make<FadeInObject>();
             in->setTarget(Ref("o2"));
             in->setNarrative(Maybe<UniquePtr<Narrative>>());
             writeSumField<PathAction>(s, std::move(in));
         },
         R"(<fadeInObject><target><ref value="o2"/></target><xFields><xField name="narrative"><xNothing/></xField></xFields></fadeInObject>)"},
        {"fade in objects",
         [](Serializer& s) {
             auto fade = make<FadeInObjects>();
             fade->setTargets(refs({"a", "b"}));
             fade->setTargetGroups(refs({"g"}));
             writeSumField<PathAction>(s, std::move(fade));
         },
         R"(<xConstructor name="fadeInObjects" type="pathAction"><xField name="targets"><xArray><xRef value="a"/><xRef value="b"/></xArray></xField>)"
         R"(<xField name="targetGroups"><xArray><xRef value="g"/></xArray></xField></xConstructor>)"},
        {"root overview",
         [](Serializer& s) {
             Lorimo root;
             root.mutableOverview().setUsesSmartStructure(false);
             root.mutableOverview().setUsesChapters(true);
             writeRecord(s, root);
         },
         R"(<lorimo><overview><overview><usesSmartStructure><bool value="false"/></usesSmartStructure><xFields><xField name="usesChapters"><xBool value="true"/></xField></xFields></overview></overview></lorimo>)"},
        {"root navoLogo",
         [](Serializer& s) {
             Lorimo root;
             auto logo = make<NavoLogoV1>();
             logo->setLinkUrl(String("u"));
             root.setNavoLogo(UniquePtr<NavoLogo>(std::move(logo)));
             root.setLogo(Maybe<Logo>());
             writeRecord(s, root);
         },
         R"(<lorimo><logo><nothing/></logo><xFields><xField name="navoLogo"><xJust><xConstructor name="navoLogoV1" type="navoLogo"><xField name="linkUrl"><xJust><xString value="u"/></xJust></xField></xConstructor></xJust></xField></xFields></lorimo>)"},
        {"fixed overview bounds", [](Serializer& s) {
             auto bounds = make<FixedOverviewBounds>();
             bounds->setBoundsInWorld(Rectangle{0, 0, 10, 5});
             writeSumField<OverviewBounds>(s, std::move(bounds));
         },
         R"(<xConstructor name="fixedOverviewBounds" type="overviewBounds"><xField name="boundsInWorld"><xRectangle x="0" y="0" w="10" h="5"/></xField></xConstructor>)",
         true},
        {"playback length, typed", [](Serializer& s) { writeSumField<PlaybackLengthUserIntent>(s, make<NextZoom>()); },
         R"(<nextZoom/>)"},
        {"playback length, generic", [](Serializer& s) { writeSumField<PlaybackLengthUserIntent>(s, make<NextZoom>()); },
         R"(<xConstructor name="nextZoom" type="playbackLengthUserIntent"/>)", true},
        {"image with an original media asset",
         [](Serializer& s) {
             auto image = make<ZImage>();
             image->setId("i1");
             image->setOnlineAssetId(String("a7"));
             image->setWidth(120);
             image->setLocked(true);
             OriginalMediaAsset original;
             original.setOnlineAssetId(String("a1"));
             image->setOriginalMediaAsset(std::move(original));
             writeSumField<ZObject>(s, std::move(image));
         },
         R"(<zImage><id><string value="i1"/></id><onlineAssetId><string value="a7"/></onlineAssetId><width><double value="120"/></width>)"
         R"(<xFields><xField name="locked"><xBool value="true"/></xField><xField name="originalMediaAsset"><xJust><xRecord type="originalMediaAsset">)"
         R"(<xField name="onlineAssetId"><xJust><xString value="a1"/></xJust></xField></xRecord></xJust></xField></xFields></zImage>)"},
        {"line with connector ends",
         [](Serializer& s) {
             auto line = make<ZLine>();
             line->setId("l1");
             ConnectorEnd head;
             head.setTarget(Ref("o1"));
             line->setConnectorHead(std::move(head));
             line->setConnectorTail(Maybe<ConnectorEnd>());
             writeSumField<ZObject>(s, std::move(line));
         },
         R"(<zLine><id><string value="l1"/></id><connectorHead><connectorEnd><target><ref value="o1"/></target></connectorEnd></connectorHead><connectorTail><nothing/></connectorTail></zLine>)"},
        {"marker points",
         [](Serializer& s) {
             auto marker = make<ZMarker>();
             marker->setId("m1");
             marker->setPoints({Point{0, 0}, Point{10, 5}});
             writeSumField<ZObject>(s, std::move(marker));
         },
         R"(<zMarker><id><string value="m1"/></id><points><array><point value="0 0"/><point value="10 5"/></array></points></zMarker>)"},
        {"slide with its imported asset",
         [](Serializer& s) {
             auto slide = make<ZSlide>();
             slide->setId("s1");
             ImportedPdfAsset asset;
             asset.setImportJobId("j1");
             PdfAsset pdf;
             pdf.setPageNumber(2);
             asset.setNoBackgroundPdfAsset(std::move(pdf));
             asset.setOriginalPdfAsset(PdfAsset());
             asset.setSourcePageNumber(3);
             slide->setImportedAsset(std::move(asset));
             writeSumField<ZObject>(s, std::move(slide));
         },
         R"(<xConstructor name="zSlide" type="zObject"><xField name="id"><xString value="s1"/></xField><xField name="importedAsset"><xRecord type="importedPdfAsset">)"
         R"(<xField name="importJobId"><xString value="j1"/></xField><xField name="noBackgroundPdfAsset"><xRecord type="pdfAsset"><xField name="pageNumber"><xInt value="2"/></xField></xRecord></xField>)"
         R"(<xField name="originalPdfAsset"><xRecord type="pdfAsset"/></xField><xField name="sourcePageNumber"><xInt value="3"/></xField></xRecord></xField></xConstructor>)"},
        {"svg path, typed",
         [](Serializer& s) {
             auto path = make<SvgPath>();
             path->setD("M0 0L1 1");
             writeSumField<ShapeData>(s, std::move(path));
         },
         R"(<svgPath><xFields><xField name="d"><xString value="M0 0L1 1"/></xField></xFields></svgPath>)"},
        {"svg path in a present maybe, generic",
         [](Serializer& s) {
             auto path = make<SvgPath>();
             path->setD("M0 0L1 1");
             writeValue(s, Maybe<UniquePtr<ShapeData>>(UniquePtr<ShapeData>(std::move(path))));
         },
         R"(<xJust><xConstructor name="svgPath" type="shapeData"><xField name="d"><xString value="M0 0L1 1"/></xField></xConstructor></xJust>)",
         true},
        {"shape type, typed", [](Serializer& s) { writeValue(s, ShapeType("oval")); }, R"(<shapeType value="oval"/>)"},
        {"text object: the field and the primitive share a name",
         [](Serializer& s) {
             auto text = make<ZText>();
             text->setId("x");
             text->setText(Text{{}, 5});
             writeSumField<ZObject>(s, std::move(text));
         },
         R"(<zText><id><string value="x"/></id><text><text><width>5</width></text></text></zText>)"},
        {"topic container holding a page",
         [](Serializer& s) {
             auto container = make<ZTopicContainer>();
             container->setId("t1");
             auto page = make<Page>();
             page->setChildren(refs({"a", "b"}));
             container->setTopic(std::move(page));
             writeSumField<ZObject>(s, std::move(container));
         },
         R"(<xConstructor name="zTopicContainer" type="zObject"><xField name="id"><xString value="t1"/></xField><xField name="topic">)"
         R"(<xConstructor name="page" type="topic"><xField name="children"><xArray><xRef value="a"/><xRef value="b"/></xArray></xField></xConstructor></xField></xConstructor>)"},
        {"stack chapter, typed",
         [](Serializer& s) {
             auto chapter = make<StackChapter>();
             chapter->setPosition(make<Absolute>());
             dynamic_cast<Absolute&>(*chapter->mutablePosition()).setLocalToWorld(Transform{});
             chapter->setCoverGroups({});
             writeSumField<Topic>(s, std::move(chapter));
         },
         R"(<stackChapter><position><absolute><localToWorld><transform2D x="0" y="0" rotation="0" scale="1"/></localToWorld></absolute></position>)"
         R"(<xFields><xField name="coverGroups"><xArray/></xField></xFields></stackChapter>)"},
        {"rich text object",
         [](Serializer& s) {
             auto rich = make<ZRichText>();
             rich->setId("r1");
             Paragraph paragraph;
             paragraph.mutableParagraphStyle().setAlignment(Alignment("left"));
             Span span;
             span.mutableStyle().setFontSize(24.0);
             span.setText("Hi");
             paragraph.mutableSpans().push_back(std::move(span));
             rich->mutableText().mutableParagraphs().push_back(std::move(paragraph));
             writeSumField<ZObject>(s, std::move(rich));
         },
         R"(<xConstructor name="zRichText" type="zObject"><xField name="id"><xString value="r1"/></xField><xField name="text"><xRecord type="richText">)"
         R"(<xField name="paragraphs"><xArray><xRecord type="paragraph"><xField name="paragraphStyle"><xRecord type="paragraphStyle">)"
         R"(<xField name="alignment"><xEnum type="Alignment" value="left"/></xField></xRecord></xField><xField name="spans"><xArray><xRecord type="span">)"
         R"(<xField name="style"><xRecord type="spanStyle"><xField name="fontSize"><xJust><xDouble value="24"/></xJust></xField></xRecord></xField>)"
         R"(<xField name="text"><xString value="Hi"/></xField></xRecord></xArray></xField></xRecord></xArray></xField></xRecord></xField></xConstructor>)"},
        {"paragraph style, typed, with an extension field",
         [](Serializer& s) {
             ParagraphStyle style;
             style.setAlignment(Alignment("left"));
             style.setDirection(Direction("rightToLeft"));
             writeRecord(s, style);
         },
         R"(<paragraphStyle><alignment><alignment value="left"/></alignment><xFields><xField name="direction"><xEnum type="Direction" value="rightToLeft"/></xField></xFields></paragraphStyle>)"},
        {"paragraph style with an unknown alignment",
         [](Serializer& s) {
             ParagraphStyle style;
             style.setAlignment(Alignment("start"));
             writeRecord(s, style);
         },
         R"(<paragraphStyle><alignment><xEnum type="alignment" value="start"/></alignment></paragraphStyle>)"},
        {"rich text valignment keeps its field name",
         [](Serializer& s) {
             RichText text;
             text.setValignment(VAlignment("top"));
             writeRecord(s, text);
         },
         R"(<richText><xFields><xField name="valignment"><xEnum type="VAlignment" value="top"/></xField></xFields></richText>)"},
        {"smart list, even in a typed context",
         [](Serializer& s) {
             auto list = make<SmartList>();
             list->setItems(refs({"a", "b"}));
             writeSumField<SmartObjectDescription>(s, std::move(list));
         },
         R"(<xConstructor name="smartList" type="smartObjectDescription"><xField name="items"><xArray><xRef value="a"/><xRef value="b"/></xArray></xField></xConstructor>)"},
        {"smart frame with an absent content area",
         [](Serializer& s) {
             auto frame = make<Frame>();
             frame->setContentArea(Maybe<Rectangle>());
             frame->setBackgroundVisible(false);
             writeSumField<SmartObjectDescription>(s, std::move(frame));
         },
         R"(<xConstructor name="frame" type="smartObjectDescription"><xField name="backgroundVisible"><xBool value="false"/></xField><xField name="contentArea"><xNothing/></xField></xConstructor>)"},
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
        EXPECT_EQ(f.out.depth(), 1) << c.what;
        EXPECT_EQ(f.serializer.genericMask, c.generic ? 2u : 0u) << c.what;
        EXPECT_EQ(f.serializer.pass, 0) << c.what;
        EXPECT_EQ(f.serializer.skippedFields, 0) << c.what;
    }
}

TEST(GoldenWriters, WorkedExamplesOfThePerTypeWriters)
{
    for (const GoldenCase& c : catalogueCases()) {
        WriteFixture f;
        if (c.generic)
            f.serializer.genericMask = 1u << 1;
        c.write(f.serializer);
        EXPECT_FALSE(f.serializer.status.failed()) << c.what << ": " << f.serializer.status.message();
        EXPECT_EQ(f.written(), c.expected) << c.what;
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
