#include "engine/storage/model/JDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/model/tests/FullBody.h"
#include "engine/storage/model/tests/StorageTestSupport.h"

namespace lorimo::nimbo::internal::storage {
namespace {

using serial::ErrorCode;
using testing::CompactJson;
using testing::Outcome;
using testing::ParseJson;
using testing::ReadBody;
using testing::WriteBody;

Json::Value& Fields(Json::Value& body, int entry) {
    return body["objects"][entry]["fields"];
}
Json::Value& Root(Json::Value& body) {
    return Fields(body, 0);
}
Json::Value& TemplateValue(Json::Value& body) {
    return Root(body)["template"]["value"];
}
Json::Value& Slide(Json::Value& body, int i) {
    return Root(body)["content"]["slides"][i];
}

TEST(JDocumentBody, ReadsEveryKindOfContentAndWritesItBackUnchanged) {
    const Json::Value fixture = ParseJson(kFullBodyV9);
    JDocumentHolder doc;
    ASSERT_EQ(ReadBody(doc, fixture).code, ErrorCode::NoError);
    ASSERT_EQ(doc.version, 9);
    ASSERT_EQ(doc.objects.size(), 10u);
    const JDocument& root = *doc.GetRoot();
    ASSERT_EQ(root.content.slides.size(), 7u);

    // One image object behind two slides and the brand-kit logo.
    const ImageAsset* photo = root.content.slides[0].visual->Get<ImageVisual>()->asset.GetTarget();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(root.content.slides[5].visual->Get<ImageVisual>()->asset.GetTarget(), photo);
    EXPECT_EQ(root.brandKit->logo.GetTarget(), photo);
    EXPECT_EQ(photo->width, 640);
    EXPECT_EQ(photo->orientation, ImageOrientation::Rotate270);
    EXPECT_NE(photo->assetSource.Get<UserAssetSource>(), nullptr);

    const GIFAsset* gif = root.content.slides[3].visual->Get<GIFVisual>()->asset.GetTarget();
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->gifSource, GIFAssetSource::GiphySticker);
    EXPECT_EQ(gif->assetSource.Get<LibraryAssetSource>()->libraryAssetPath, "gifs/wave.gif");
    EXPECT_NE(root.content.slides[2].visual->Get<VideoVisual>()->asset.GetTarget(), nullptr);

    const PPTSlide* page = root.content.slides[4].visual->Get<PPTSlide>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->swfWithBackground.GetTarget()->swfSource, SWFAssetSource::PptPage);
    EXPECT_EQ(page->swfWithoutBackground.GetTarget()->swfSource, SWFAssetSource::GslidePage);
    EXPECT_EQ(page->boundingBoxes->withoutBg, (BoundingBox{10.5f, -2.25f, 900.0f, 500.0f}));
    EXPECT_FALSE(root.content.slides[6].visual.has_value());
    EXPECT_FALSE(root.content.slides[6].text.has_value());

    const StoredBrandKit& kit = *root.brandKit;
    EXPECT_EQ(kit.data.titleFont->fontStyle, FontStyle::Bold);
    EXPECT_EQ(kit.data.bodyFont->fontStyle, FontStyle::BoldItalic);
    EXPECT_FALSE(kit.data.subtitleFont.has_value());
    EXPECT_EQ(kit.data.palette->text, RGBColor(10, 11, 12));
    EXPECT_FALSE(kit.subtitleFont);
    ASSERT_EQ(root.templateAssets.size(), 2u);
    EXPECT_EQ(root.templateAssets[1].asset.Get(), kit.bodyFont.Get());
    EXPECT_EQ(root.templateAssets[0].asset.As<ImageAsset>()->isIcon, true);

