// Fields that exist only in some document versions, and the write failures of the storage model.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/model/JDocument.h"
#include "engine/storage/model/tests/StorageTestSupport.h"

namespace lorimo::nimbo::internal::storage {
namespace {

using serial::ErrorCode;
using testing::CompactJson;
using testing::Outcome;
using testing::ReadBody;
using testing::WriteBody;

// A document that sets every version-dependent field, so that writing it at a version gives a
// body that is valid for that version.
struct VersionedDocument {
    JDocumentHolder doc;
    SWFAsset* swf = nullptr;
    GIFAsset* gif = nullptr;
    FontAsset* titleFont = nullptr;
    FontAsset* oldFont = nullptr;

    VersionedDocument() {
        swf = doc.Create<SWFAsset>();
        gif = doc.Create<GIFAsset>();
        titleFont = doc.Create<FontAsset>();
        oldFont = doc.Create<FontAsset>();
        for (AssetBase* asset : std::initializer_list<AssetBase*>{swf, gif, titleFont, oldFont})
            asset->assetSource = UserAssetSource{};
        swf->swfSource = SWFAssetSource::PptPage;
        gif->gifSource = GIFAssetSource::GiphyOpaque;

        JDocument& root = *doc.CreateRoot();
        root.content.slides.resize(2);
        root.content.slides[0].visual = SlideVisual(SWFVisual(swf));
        root.content.slides[1].visual = SlideVisual(GIFVisual(gif));

        StoredBrandKit kit;
        kit.data.titleFont = BrandKitFont{"title.otf", FontStyle::Bold};
        kit.data.font = BrandKitFont{"old.otf", FontStyle::Italic};
        kit.titleFont.Set(titleFont);
        kit.font.Set(oldFont);
        root.brandKit = kit;

        Template t;
        SidewaysLayout layout;
        layout.contentAreaWidth = 500;
        layout.contentAreaImageWidth = 400;
        layout.contentAreaTextWidth = 300;
        layout.focusedTextHeroSize = 200;
        layout.screenShareFocusedOuterMargin = {30, 30};
        t.props.layoutProps.layout = layout;
        t.props.layoutProps.mediaCornerRadius = 0.5f;
        t.props.layoutProps.smallCornerRadius = 0.25f;
        t.props.layoutProps.mediumCornerRadius = 0.75f;
        PopObjectAnimation pop;
        pop.scaleCenters = AutomaticPopScaleCenters{};
        t.props.animationProps.pathAnimation = pop;
        t.props.colorProps.textShadowTint = Tint{PaletteColorType::Text, 1, 1, 1, 1};
        SpaceLayer layer;
        layer.props.animation = GlideSpaceLayerAnimation{};
        SpaceObject object;
        object.props.tint = Tint{PaletteColorType::Accent, 0.5f, 0.25f, 0.75f, 0.125f};
        layer.objects.push_back(object);
        t.space.layers.push_back(layer);
        root.templ = t;
    }

