// Step-wise upgrades of current documents (in memory) and of legacy documents.

#include "engine/storage/files/StorageUpgrade.h"

#include "engine/storage/files/tests/FilesTestSupport.h"
#include "engine/storage/legacy/LegacyDocument.h"
#include "engine/storage/legacy/tests/DocumentBuilder.h"

namespace lorimo::nimbo::internal::testing {
namespace {

using namespace storage;
namespace legacy = lorimo::legacy::storage;
namespace legacy_test = lorimo::legacy::test;

TEST(StorageUpgrade, JDocumentStepsMoveTemplateAndBrandKitValues) {
    JDocumentHolder document;
    JDocument* root = document.CreateRoot();
    root->templ = PopSidewaysTemplate();
    document.version = 1;
    ASSERT_TRUE(UpgradeTo<JDocument>(document, 9));
    EXPECT_EQ(document.version, 9);
    const Template& t = *root->templ.Get<Template>();
    EXPECT_NE(t.props.animationProps.pathAnimation.Get<PopObjectAnimation>()->scaleCenters.Get<AutomaticPopScaleCenters>(),
              nullptr);  // the custom centres are gone
    EXPECT_EQ(t.props.layoutProps.layout.Get<SidewaysLayout>()->contentAreaTextWidth, 640);
    EXPECT_EQ(t.props.layoutProps.smallCornerRadius, 12);
    EXPECT_FALSE(root->brandKit);  // no brand kit: nothing to move

    // A brand kit without a font at version 8: the body font data is emptied, the reference kept.
    FontAsset* kept = document.Create<FontAsset>();
    StoredBrandKit kit;
    kit.data.bodyFont = BrandKitFont{"https://x/stale", FontStyle::Bold};
    kit.bodyFont.Set(kept);
    root->brandKit = kit;
    document.version = 8;
    ASSERT_TRUE(UpgradeTo<JDocument>(document, 9));
    EXPECT_FALSE(root->brandKit->data.bodyFont);
    EXPECT_EQ(root->brandKit->bodyFont.GetTarget(), kept);
}

TEST(StorageUpgrade, ACatalogueTemplateIsLeftAlone) {
    JDocumentHolder document;
    document.CreateRoot()->templ = LegacyTemplate{"intro"};
    document.version = 1;
    ASSERT_TRUE(UpgradeTo<JDocument>(document, 9));
    EXPECT_EQ(document.GetRoot()->templ, DocumentTemplate(LegacyTemplate{"intro"}));
}

TEST(StorageUpgrade, TemplateDocumentsUpgradeTheirOwnTemplateOrProps) {
    JTemplateDocumentHolder templ;
    LowerThirdLayout lowerThird;
    lowerThird.outerMargin = {5, 6};
    lowerThird.textMaxSize = 7;
    templ.CreateRoot()->templ.props.layoutProps.layout = lowerThird;
    templ.version = 2;
    ASSERT_TRUE(UpgradeTo<JTemplateDocument>(templ, 9));
    const auto* upgraded = templ.GetRoot()->templ.props.layoutProps.layout.Get<LowerThirdLayout>();
    EXPECT_EQ(upgraded->focusedOuterMargin, (Vec2{5, 6}));
    EXPECT_EQ(upgraded->focusedTextMaxSize, 7);

    JTemplateDumpDocumentHolder dump;
    dump.CreateRoot()->templateProps = PopSidewaysTemplate().props;
    dump.version = 5;
    ASSERT_TRUE(UpgradeTo<JTemplateDumpDocument>(dump, 9));
    EXPECT_EQ(dump.GetRoot()->templateProps.layoutProps.mediumCornerRadius, 12);
    // Steps 2 and 3 were not run from version 5.
    EXPECT_NE(dump.GetRoot()->templateProps.animationProps.pathAnimation.Get<PopObjectAnimation>()
                  ->scaleCenters.Get<CustomPopScaleCenters>(),
              nullptr);
}

TEST(StorageUpgrade, VersionsOutsideTheRangeAreRefusedSilently) {
    struct Case {
        int32_t version;
        int32_t target;
        bool ok;
    };
    const Case cases[] = {{9, 9, true}, {0, 9, false}, {10, 10, true}, {10, 11, false}, {5, 4, false}, {-3, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " -> " << c.target);
        LogCapture log;
        JDocumentHolder document;
        document.CreateRoot()->templ = LegacyTemplate{};
        document.version = c.version;
        EXPECT_EQ(UpgradeTo<JDocument>(document, c.target), c.ok);
        EXPECT_TRUE(log.empty());
    }
    NameTagThemeDocumentHolder theme;
    theme.CreateRoot();
    theme.version = 8;
    LogCapture log;
    EXPECT_FALSE(IsSupportedDocumentVersion(theme));
    EXPECT_FALSE(UpgradeTo<NameTagThemeDocument>(theme, 9));
    EXPECT_TRUE(log.empty());
    theme.version = 9;
    EXPECT_TRUE(UpgradeToCurrentVersion(theme));
}

// A legacy document generated for the version, read into a holder.
void ReadLegacy(serial::Document& document, const Json::Value& json) {
    ASSERT_EQ(legacy::ParseLegacyDocument(document, json), serial::ErrorCode::NoError);
}

template <class T>
T* Find(const serial::Document& document) {
    for (const auto& object : document.objects)
        if (object->GetType() == serial::TagOf<T>())
            return static_cast<T*>(object.get());
    return nullptr;
}

TEST(LegacyUpgrade, FromFiveTheStepsFillEveryNewField) {
    serial::Document document(legacy::kLegacyDocType);
    ReadLegacy(document, legacy_test::BuildDocument(5));
    ASSERT_TRUE(UpgradeLegacyToCurrentVersion(document));
    EXPECT_EQ(document.version, 15);
    const auto* text = Find<legacy::TextObject>(document);
    EXPECT_EQ(text->textAttributes.hPaddingLeft, 9);
    EXPECT_EQ(text->textAttributes.hPaddingRight, 9);
    EXPECT_EQ(text->textAttributes.vPaddingTop, 10);
    EXPECT_EQ(text->textAttributes.vPaddingBottom, 10);
    EXPECT_EQ(text->textColor2, legacy::RGBAColor(0x33, 0x33, 0x33, 0x33));
    ASSERT_TRUE(text->backgroundColor2);  // through the shared colour object
    EXPECT_EQ(*text->backgroundColor2, legacy::RGBAColor(0x11, 0x22, 0x33, 0x44));
    const auto* info = Find<legacy::GenerationInfo>(document);
    EXPECT_EQ(info->templateName, "intro");
    for (const legacy::GenerationInput& input : info->inputs)
        EXPECT_EQ(input.title.GetTarget(), text);
}

TEST(LegacyUpgrade, ColoursBecomePlainAndTheLogoJoinsTheBrandKit) {
    serial::Document document(legacy::kLegacyDocType);
    ReadLegacy(document, legacy_test::BuildDocument(9));
    ASSERT_TRUE(StorageModelUpgrade(document, 10));
    EXPECT_EQ(Find<legacy::ImageObject>(document)->blend2, legacy::RGBAColor(0x0a, 0x0b, 0x0c, 0x0d));
    EXPECT_EQ(Find<legacy::SWFObject>(document)->blend2, legacy::RGBAColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(Find<legacy::SlideObject>(document)->blend2, legacy::RGBAColor(0, 0, 0, 0));  // no blend
    EXPECT_EQ(Find<legacy::AnimImageObject>(document)->blend2, legacy::RGBAColor(0, 0, 0, 0));

    serial::Document ten(legacy::kLegacyDocType);
    ReadLegacy(ten, legacy_test::BuildDocument(10));
    ASSERT_TRUE(UpgradeLegacyToCurrentVersion(ten));
    const auto* info = Find<legacy::GenerationInfo>(ten);
    ASSERT_TRUE(info->brandKit);
    EXPECT_EQ(info->brandKit->logo.GetTarget(), Find<legacy::ImageAsset>(ten));
}

TEST(LegacyUpgrade, KeyedObjectsThatDoNotFitStopAtVersionEight) {
    struct Case {
        const char* name;
        const char* entries;
        const char* message;
    };
    const Case cases[] = {
        {"two mains", R"([{"key": "main", "value": "id-ImageObject"}, {"key": "main", "value": "id-SlideObject"}])",
         "UpgradeTo9: multiple 'main' keys found"},
        {"two titles", R"([{"key": "title", "value": "id-TextObject"}, {"key": "title", "value": "id-TextObject"}])",
         "UpgradeTo9: multiple 'title' keys found"},
        {"image title", R"([{"key": "title", "value": "id-ImageObject"}])", "UpgradeTo9: 'title' key has invalid type"},
        {"group main", R"([{"key": "main", "value": "id-GroupObject"}])", "UpgradeTo9: 'main' key has invalid type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value json = legacy_test::BuildDocument(6);
        legacy_test::FieldsOf(json, "GenerationInfo")["inputs"][1]["objects"] = ParseJson(c.entries);
        serial::Document document(legacy::kLegacyDocType);
        ReadLegacy(document, json);
        LogCapture log;
        EXPECT_FALSE(UpgradeLegacyToCurrentVersion(document));
        EXPECT_EQ(document.version, 8);
        EXPECT_EQ(log.All(), std::vector<std::string>{std::string("ERROR ") + c.message});
    }
    // Version 4 is below what upgrades, and nothing goes down.
    serial::Document document(legacy::kLegacyDocType);
    ReadLegacy(document, legacy_test::BuildDocument(4));
    EXPECT_FALSE(IsSupportedLegacyVersion(document));
    EXPECT_FALSE(UpgradeLegacyToCurrentVersion(document));
    document.version = 12;
    EXPECT_FALSE(StorageModelUpgrade(document, 11));
    EXPECT_FALSE(StorageModelUpgrade(document, 16));
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