    const Template* t = root.templ.Get<Template>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->defaultPalette.text, RGBColor(0xa0, 0xb0, 0xc0));
    ASSERT_EQ(t->space.layers.size(), 3u);
    EXPECT_TRUE(std::isnan(t->space.layers[0].objects[1].transform.rotation));
    EXPECT_EQ(t->space.layers[1].transform.rotation, -INFINITY);
    EXPECT_EQ(t->space.layers[0].objects[0].props.tint->hue, -0.5f);
    EXPECT_EQ(t->space.layers[1].props.animation.Get<PopSpaceLayerAnimation>()->visibleBeat, -1);
    const LowerThirdLayout* layout = t->props.layoutProps.layout.Get<LowerThirdLayout>();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->screenShareFocusedOuterMargin, (Vec2{12.0f, 14.0f}));
    EXPECT_EQ(layout->contentAlign, HAlignment::Right);
    EXPECT_EQ(layout->imageAlign, HAlignment::Left);
    EXPECT_EQ(t->props.layoutProps.logoPlacement, LogoPlacement::BottomRight);
    EXPECT_EQ(t->props.layoutProps.mediaShadow->color, RGBAColor(0, 0, 0, 255));
    const PopObjectAnimation* pop = t->props.animationProps.pathAnimation.Get<PopObjectAnimation>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->scaleCenters.Get<CustomPopScaleCenters>()->outCenter, (Vec2{0.0f, 1.0f}));
    EXPECT_EQ(t->props.colorProps.textBgColor, RGBAColor(0x66, 0x33, 0x99, 0x80));
    EXPECT_EQ(t->props.fontProps.fallbackFontStyle, FontStyle::Italic);

    Json::Value written;
    ASSERT_EQ(WriteBody(doc, written).code, ErrorCode::NoError);
    EXPECT_TRUE(written == fixture) << CompactJson(written) << "\n\nexpected\n\n" << CompactJson(fixture);
}

// Reads the fixture with one change and expects the read to fail with the code and detail given.
struct Mutation {
    const char* what;
    std::function<void(Json::Value&)> change;
    ErrorCode code;
    std::string detail;
};

void ExpectFailures(const std::vector<Mutation>& cases) {
    for (const Mutation& c : cases) {
        Json::Value body = ParseJson(kFullBodyV9);
        c.change(body);
        JDocumentHolder doc;
        const Outcome outcome = ReadBody(doc, body);
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << outcome;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
        EXPECT_EQ(doc.root, nullptr) << c.what;
    }
}