    Json::Value WriteAt(int32_t version) {
        doc.version = version;
        Json::Value body;
        const Outcome outcome = WriteBody(doc, body);
        EXPECT_EQ(outcome.code, ErrorCode::NoError) << "version " << version << ": " << outcome;
        return body;
    }
};

Json::Value& Root(Json::Value& body) {
    return body["objects"][0]["fields"];
}
Json::Value& Entry(Json::Value& body, int i) {
    return body["objects"][i]["fields"];
}
Json::Value& Props(Json::Value& body) {
    return Root(body)["template"]["value"]["props"];
}
Json::Value& Layout(Json::Value& body) {
    return Props(body)["layoutProps"]["layout"]["value"];
}
Json::Value& ObjectTint(Json::Value& body) {
    return Root(body)["template"]["value"]["space"]["layers"][0]["objects"][0]["props"]["tint"];
}
Json::Value& Pop(Json::Value& body) {
    return Props(body)["animationProps"]["pathAnimation"]["value"];
}
const Template& TemplateOf(const JDocument& d) {
    return *d.templ.Get<Template>();
}

struct VersionCase {
    const char* what;
    int32_t version;
    std::function<void(Json::Value&)> change;
    ErrorCode code;
    std::string detail;
    std::function<void(const JDocument&)> check = nullptr;  // for reads that succeed
};

TEST(JDocumentVersions, FieldsExistOnlyWithinTheirVersions) {
    const std::string tpl = "{ref_0:JDocument}.template";
    const std::string layoutProps = tpl + ".props.layoutProps";
    const std::string tint = tpl + ".space.layers[0].objects[0].props.tint";
    const std::string pop = tpl + ".props.animationProps.pathAnimation";
    const auto none = [](Json::Value&) {};
    const VersionCase cases[] = {
        {"asset sources before 7", 6, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             EXPECT_EQ(d.content.slides[0].visual->Get<SWFVisual>()->asset.GetTarget()->swfSource, SWFAssetSource::Unknown);
             EXPECT_EQ(d.content.slides[1].visual->Get<GIFVisual>()->asset.GetTarget()->gifSource, GIFAssetSource::Unknown);
         }},
        {"swf source at 6", 6, [](Json::Value& b) { Entry(b, 1)["swfSource"] = "pptPage"; },
         ErrorCode::UnexpectedObjectField, "{ref_1:SWFAsset}"},
        {"gif source at 6", 6, [](Json::Value& b) { Entry(b, 2)["gifSource"] = "local"; },
         ErrorCode::UnexpectedObjectField, "{ref_2:GIFAsset}"},
        {"asset sources from 7", 7, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             EXPECT_EQ(d.content.slides[0].visual->Get<SWFVisual>()->asset.GetTarget()->swfSource, SWFAssetSource::PptPage);
             EXPECT_EQ(d.content.slides[1].visual->Get<GIFVisual>()->asset.GetTarget()->gifSource, GIFAssetSource::GiphyOpaque);
         }},
        {"no swf source at 7", 7, [](Json::Value& b) { Entry(b, 1).removeMember("swfSource"); },
         ErrorCode::MissingObjectField, "{ref_1:SWFAsset}.swfSource"},
        {"no gif source at 7", 7, [](Json::Value& b) { Entry(b, 2).removeMember("gifSource"); },
         ErrorCode::MissingObjectField, "{ref_2:GIFAsset}.gifSource"},

        {"tint at 3", 3, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             EXPECT_EQ(*TemplateOf(d).space.layers[0].objects[0].props.tint,
                       (Tint{PaletteColorType::Accent, 0.5f, 0.25f, 0.0f, 0.0f}));
             EXPECT_FALSE(TemplateOf(d).props.colorProps.textShadowTint.has_value());
         }},
        {"hue at 3", 3, [](Json::Value& b) { ObjectTint(b)["hue"] = 0.5; }, ErrorCode::UnexpectedObjectField, tint},
        {"shadow tint at 3", 3, [](Json::Value& b) { Props(b)["colorProps"]["textShadowTint"] = Json::nullValue; },
         ErrorCode::UnexpectedObjectField, tpl + ".props.colorProps"},
        {"no saturation at 4", 4, [](Json::Value& b) { ObjectTint(b).removeMember("saturation"); },
         ErrorCode::MissingObjectField, tint + ".saturation"},

