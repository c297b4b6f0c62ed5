#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

std::vector<std::string>& Warnings() {
    static std::vector<std::string> lines;
    return lines;
}
void CollectWarnings(LogLevel level, const char*, const std::string& message) {
    if (level == LOG_WARN) Warnings().push_back(message);
}

TEST(MediaEntitiesTest, VideoKindsAndBounds) {
    tl::StyleIndex styles;
    struct VideoCase {
        const char* type;
        int32_t kind;
        Box2f bounds;
    };
    for (const VideoCase& c : {VideoCase{"youtube", kVideoYoutube, Box2f(-160, -120, 160, 120)},
                               VideoCase{"YouTube", kVideoOther, Box2f(-160, -120, 160, 120)},
                               VideoCase{"video", kVideoFile, Box2f(-240, -135, 240, 135)},
                               VideoCase{"vimeo", kVideoVimeo, Box2f(-160, -120, 160, 120)}}) {
        tl::ZVideo document;
        document.setVideoType(c.type);
        ZVideoEmbedded video(nullptr, document, document.style(styles));
        EXPECT_EQ(video.GetSourceKind(), c.kind) << c.type;
        EXPECT_EQ(video.GetLocalBounds(), c.bounds) << c.type;
        EXPECT_EQ(video.GetStartTime(), 0);
    }
}

TEST(MediaEntitiesTest, EmbeddedVideoTellsItsObserver) {
    struct Recorder final : IVideoObserver {
        std::string calls;
        void Play() override { calls += 'p'; }
        void Pause() override { calls += 'a'; }
        void Stop() override { calls += 's'; }
    } recorder;
    tl::StyleIndex styles;
    tl::ZVideo document;
    ZVideoEmbedded video(nullptr, document, document.style(styles));
    video.Play();  // no observer: nothing happens
    video.SetObserver(&recorder);
    video.Play();
    video.Pause();
    video.Stop();
    EXPECT_EQ(recorder.calls, "pas");
}

TEST(MediaEntitiesTest, ImageSwfAndMediaAssetFields) {
    tl::StyleIndex styles;
    tl::ZImage image;
    image.setWidth(100);
    image.setHeight(50);
    image.setImageScaleX(2);
    image.setOnlineAssetId("online");
    image.setIsFlipped(true);
    ZImage plain(nullptr, image, image.style(styles));
    EXPECT_EQ(plain.GetLocalBounds(), Box2f(-100, -25, 100, 25));
    EXPECT_TRUE(plain.IsFlipped());
    EXPECT_EQ(plain.onlineAssetId, "online");
    EXPECT_EQ(plain.offlineAssetId, "");
    image.setMask(tl::Rectangle{10, 10, 20, 20});
    ZImage masked(nullptr, image, image.style(styles));
    EXPECT_EQ(masked.GetLocalBounds(), Box2f(-20, -10, 20, 10));
    // Flipped: the mask centre (20, 20) mirrored in the image width.
    EXPECT_EQ(masked.GetImageCenter(), glm::vec2(80, 20));

    tl::ZSwfGraphics swf;
    swf.setWidth(100);
    swf.setHeight(50);
    swf.setImageScaleX(2);
    swf.setMask(tl::Rectangle{10, 10, 20, 20});
    swf.setSwfBoundsLeft(3.0);
    ZSwfGraphics graphic(nullptr, swf, swf.style(styles), ConversionFlags{{false, false, true, false}});
    EXPECT_EQ(graphic.GetLocalBounds(), Box2f(-10, -10, 10, 10));
    EXPECT_FALSE(graphic.swfOrigin) << "only one of the two bounds is set";
    EXPECT_TRUE(graphic.GetSwfFlag2());
    EXPECT_FALSE(graphic.GetSwfFlag3());

    const MediaAsset asset("file", "online", "offline", "url");
    EXPECT_EQ(asset.offlineAssetId, "offline");
    EXPECT_EQ(asset.onlineAssetId, "online");
}