TEST(JDocumentBody, MalformedFieldsFailWithCodeAndLocation) {
    const std::string root = "{ref_0:JDocument}";
    const std::string tpl = root + ".template";
    ExpectFailures({
        {"missing creation id", [](Json::Value& b) { Root(b).removeMember("creationId"); },
         ErrorCode::MissingObjectField, root + ".creationId"},
        {"missing template", [](Json::Value& b) { Root(b).removeMember("template"); },
         ErrorCode::MissingObjectField, tpl},
        {"null template", [](Json::Value& b) { Root(b)["template"] = Json::nullValue; },
         ErrorCode::InvalidObjectField, tpl + ": expected object"},
        {"extra slide member", [](Json::Value& b) { Slide(b, 2)["title"] = "x"; },
         ErrorCode::UnexpectedObjectField, root + ".content.slides[2]"},
        {"slides as object", [](Json::Value& b) { Root(b)["content"]["slides"] = Json::objectValue; },
         ErrorCode::InvalidObjectField, root + ".content.slides: expected array"},
        {"notes as number", [](Json::Value& b) { Slide(b, 1)["presenterNotes"] = 3; },
         ErrorCode::InvalidObjectField, root + ".content.slides[1].presenterNotes: expected string"},
        {"width as text", [](Json::Value& b) { Fields(b, 3)["width"] = "1920"; },
         ErrorCode::InvalidObjectField, "{ref_3:VideoAsset}.width: expected int"},
        {"width with a fraction", [](Json::Value& b) { Fields(b, 3)["width"] = 12.5; },
         ErrorCode::InvalidObjectField, "{ref_3:VideoAsset}.width: expected int"},
        {"height beyond 32 bits", [](Json::Value& b) { Fields(b, 4)["height"] = Json::Int64(3000000000); },
         ErrorCode::InvalidObjectField, "{ref_4:GIFAsset}.height: expected int"},
        {"icon flag as number", [](Json::Value& b) { Fields(b, 1)["isIcon"] = 1; },
         ErrorCode::InvalidObjectField, "{ref_1:ImageAsset}.isIcon: expected bool"},
        {"file path as number", [](Json::Value& b) { Fields(b, 7)["filepath"] = 7; },
         ErrorCode::InvalidObjectField, "{ref_7:FontAsset}.filepath: expected string"},
        {"bounding box as array", [](Json::Value& b) { Fields(b, 2)["boundingBox"] = Json::arrayValue; },
         ErrorCode::InvalidObjectField, "{ref_2:SWFAsset}.boundingBox: expected object"},
        {"float from other text", [](Json::Value& b) { Fields(b, 2)["boundingBox"]["x"] = "NaN"; },
         ErrorCode::InvalidObjectField, "{ref_2:SWFAsset}.boundingBox.x: expected float"},
        {"float beyond range", [](Json::Value& b) { TemplateValue(b)["space"]["worldSize"]["y"] = 1e39; },
         ErrorCode::InvalidObjectField, tpl + ".space.worldSize.y: range error"},
        {"enum of other case", [](Json::Value& b) {
             TemplateValue(b)["props"]["layoutProps"]["layout"]["value"]["contentAlign"] = "Center"; },
         ErrorCode::InvalidEnumValue, tpl + ".props.layoutProps.layout.contentAlign"},
        {"enum as number", [](Json::Value& b) { Fields(b, 1)["orientation"] = 8; },
         ErrorCode::InvalidObjectField, "{ref_1:ImageAsset}.orientation: expected string"},
        {"enum name of a later version", [](Json::Value& b) { Fields(b, 9)["orientation"] = "rotate360"; },
         ErrorCode::InvalidEnumValue, "{ref_9:ImageAsset}.orientation"},
        {"region type capitalised", [](Json::Value& b) {
             TemplateValue(b)["space"]["layers"][1]["props"]["regionType"] = "Background"; },
         ErrorCode::InvalidEnumValue, tpl + ".space.layers[1].props.regionType"},
        {"colour with five digits", [](Json::Value& b) { TemplateValue(b)["defaultPalette"]["primary"] = "#ffaa0"; },
         ErrorCode::InvalidObjectField, tpl + ".defaultPalette.primary: conversion failed"},
        {"colour without hash", [](Json::Value& b) { TemplateValue(b)["defaultPalette"]["accent"] = "ffaa00"; },
         ErrorCode::InvalidObjectField, tpl + ".defaultPalette.accent: conversion failed"},
        {"colour with trailing space", [](Json::Value& b) {
             Root(b)["brandKit"]["data"]["palette"]["text"] = "#ffaa00 "; },
         ErrorCode::InvalidObjectField, root + ".brandKit.data.palette.text: conversion failed"},
        {"colour as number", [](Json::Value& b) { TemplateValue(b)["defaultPalette"]["secondary"] = 0xffaa00; },
         ErrorCode::InvalidObjectField, tpl + ".defaultPalette.secondary: expected string"},
        {"alpha colour with six digits", [](Json::Value& b) {
             TemplateValue(b)["props"]["colorProps"]["textColor"] = "#ff0000"; },
         ErrorCode::InvalidObjectField, tpl + ".props.colorProps.textColor: conversion failed"},
        {"palette without accent", [](Json::Value& b) { TemplateValue(b)["defaultPalette"].removeMember("accent"); },
         ErrorCode::MissingObjectField, tpl + ".defaultPalette.accent"},
        {"palette with a fifth colour", [](Json::Value& b) { TemplateValue(b)["defaultPalette"]["extra"] = "#000000"; },
         ErrorCode::UnexpectedObjectField, tpl + ".defaultPalette"},
        {"sum with a third member", [](Json::Value& b) { Slide(b, 0)["visual"]["note"] = 1; },
         ErrorCode::UnexpectedObjectField, root + ".content.slides[0].visual"},
        {"sum without value", [](Json::Value& b) { Slide(b, 0)["visual"].removeMember("value"); },
         ErrorCode::MissingObjectField, root + ".content.slides[0].visual"},
        {"sum type as number", [](Json::Value& b) { Slide(b, 0)["visual"]["type"] = 1; },
         ErrorCode::InvalidObjectField, root + ".content.slides[0].visual: invalid variant type"},
        {"unregistered visual type", [](Json::Value& b) { Slide(b, 0)["visual"]["type"] = "Picture"; },
         ErrorCode::UnregisteredType, root + ".content.slides[0].visual"},
        {"template of another sum's type", [](Json::Value& b) { Root(b)["template"]["type"] = "Image"; },
         ErrorCode::InvalidVariantType, tpl},
        {"visual of a colour type", [](Json::Value& b) { Slide(b, 0)["visual"]["type"] = "RGBColor"; },
         ErrorCode::InvalidVariantType, root + ".content.slides[0].visual"},
        {"layer animation of an object animation", [](Json::Value& b) {
             TemplateValue(b)["space"]["layers"][2]["props"]["animation"]["type"] = "GlideObjectAnimation"; },
         ErrorCode::InvalidVariantType, tpl + ".space.layers[2].props.animation"},
        {"static animation with a member", [](Json::Value& b) {
             TemplateValue(b)["space"]["layers"][2]["props"]["animation"]["value"]["duration"] = 1.0; },
         ErrorCode::UnexpectedObjectField, tpl + ".space.layers[2].props.animation"},
        {"view-mode animation written as a sum", [](Json::Value& b) {
             Json::Value sum;
             sum["type"] = "FadeObjectAnimation";
             sum["value"] = TemplateValue(b)["props"]["animationProps"]["viewModeAnimation"];
             TemplateValue(b)["props"]["animationProps"]["viewModeAnimation"] = sum; },
         ErrorCode::MissingObjectField, tpl + ".props.animationProps.viewModeAnimation.duration"},
        {"asset source of no registered type", [](Json::Value& b) { Fields(b, 1)["assetSource"]["type"] = "LocalAssetSource"; },
         ErrorCode::UnregisteredType, "{ref_1:ImageAsset}.assetSource"},
        {"asset source of an asset type", [](Json::Value& b) { Fields(b, 1)["assetSource"]["type"] = "ImageAsset"; },
         ErrorCode::InvalidVariantType, "{ref_1:ImageAsset}.assetSource"},
        {"user source with a path", [](Json::Value& b) {
             Fields(b, 2)["assetSource"]["value"]["libraryAssetPath"] = "x"; },
         ErrorCode::UnexpectedObjectField, "{ref_2:SWFAsset}.assetSource"},
        {"library source without path", [](Json::Value& b) { Fields(b, 4)["assetSource"]["value"] = Json::objectValue; },
         ErrorCode::MissingObjectField, "{ref_4:GIFAsset}.assetSource.libraryAssetPath"},
        {"scale centres with a member", [](Json::Value& b) {
             Json::Value& centres = TemplateValue(b)["props"]["animationProps"]["pathAnimation"]["value"]["scaleCenters"];
             centres["type"] = "AutomaticPopScaleCenters"; },
         ErrorCode::UnexpectedObjectField, tpl + ".props.animationProps.pathAnimation.scaleCenters"},
        {"null tint of a later element", [](Json::Value& b) {
             TemplateValue(b)["space"]["layers"][0]["objects"][1]["props"]["tint"] = Json::objectValue; },
         ErrorCode::MissingObjectField, tpl + ".space.layers[0].objects[1].props.tint.colorType"},
        {"dangling reference", [](Json::Value& b) { Slide(b, 3)["visual"]["value"]["asset"] = "ref_99"; },
         ErrorCode::UnresolvableReference, "ref_99"},
        {"reference to a font from an image visual", [](Json::Value& b) { Slide(b, 0)["visual"]["value"]["asset"] = "ref_7"; },
         ErrorCode::InvalidReferenceType, "referencing ref_7"},
        {"template asset naming an SWF", [](Json::Value& b) { Root(b)["templateAssets"][0]["asset"] = "ref_2"; },
         ErrorCode::InvalidReferenceType, "referencing ref_2"},
        {"reference as number", [](Json::Value& b) { Root(b)["brandKit"]["logo"] = 1; },
         ErrorCode::InvalidObjectField, root + ".brandKit.logo: expected ref string"},
        {"entry of a type without entries", [](Json::Value& b) { b["objects"][9]["type"] = "Template"; },
         ErrorCode::UnregisteredType, "Template"},
        {"newer version", [](Json::Value& b) { b["version"] = 10; }, ErrorCode::UnexpectedDocVersion, "10"},
        {"template document", [](Json::Value& b) { b["doctype"] = "JTemplateDocument"; },
         ErrorCode::UnexpectedDocType, "JTemplateDocument: expected JDocument"},
        {"an image as root", [](Json::Value& b) { b["root"] = "ref_1"; }, ErrorCode::InvalidRootType, ""},
    });
}