        {"corner radius at 5", 5, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             const LayoutProps& p = TemplateOf(d).props.layoutProps;
             EXPECT_EQ(p.mediaCornerRadius, 0.5f);
             EXPECT_EQ(p.smallCornerRadius, 0.0f);
             EXPECT_EQ(p.mediumCornerRadius, 0.0f);
         }},
        {"small radius at 5", 5, [](Json::Value& b) { Props(b)["layoutProps"]["smallCornerRadius"] = 1.0; },
         ErrorCode::UnexpectedObjectField, layoutProps},
        {"corner radii at 6", 6, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             const LayoutProps& p = TemplateOf(d).props.layoutProps;
             EXPECT_EQ(p.mediaCornerRadius, 0.0f);
             EXPECT_EQ(p.smallCornerRadius, 0.25f);
             EXPECT_EQ(p.mediumCornerRadius, 0.75f);
         }},
        {"no small radius at 6", 6, [](Json::Value& b) { Props(b)["layoutProps"].removeMember("smallCornerRadius"); },
         ErrorCode::MissingObjectField, layoutProps + ".smallCornerRadius"},
        {"media radius at 6", 6, [](Json::Value& b) { Props(b)["layoutProps"]["mediaCornerRadius"] = 1.0; },
         ErrorCode::UnexpectedObjectField, layoutProps},

        {"pop at 1", 1, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             EXPECT_TRUE(TemplateOf(d).props.animationProps.pathAnimation.Get<PopObjectAnimation>()->scaleCenters.IsEmpty());
         }},
        {"scale centres at 1", 1,
         [](Json::Value& b) { Pop(b)["scaleCenters"] = testing::ParseJson(R"({"type":"AutomaticPopScaleCenters","value":{}})"); },
         ErrorCode::UnexpectedObjectField, pop},
        {"no scale centres at 2", 2, [](Json::Value& b) { Pop(b).removeMember("scaleCenters"); },
         ErrorCode::MissingObjectField, pop + ".scaleCenters"},
        {"custom centres at 2", 2,
         [](Json::Value& b) {
             Pop(b)["scaleCenters"] = testing::ParseJson(
                 R"({"type":"CustomPopScaleCenters","value":{"inCenter":{"x":1,"y":2},"outCenter":{"x":3,"y":4}}})");
         },
         ErrorCode::NoError, "",
         [](const JDocument& d) {
             const auto* c = TemplateOf(d).props.animationProps.pathAnimation.Get<PopObjectAnimation>()
                                 ->scaleCenters.Get<CustomPopScaleCenters>();
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->outCenter, (Vec2{3, 4}));
         }},

        {"sideways width at 2", 2, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             const auto* s = TemplateOf(d).props.layoutProps.layout.Get<SidewaysLayout>();
             EXPECT_EQ(s->contentAreaWidth, 500.0f);
             EXPECT_EQ(s->contentAreaImageWidth, 0.0f);
             EXPECT_EQ(s->focusedTextHeroSize, 0.0f);
         }},
        {"image width at 2", 2, [](Json::Value& b) { Layout(b)["contentAreaImageWidth"] = 1.0; },
         ErrorCode::UnexpectedObjectField, layoutProps + ".layout"},
        {"no text width at 3", 3, [](Json::Value& b) { Layout(b).removeMember("contentAreaTextWidth"); },
         ErrorCode::MissingObjectField, layoutProps + ".layout.contentAreaTextWidth"},
        {"screen-share margin before 8", 7, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             EXPECT_EQ(TemplateOf(d).props.layoutProps.layout.Get<SidewaysLayout>()->screenShareFocusedOuterMargin,
                       (Vec2{18, 18}));
         }},

        {"single font at 8", 8, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             const StoredBrandKit& kit = *d.brandKit;
             ASSERT_TRUE(kit.data.font.has_value());
             EXPECT_EQ(kit.data.font->url, "old.otf");
             EXPECT_EQ(kit.data.font->fontStyle, FontStyle::Regular);  // no style before 9
             EXPECT_FALSE(kit.data.titleFont.has_value());
             EXPECT_TRUE(kit.font);
             EXPECT_FALSE(kit.titleFont);
         }},
        {"kit title font at 8", 8, [](Json::Value& b) { Root(b)["brandKit"]["titleFont"] = Json::nullValue; },
         ErrorCode::UnexpectedObjectField, "{ref_0:JDocument}.brandKit"},
        {"data title font at 8", 8, [](Json::Value& b) { Root(b)["brandKit"]["data"]["titleFont"] = Json::nullValue; },
         ErrorCode::UnexpectedObjectField, "{ref_0:JDocument}.brandKit.data"},
        {"font style at 8", 8, [](Json::Value& b) { Root(b)["brandKit"]["data"]["font"]["fontStyle"] = "bold"; },
         ErrorCode::UnexpectedObjectField, "{ref_0:JDocument}.brandKit.data.font"},
        {"three fonts at 9", 9, none, ErrorCode::NoError, "",
         [](const JDocument& d) {
             const StoredBrandKit& kit = *d.brandKit;
             EXPECT_EQ(kit.data.titleFont->fontStyle, FontStyle::Bold);
             EXPECT_FALSE(kit.data.font.has_value());
             EXPECT_TRUE(kit.titleFont);
             EXPECT_FALSE(kit.font);
         }},
        {"kit font at 9", 9, [](Json::Value& b) { Root(b)["brandKit"]["font"] = "ref_3"; },
         ErrorCode::UnexpectedObjectField, "{ref_0:JDocument}.brandKit"},
        {"data font at 9", 9, [](Json::Value& b) { Root(b)["brandKit"]["data"]["font"] = Json::nullValue; },
         ErrorCode::UnexpectedObjectField, "{ref_0:JDocument}.brandKit.data"},
        {"no font style at 9", 9, [](Json::Value& b) { Root(b)["brandKit"]["data"]["titleFont"].removeMember("fontStyle"); },
         ErrorCode::MissingObjectField, "{ref_0:JDocument}.brandKit.data.titleFont.fontStyle"},
    };
    for (const VersionCase& c : cases) {
        VersionedDocument source;
        Json::Value body = source.WriteAt(c.version);
        c.change(body);
        JDocumentHolder doc;
        const Outcome outcome = ReadBody(doc, body);
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << outcome;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
        if (c.check && outcome.code == ErrorCode::NoError) {
            EXPECT_EQ(doc.version, c.version) << c.what;
            SCOPED_TRACE(c.what);
            c.check(*doc.GetRoot());
        }
    }
}