TEST(MediaEntitiesTest, TextLayoutWidthsAndAutofit) {
    SetLogEnabled(true);
    SetLogSink(CollectWarnings);
    tl::StyleIndex styles;
    struct RichCase {
        std::optional<double> width;
        bool autofit;
        std::optional<double> layoutWidth;
        bool autofitSize;
        bool warns;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const RichCase& c : {RichCase{200, true, 300, true, false}, RichCase{-1, true, std::nullopt, false, true},
                              RichCase{std::nullopt, true, std::nullopt, false, true},
                              RichCase{nan, true, std::nullopt, false, true},
                              RichCase{-5, false, std::nullopt, false, false}, RichCase{80, false, 80, false, false}}) {
        Warnings().clear();
        tl::ZRichText document;
        document.setId("rt");
        tl::RichText text;
        text.setWidth(c.width);
        if (c.autofit) {
            tl::Autofit autofit;
            autofit.setHeight(40);
            autofit.setWrap(300);
            text.setAutofit(std::move(autofit));
        }
        document.setText(std::move(text));
        ZRichText rich(nullptr, document, document.style(styles), ConversionFlags{});
        const std::string label = c.width ? std::to_string(*c.width) : "none";
        if (c.layoutWidth) {
            ASSERT_TRUE(rich.GetLayoutWidth()) << label;
            EXPECT_EQ(*rich.GetLayoutWidth(), *c.layoutWidth) << label;
        } else if (!(c.width && std::isnan(*c.width))) {
            EXPECT_FALSE(rich.GetLayoutWidth()) << label;
        }
        EXPECT_EQ(rich.GetAutofitSize().has_value(), c.autofitSize) << label;
        if (c.autofitSize) {
            EXPECT_EQ(*rich.GetAutofitSize(), std::make_pair(200.0, 40.0));
        }
        EXPECT_EQ(!Warnings().empty(), c.warns) << label;
        if (c.warns) {
            EXPECT_EQ(Warnings().front(), "HasTextComponent: invalid width property for autofit text: rt");
        }
        EXPECT_TRUE(rich.GetRichText()) << label;
    }

    for (double width : {0.0, -1.0}) {
        tl::ZText document;
        tl::Text text;
        text.width = width;
        document.setText(text);
        ZText plain(nullptr, document, document.style(styles), ConversionFlags{{false, true, true, false}});
        EXPECT_EQ(plain.GetLayoutWidth().has_value(), width == 0.0);
        EXPECT_TRUE(plain.IsLegacyTextScale());
        EXPECT_TRUE(plain.HasOverhangBug());
        EXPECT_EQ(plain.GetVerticalAlignment(), 0);
    }
    SetLogSink(&StdoutLogSink);
}

TEST(MediaEntitiesTest, VerticalAlignmentAndFont) {
    tl::StyleIndex styles;
    Scene scene;
    scene.AddFontClass("body", FontFaceId("Body", 1, 0));
    for (const auto& [name, expected] : std::vector<std::pair<const char*, int32_t>>{
             {"bottom", 2}, {"middle", 1}, {"top", 0}, {"sideways", 0}}) {
        tl::ZRichText document;
        tl::RichText text;
        text.setValignment(tl::VAlignment(name));
        document.setText(std::move(text));
        ZRichText rich(&scene, document, document.style(styles), ConversionFlags{});
        EXPECT_EQ(rich.GetVerticalAlignment(), expected) << name;
    }
    tl::ZText document;
    tl::Text text;
    tl::TextParagraph paragraph;
    tl::TextSpan span;
    span.text = "visit http://a.bc now";
    paragraph.spans.push_back(span);
    text.paragraphs.push_back(paragraph);
    document.setText(text);
    ZText plain(&scene, document, document.style(styles), ConversionFlags{});
    ASSERT_EQ(plain.GetLinks().size(), 1u);
    EXPECT_EQ(plain.GetLinks()[0].url, "http://a.bc");
    ASSERT_TRUE(plain.GetRichText());
    const RichText& built = *plain.GetRichText();
    EXPECT_TRUE(built.styles[built.charStyles[6]].underline) << "links are forced to show";
    // The built-in style's font class "body" resolves through the scene's table, and the text's
    // base style takes that face.
    EXPECT_EQ(plain.font, FontFaceId("Body", 1, 0));
    EXPECT_EQ(built.styles[built.charStyles[0]].face, FontFaceId("Body", 1, 0));
}

}  // namespace
}  // namespace lorimo::viewer