TEST(JDocumentBody, FailedReadKeepsThePreviousDocument) {
    JDocumentHolder doc;
    ASSERT_EQ(ReadBody(doc, ParseJson(kFullBodyV9)).code, ErrorCode::NoError);
    const JDocument* before = doc.GetRoot();
    Json::Value body = ParseJson(kFullBodyV9);
    Fields(body, 9)["width"] = "wide";
    EXPECT_EQ(ReadBody(doc, body).code, ErrorCode::InvalidObjectField);
    EXPECT_EQ(doc.GetRoot(), before);
    EXPECT_EQ(doc.objects.size(), 10u);
    EXPECT_EQ(doc.GetRoot()->content.slides.size(), 7u);
}

TEST(JDocumentBody, AcceptsWhatTheReaderMayTolerate) {
    // Entries in any order and under any ids, integral reals as ints, members in any order.
    Json::Value body = ParseJson(kFullBodyV9);
    std::swap(body["objects"][0], body["objects"][9]);
    Fields(body, 0)["width"] = 2048.0;
    JDocumentHolder doc;
    ASSERT_EQ(ReadBody(doc, body).code, ErrorCode::NoError);
    const auto* image = doc.GetRoot()->templateAssets[0].asset.As<ImageAsset>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2048);
}

TEST(JDocumentBody, ASlideFreeDocumentNamingACatalogueTemplateReadsInEveryVersion) {
    for (int version = 1; version <= kJDocumentVersion; ++version) {
        Json::Value body = ParseJson(R"({"doctype": "JDocument", "version": 1, "root": "doc", "objects": [
            {"id": "doc", "type": "JDocument", "fields": {"content": {"slides": []}, "brandKit": null, "creationId": "",
             "template": {"type": "LegacyTemplate", "value": {"name": "classic"}}, "templateAssets": []}}]})");
        body["version"] = version;
        JDocumentHolder doc;
        ASSERT_EQ(ReadBody(doc, body).code, ErrorCode::NoError) << version;
        EXPECT_TRUE(doc.GetRoot()->content.slides.empty());
        EXPECT_EQ(doc.GetRoot()->templ.Get<LegacyTemplate>()->name, "classic");
        EXPECT_EQ(doc.objects.size(), 1u);
    }
}

