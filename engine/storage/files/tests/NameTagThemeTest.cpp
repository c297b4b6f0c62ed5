// The name-tag theme text: an envelope around a "NameTagThemeDocument" of version 9.

#include "engine/storage/files/NameTagTheme.h"

#include "engine/storage/files/DocumentFiles.h"
#include "engine/storage/files/tests/FilesTestSupport.h"

namespace lorimo::nimbo::internal::testing {
namespace {

using namespace storage;

PopObjectAnimation TextPop(float inScale) {
    PopObjectAnimation pop;
    pop.duration = 1.2f;
    pop.inScale = inScale;
    pop.outScale = 1;
    pop.inDelayRatio = 0.2f;
    pop.scaleCenters = CustomPopScaleCenters{{0.35f, 0.8f}, {0.1f, 0.8f}};
    return pop;
}

// The theme a new name-tag editor starts with; the shadow alpha 0.588 is stored as a byte.
NameTagThemeProps StartingTheme() {
    const RGBAColor shadowColour(0, 0, 0, static_cast<int>(0.588f * 255));
    NameTagThemeProps p;
    p.backgroundArea = {0, 720, 1920, 360};
    p.backgroundOpacity = 0.95f;
    p.textArea = {80, 780, 976, 240};
    p.titleAspectRatio = 6;
    p.subtitleAspectRatio = 7;
    p.maxSingleLineTitleTextSize = 100;
    p.maxMultiLineTitleTextSize = 65;
    p.maxSubtitleTextSize = 60;
    p.minSubtitleBoxHeight = 60;
    p.lineGapTitle = -0.1f;
    p.lineGapSubtitle = -0.1f;
    p.titleShadow = Shadow{{0, 1.0f / 96}, 1.0f / 48, 1, shadowColour};
    p.subtitleShadow = Shadow{{0, 1.0f / 192}, 1.0f / 96, 1, shadowColour};
    p.titleAnimation = TextPop(1.5f);
    p.subtitleAnimation = TextPop(1.3f);
    GlideObjectAnimation glide;
    glide.duration = 1.3f;
    glide.distance = 1.0f / 27;
    glide.inAlphaFadeStartRatio = 0.2f;
    glide.inAlphaFadeEndRatio = 0.9f;
    glide.outAlphaFadeStartRatio = 0;
    glide.outAlphaFadeEndRatio = 1;
    p.backgroundAnimation = glide;
    return p;
}

std::string StartingThemeText() {
    NameTagThemeWithAssets theme;
    theme.document.CreateRoot()->props = StartingTheme();
    theme.document.version = 9;
    std::string text;
    EXPECT_EQ(WriteDocumentToString(theme, text), 0);
    return text;
}

TEST(NameTagTheme, TheStartingThemeRoundTrips) {
    const std::string text = StartingThemeText();
    const Json::Value envelope = ParseJson(text);
    EXPECT_EQ(envelope["version"], 2);
    const Json::Value& fields = envelope["body"]["objects"][0]["fields"];
    EXPECT_EQ(envelope["body"]["version"], 9);
    EXPECT_TRUE(fields["backgroundImage"].isNull());
    EXPECT_EQ(fields["props"]["titleShadow"]["color"], "#00000095");  // alpha byte 149
    EXPECT_EQ(fields["props"]["textColor"], "#000000");

    NameTagThemeWithAssets read;
    ASSERT_EQ(ParseNameTagThemeDocument(text, read), 0);
    EXPECT_EQ(read.document.version, 9);
    const NameTagThemeDocument& root = *read.document.GetRoot();
    EXPECT_FALSE(root.backgroundImage);
    EXPECT_EQ(root.props, StartingTheme());
    EXPECT_FLOAT_EQ(root.props.titleShadow->color.a / 255.0f, 149.0f / 255.0f);
    std::string again;
    ASSERT_EQ(WriteDocumentToString(read, again), 0);
    EXPECT_EQ(again, text);
}

TEST(NameTagTheme, ABackgroundImageAndLegacyAssetsRead) {
    NameTagThemeWithAssets theme;
    NameTagThemeDocument* root = theme.document.CreateRoot();
    root->props = StartingTheme();
    ImageAsset* image = theme.document.Create<ImageAsset>();
    image->assetSource = UserAssetSource{};
    image->filepath = "nametag/bg.png";
    root->backgroundImage.Set(image);
    theme.document.version = 9;
    DocumentJsons jsons;
    ASSERT_EQ(SerializeBody(theme, jsons), 0);

    // Envelope version 1 with the array form of the mapping.
    const std::string text =
        EnvelopeText(1, jsons.body, ParseJson(R"([{"path": "nametag/bg.png", "url": "https://x/bg.png"}])"));
    NameTagThemeWithAssets read;
    ASSERT_EQ(ParseNameTagThemeDocument(text, read), 0);
    const ImageAsset* background = read.document.GetRoot()->backgroundImage.GetTarget();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->filepath, "nametag/bg.png");
    EXPECT_EQ(read.assetMapping.GetURL("nametag/bg.png"), "https://x/bg.png");
    std::string written;
    ASSERT_EQ(WriteDocumentToString(read, written), 0);
    EXPECT_EQ(ParseJson(written)["version"], 2);
    EXPECT_EQ(ParseJson(written)["body"], jsons.body);
}

TEST(NameTagTheme, BadThemesFailWithTheirCodeAndLocation) {
    using Edit = void (*)(Json::Value& envelope);
    struct Case {
        const char* name;
        Edit edit;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"JDocument body", [](Json::Value& e) { e["body"]["doctype"] = "JDocument"; }, 14,
         "serial::Document(NameTagThemeDocument): UnexpectedDocType: JDocument: expected NameTagThemeDocument"},
        {"version 10", [](Json::Value& e) { e["body"]["version"] = 10; }, 14,
         "serial::Document(NameTagThemeDocument): UnexpectedDocVersion: 10"},
        {"version 8 with fields", [](Json::Value& e) { e["body"]["version"] = 8; }, 14,
         "UnexpectedObjectField: {ref_0:NameTagThemeDocument}"},
        {"version 8 empty", [](Json::Value& e) {
             e["body"]["version"] = 8;
             e["body"]["objects"][0]["fields"] = Json::Value(Json::objectValue);
         }, 15, "ParseNameTagThemeDocument: unsupported document body version: 8"},
        {"number image", [](Json::Value& e) { e["body"]["objects"][0]["fields"]["backgroundImage"] = 3; }, 14,
         "InvalidObjectField: {ref_0:NameTagThemeDocument}.backgroundImage: expected ref string"},
        {"self image", [](Json::Value& e) { e["body"]["objects"][0]["fields"]["backgroundImage"] = "ref_0"; }, 14,
         "InvalidReferenceType: referencing ref_0"},
        {"unknown entry", [](Json::Value& e) {
             e["body"]["objects"].append(ParseJson(R"({"id": "ref_1", "type": "VideoAsset", "fields": {}})"));
         }, 14, "UnregisteredType"},
        {"shadow without spread", [](Json::Value& e) {
             e["body"]["objects"][0]["fields"]["props"]["titleShadow"].removeMember("spread");
         }, 14, "MissingObjectField: {ref_0:NameTagThemeDocument}.props.titleShadow.spread"},
        {"nineteenth member", [](Json::Value& e) { e["body"]["objects"][0]["fields"]["props"]["extra"] = 0; }, 14,
         "UnexpectedObjectField: {ref_0:NameTagThemeDocument}.props"},
        {"envelope 3", [](Json::Value& e) { e["version"] = 3; }, 15, "unsupported document version: 3"},
        {"array assets", [](Json::Value& e) { e["assets"] = Json::Value(Json::arrayValue); }, 14,
         "invalid top-level document structure"},
        {"bad section", [](Json::Value& e) { e["assets"]["version"] = 2; }, 14,
         "NimboDocument::ParseAssets: failed to parse asset-mapping"},
        {"image outside", [](Json::Value& e) {
             e["body"]["objects"][0]["fields"]["backgroundImage"] = "ref_1";
             e["body"]["objects"].append(ParseJson(R"({"id": "ref_1", "type": "ImageAsset", "fields": {
                 "assetSource": {"type": "UserAssetSource", "value": {}}, "filepath": "../../bg.png",
                 "width": 1, "height": 1, "orientation": "none", "isIcon": false}})"));
         }, 14, "asset file path outside the bundle: `../../bg.png`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value envelope = ParseJson(StartingThemeText());
        c.edit(envelope);
        LogCapture log;
        NameTagThemeWithAssets out;
        EXPECT_EQ(ParseNameTagThemeDocument(CompactJson(envelope), out), c.code);
        EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.All());
        if (c.code == 14 && std::string(c.message).rfind("serial::", 0) == 0) {
            EXPECT_TRUE(log.Contains("NameTagThemeDocument::ParseBody: error deserializing model: "));
        }
    }
    // A null title shadow reads as none.
    Json::Value envelope = ParseJson(StartingThemeText());
    envelope["body"]["objects"][0]["fields"]["props"]["titleShadow"] = Json::Value();
    NameTagThemeWithAssets out;
    ASSERT_EQ(ParseNameTagThemeDocument(CompactJson(envelope), out), 0);
    EXPECT_FALSE(out.document.GetRoot()->props.titleShadow);
}

TEST(NameTagTheme, AnAnimationWithoutAlternativeCannotBeWritten) {
    NameTagThemeWithAssets theme;
    theme.document.CreateRoot()->props = StartingTheme();
    theme.document.GetRoot()->props.titleAnimation = ObjectAnimation{};
    theme.document.version = 9;
    std::string text = "unchanged";
    LogCapture log;
    EXPECT_EQ(WriteDocumentToString(theme, text), 9);
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(log.Contains("SerializeBody: Could not serialize name tag theme storage model (error @ EmptyVariant)"));
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