TEST(JDocumentVersions, WritingAnOlderVersionLeavesLaterKeysOut) {
    struct Key {
        const char* what;
        std::function<bool(Json::Value&)> present;
        bool at6;
        bool at9;
    };
    const Key keys[] = {
        {"swfSource", [](Json::Value& b) { return Entry(b, 1).isMember("swfSource"); }, false, true},
        {"gifSource", [](Json::Value& b) { return Entry(b, 2).isMember("gifSource"); }, false, true},
        {"tint hue", [](Json::Value& b) { return ObjectTint(b).isMember("hue"); }, true, true},
        {"media corner radius", [](Json::Value& b) { return Props(b)["layoutProps"].isMember("mediaCornerRadius"); }, false, false},
        {"small corner radius", [](Json::Value& b) { return Props(b)["layoutProps"].isMember("smallCornerRadius"); }, true, true},
        {"screen-share margin", [](Json::Value& b) { return Layout(b).isMember("screenShareFocusedOuterMargin"); }, false, true},
        {"kit title font", [](Json::Value& b) { return Root(b)["brandKit"].isMember("titleFont"); }, false, true},
        {"kit font", [](Json::Value& b) { return Root(b)["brandKit"].isMember("font"); }, true, false},
        {"data body font", [](Json::Value& b) { return Root(b)["brandKit"]["data"].isMember("bodyFont"); }, false, true},
        {"data font", [](Json::Value& b) { return Root(b)["brandKit"]["data"].isMember("font"); }, true, false},
    };
    VersionedDocument source;
    Json::Value at6 = source.WriteAt(6);
    Json::Value at9 = source.WriteAt(9);
    EXPECT_EQ(at6["version"].asInt(), 6);
    for (const Key& k : keys) {
        EXPECT_EQ(k.present(at6), k.at6) << k.what << " at 6";
        EXPECT_EQ(k.present(at9), k.at9) << k.what << " at 9";
    }
    EXPECT_EQ(Entry(at6, 1).size(), 3u) << CompactJson(Entry(at6, 1));
    EXPECT_EQ(Entry(at6, 2).size(), 4u);
    EXPECT_EQ(Entry(at9, 2).size(), 5u);
    // The asset referenced by the dropped field is not written either.
    EXPECT_EQ(at6["objects"].size(), 4u);
    EXPECT_EQ(at6["objects"][3]["fields"]["filepath"], at9["objects"][3]["fields"]["filepath"]);
}

struct WriteCase {
    const char* what;
    int32_t version;
    std::function<void(VersionedDocument&)> change;
    ErrorCode code;
    std::string detail;
};