TEST(JDocumentBody, ReadsAnUnreachedEntryButDoesNotWriteIt) {
    const Json::Value fixture = ParseJson(kFullBodyV9);
    Json::Value body = fixture;
    body["objects"].append(ParseJson(R"({"id": "orphan", "type": "VideoAsset", "fields": {
        "assetSource": {"type": "UserAssetSource", "value": {}}, "filepath": "x.mp4", "width": 1, "height": 2}})"));
    JDocumentHolder doc;
    ASSERT_EQ(ReadBody(doc, body).code, ErrorCode::NoError);
    EXPECT_EQ(doc.objects.size(), 11u);
    Json::Value written;
    ASSERT_EQ(WriteBody(doc, written).code, ErrorCode::NoError);
    EXPECT_TRUE(written == fixture) << CompactJson(written);
}

// Every value of the body, replaced by a value of each other JSON kind, gives a result and never
// an exception; a failed read leaves the holder empty.
TEST(JDocumentBody, AnyValueOfTheWrongKindIsAnErrorNotACrash) {
    const Json::Value fixture = ParseJson(kFullBodyV9);
    using Path = std::vector<std::pair<std::string, Json::ArrayIndex>>;
    std::vector<Path> paths;
    std::function<void(const Json::Value&, Path&)> collect = [&](const Json::Value& v, Path& path) {
        paths.push_back(path);
        if (v.isObject()) {
            for (const std::string& key : v.getMemberNames()) {
                path.push_back({key, 0});
                collect(v[key], path);
                path.pop_back();
            }
        } else if (v.isArray()) {
            for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
                path.push_back({"", i});
                collect(v[i], path);
                path.pop_back();
            }
        }
    };
    Path start;
    collect(fixture, start);
    ASSERT_GT(paths.size(), 400u);  // the walk reached the whole body

    const Json::Value replacements[] = {Json::Value(), Json::Value(true), Json::Value(-7), Json::Value(2.5),
                                        Json::Value("ref_1"), Json::Value(Json::arrayValue),
                                        Json::Value(Json::objectValue)};
    size_t failures = 0;
    for (const Path& path : paths) {
        for (const Json::Value& replacement : replacements) {
            Json::Value body = fixture;
            Json::Value* node = &body;
            for (const auto& [key, index] : path)
                node = key.empty() ? &(*node)[index] : &(*node)[key];
            if (node->type() == replacement.type())
                continue;
            *node = replacement;
            JDocumentHolder doc;
            Outcome outcome;
            EXPECT_NO_THROW(outcome = ReadBody(doc, body)) << CompactJson(body);
            if (outcome.code != ErrorCode::NoError) {
                ++failures;
                EXPECT_EQ(doc.root, nullptr);
            }
        }
    }
    EXPECT_GT(failures, paths.size());
}

// Builds a document whose assets are created in another order than the one in which the
// document refers to them.
struct BuiltDocument {
    JDocumentHolder doc;
    ImageAsset* photo = nullptr;
    GIFAsset* gif = nullptr;
    FontAsset* font = nullptr;
    ImageAsset* background = nullptr;
    ImageAsset* unused = nullptr;

    BuiltDocument() {
        doc.version = kJDocumentVersion;
        unused = doc.Create<ImageAsset>();
        background = doc.Create<ImageAsset>();
        font = doc.Create<FontAsset>();
        gif = doc.Create<GIFAsset>();
        photo = doc.Create<ImageAsset>();
        for (AssetBase* asset : std::initializer_list<AssetBase*>{unused, background, font, gif, photo})
            asset->assetSource = UserAssetSource{};
        photo->filepath = "photo.jpg";
        background->assetSource = LibraryAssetSource{"bg/night.png"};
        gif->gifSource = GIFAssetSource::Local;

        JDocument& root = *doc.CreateRoot();
        root.creationId = "c";
        root.content.slides.resize(3);
        root.content.slides[0].visual = SlideVisual(ImageVisual(photo));
        root.content.slides[1].visual = SlideVisual(GIFVisual(gif));
        root.content.slides[2].visual = SlideVisual(ImageVisual(photo));
        root.content.slides[2].text = SlideText{"third"};
        StoredBrandKit kit;
        kit.data.id = "kit";
        kit.data.bodyFont = BrandKitFont{"https://fonts/body.otf", FontStyle::Italic};
        kit.logo.Set(photo);
        kit.bodyFont.Set(font);
        root.brandKit = kit;
        root.templ = LegacyTemplate{"classic"};
        root.templateAssets.push_back({"body", {}});
        root.templateAssets.back().asset.Set(font);
        root.templateAssets.push_back({"background", {}});
        root.templateAssets.back().asset.Set(background);
    }
};