TEST(JDocumentWrite, IncompleteValuesFailWithCodeAndLocation) {
    const std::string root = "{ref_0:JDocument}";
    const WriteCase cases[] = {
        {"template without alternative", 9, [](VersionedDocument& v) { v.doc.GetRoot()->templ = DocumentTemplate(); },
         ErrorCode::EmptyVariant, root + ".template"},
        {"layout without alternative", 9,
         [](VersionedDocument& v) { v.doc.GetRoot()->templ.Get<Template>()->props.layoutProps.layout = TemplateLayout(); },
         ErrorCode::EmptyVariant, root + ".template.props.layoutProps.layout"},
        {"layer animation without alternative", 9,
         [](VersionedDocument& v) {
             v.doc.GetRoot()->templ.Get<Template>()->space.layers[0].props.animation = SpaceLayerAnimation();
         },
         ErrorCode::EmptyVariant, root + ".template.space.layers[0].props.animation"},
        {"pop without scale centres at 2", 2,
         [](VersionedDocument& v) {
             v.doc.GetRoot()->templ.Get<Template>()->props.animationProps.pathAnimation = PopObjectAnimation{};
         },
         ErrorCode::EmptyVariant, root + ".template.props.animationProps.pathAnimation.scaleCenters"},
        {"asset without source", 9, [](VersionedDocument& v) { v.gif->assetSource = AssetSource(); },
         ErrorCode::EmptyVariant, "{ref_2:GIFAsset}.assetSource"},
        {"visual without asset", 9,
         [](VersionedDocument& v) { v.doc.GetRoot()->content.slides[1].visual->Get<GIFVisual>()->asset.Reset(); },
         ErrorCode::NullReference, root + ".content.slides[1].visual.asset"},
        {"orientation without name", 9,
         [](VersionedDocument& v) {
             ImageAsset* image = v.doc.Create<ImageAsset>();
             image->assetSource = UserAssetSource{};
             image->orientation = static_cast<ImageOrientation>(9);
             v.doc.GetRoot()->content.slides[0].visual =
                 SlideVisual(ImageVisual(image));
         },
         ErrorCode::InvalidEnumValue, "{ref_1:ImageAsset}.orientation"},
        {"template asset of the wrong type", 9,
         [](VersionedDocument& v) {
             TemplateAsset asset{"x", {}};
             asset.asset.Set(v.swf);  // a caller that bypasses the reference's type check
             v.doc.GetRoot()->templateAssets.push_back(asset);
         },
         ErrorCode::InvalidReferenceType, root + ".templateAssets[0].asset"},
    };
    for (const WriteCase& c : cases) {
        VersionedDocument source;
        c.change(source);
        source.doc.version = c.version;
        Json::Value body = "untouched";
        const Outcome outcome = WriteBody(source.doc, body);
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << outcome;
        EXPECT_EQ(outcome.detail, c.detail) << c.what;
        EXPECT_EQ(body, Json::Value("untouched")) << c.what;
    }

    // Before version 2 a pop animation has no scale centres to write.
    VersionedDocument old;
    old.doc.GetRoot()->templ.Get<Template>()->props.animationProps.pathAnimation = PopObjectAnimation{};
    old.WriteAt(1);
}

TEST(JDocumentSchema, RegistersTheNamesThatTheVersionReaches) {
    struct Name {
        const char* name;
        int32_t firstVersion;  // registered from this version on
    };
    const Name names[] = {
        {"JDocument", 1}, {"ImageAsset", 1}, {"SWFAsset", 1}, {"VideoAsset", 1}, {"GIFAsset", 1}, {"FontAsset", 1},
        {"Image", 1}, {"PPTSlide", 1}, {"LegacyTemplate", 1}, {"Template", 1}, {"UserAssetSource", 1},
        {"LibraryAssetSource", 1}, {"ImageOrientation", 1}, {"FontStyle", 1}, {"RGBColor", 1}, {"RGBAColor", 1},
        {"PaletteColorType", 1}, {"LogoPlacement", 1}, {"GlideSpaceLayerAnimation", 1}, {"LowerThirdLayout", 1},
        {"FadeObjectAnimation", 1}, {"AutomaticPopScaleCenters", 2}, {"CustomPopScaleCenters", 2},
        {"SWFAssetSource", 7}, {"GIFAssetSource", 7},
    };
    for (int32_t version : {1, 2, 6, 7, 9}) {
        serial::Schema schema(version);
        ASSERT_TRUE(serial::BuildSchema<JDocument>(schema)) << version;
        for (const Name& n : names)
            EXPECT_EQ(schema.FindType(n.name) != nullptr, version >= n.firstVersion) << n.name << " at " << version;
        EXPECT_NE(schema.FindFactory("ImageAsset"), nullptr);
        EXPECT_EQ(schema.FindFactory("Template"), nullptr);
        EXPECT_EQ(schema.FindFactory("RGBColor"), nullptr);
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal::storage