TEST(JDocumentBody, WritesIdsInFirstReferenceOrderAndEachSharedAssetOnce) {
    BuiltDocument built;
    Json::Value body;
    ASSERT_EQ(WriteBody(built.doc, body).code, ErrorCode::NoError);

    const Json::Value& objects = body["objects"];
    ASSERT_EQ(objects.size(), 5u) << CompactJson(body);  // the unreferenced image is left out
    const char* types[] = {"JDocument", "ImageAsset", "GIFAsset", "FontAsset", "ImageAsset"};
    for (Json::ArrayIndex i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]["id"].asString(), "ref_" + std::to_string(i));
        EXPECT_EQ(objects[i]["type"].asString(), types[i]);
    }
    EXPECT_EQ(body["root"].asString(), "ref_0");
    EXPECT_EQ(objects[1]["fields"]["filepath"].asString(), "photo.jpg");
    EXPECT_EQ(objects[4]["fields"]["assetSource"]["value"]["libraryAssetPath"].asString(), "bg/night.png");
    const Json::Value& fields = objects[0]["fields"];
    EXPECT_EQ(fields["content"]["slides"][2]["visual"]["value"]["asset"].asString(), "ref_1");
    EXPECT_EQ(fields["brandKit"]["logo"].asString(), "ref_1");
    EXPECT_EQ(fields["brandKit"]["bodyFont"].asString(), "ref_3");
    EXPECT_TRUE(fields["brandKit"]["titleFont"].isNull());
    EXPECT_FALSE(fields["brandKit"].isMember("font"));
    EXPECT_FALSE(fields["brandKit"]["data"].isMember("font"));
    EXPECT_EQ(fields["templateAssets"][1]["asset"].asString(), "ref_4");
    EXPECT_EQ(CompactJson(fields["template"]), R"({"type":"LegacyTemplate","value":{"name":"classic"}})");
    EXPECT_TRUE(fields["content"]["slides"][0]["text"].isNull());

    JDocumentHolder read;
    ASSERT_EQ(ReadBody(read, body).code, ErrorCode::NoError);
    const JDocument& root = *read.GetRoot();
    EXPECT_EQ(root.templ.Get<LegacyTemplate>()->name, "classic");
    EXPECT_EQ(root.content.slides[0].visual->Get<ImageVisual>()->asset.Get(),
              root.content.slides[2].visual->Get<ImageVisual>()->asset.Get());
    EXPECT_EQ(root.brandKit->data, built.doc.GetRoot()->brandKit->data);
    EXPECT_EQ(root.content.slides[1].visual->Get<GIFVisual>()->asset.GetTarget()->gifSource, GIFAssetSource::Local);
    Json::Value again;
    ASSERT_EQ(WriteBody(read, again).code, ErrorCode::NoError);
    EXPECT_TRUE(again == body) << CompactJson(again);
}

Template SidewaysTemplate() {
    Template t;
    t.name = "Sideways";
    t.defaultPalette = {RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9), RGBColor(250, 251, 252)};
    SidewaysLayout layout;
    layout.isRightSided = true;
    layout.contentAreaImageWidth = 800;
    layout.contentAreaTextWidth = 700;
    layout.outerMargin = {48, 48};
    layout.screenShareFocusedOuterMargin = {30, 31};
    t.props.layoutProps.layout = layout;
    t.props.layoutProps.textShadow = Shadow{{1, 2}, 3, 4, RGBAColor(9, 8, 7, 6)};
    GlideObjectAnimation glide;
    glide.direction = Direction::Right;
    glide.inAlphaFadeEndRatio = 0.25f;
    t.props.animationProps.pathAnimation = glide;
    t.props.colorProps.textShadowTint = Tint{PaletteColorType::Secondary, 0.5f, 0.25f, 0.125f, 2.0f};
    SpaceLayer layer;
    layer.props.animation = StaticSpaceLayerAnimation{};
    SpaceObject object;
    object.imageAssetName = "a";
    object.props.tint = Tint{PaletteColorType::Accent, 1, 2, 3, 4};
    layer.objects.push_back(object);
    t.space.layers.push_back(layer);
    return t;
}

TEST(JDocumentBody, AWholeTemplateRoundTrips) {
    BuiltDocument built;
    const Template original = SidewaysTemplate();
    built.doc.GetRoot()->templ = original;
    Json::Value body;
    ASSERT_EQ(WriteBody(built.doc, body).code, ErrorCode::NoError);
    EXPECT_EQ(body["objects"][0]["fields"]["template"]["type"].asString(), "Template");

    JDocumentHolder read;
    ASSERT_EQ(ReadBody(read, body).code, ErrorCode::NoError);
    const Template* t = read.GetRoot()->templ.Get<Template>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(*t == original);
}

}  // namespace
}  // namespace lorimo::nimbo::internal::storage
