#include "engine/editor/scene/ObjectProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/editor/scene/tests/SceneTestObjects.h"
#include "engine/runtime/InputEvent.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

using scenetest::RecordingView;

// An object of a type this build does not know.
class StrayObject final : public JViewedObject {
public:
    explicit StrayObject(JScene* scene) : JViewedObject(scene, 17) {}
};

class ObjectPropertiesTest : public ::testing::Test {
protected:
    ObjectPropertiesTest() : scene(glm::ivec4(0, 0, 1920, 1080)) {}

    // One object of every type, in type order, and one of type 17.
    std::vector<JObject*> EveryType() {
        std::vector<JObject*> objects = {
            scene.Create<JSwf>(nullptr),
            scene.Create<JPPTSlide>(nullptr, nullptr, false, Box2f(0, 0, 1, 1), Box2f(0, 0, 1, 1)),
            scene.Create<JImage>(nullptr),
            scene.Create<JGroup>(),
            scene.Create<JText>("", nullptr),
            scene.Create<JGif>(nullptr),
            scene.Create<JVideo>(nullptr),
            scene.Create<JVideoStream>("#presenter"),
            scene.Create<JSpace>(),
            scene.Create<JSpaceRegion>(),
            scene.Create<JSpaceLayer>(),
            scene.Create<JSpaceLayerInstance>(),
            scene.Create<JSlide>(1),
            scene.Create<JLogo>(),
            scene.Create<JNameTag>(),
            scene.Create<JTimerWidget>(nullptr, nullptr),
            scene.Create<JRootObject>(),
            scene.Create<StrayObject>(),
        };
        for (size_t i = 0; i < objects.size(); ++i) {
            views.push_back(std::make_unique<RecordingView>());
            if (auto* viewed = dynamic_cast<JViewedObject*>(objects[i]))
                viewed->SetView(views.back().get());
        }
        return objects;
    }

    JScene scene;
    std::vector<std::unique_ptr<RecordingView>> views;
};

// For every dispatcher and every type: whether the view heard of the change, and what was logged.
TEST_F(ObjectPropertiesTest, DispatchByType) {
    const std::vector<JObject*> objects = EveryType();
    ObjectShadow shadow;
    shadow.enabled = true;
    struct Case {
        const char* name;
        std::function<void(JObject*)> set;
        std::vector<int> acting;    // types whose view hears of it
        std::vector<int> logging;   // types that log
        const char* message;
    };
    const std::vector<Case> cases = {
        {"corner radius", [](JObject* o) { SetObjectCornerRadius(o, 0.25f); }, {0, 1, 2, 5, 6, 7}, {17},
         "WARN SetObjectCornerRadius: unexpected object type "},
        {"shadow", [&](JObject* o) { SetObjectShadow(o, shadow); }, {0, 1, 2, 4, 6, 7}, {17},
         "WARN SetObjectShadow: unexpected object type "},
        {"background shadow", [&](JObject* o) { SetObjectBackgroundShadow(o, shadow); }, {4}, {17},
         "WARN SetObjectBackgroundShadow: unexpected object type "},
        {"crop box", [](JObject* o) { SetObjectCropBox(o, Box2f(0, 0, 5, 5)); }, {2, 7}, {3, 17},
         "WARN SetObjectCropBox: unexpected object type "},
        {"background visibility", [](JObject* o) { SetPPTBackgroundVisibility(o, false); }, {1}, {3, 17},
         "WARN SetPPTBackgroundVisibility: unexpected object type "},
    };
    for (const Case& c : cases) {
        for (int type = 0; type <= 17; ++type) {
            views[type]->heard.clear();
            test::LogCapture log;
            c.set(objects[type]);
            const bool acts = std::count(c.acting.begin(), c.acting.end(), type) > 0;
            const bool logs = std::count(c.logging.begin(), c.logging.end(), type) > 0;
            EXPECT_EQ(views[type]->heard.size(), acts ? 1u : 0u) << c.name << " on type " << type;
            const std::string expected = std::string(c.message) + GetObjectTypeName(type);
            EXPECT_EQ(log.All(), logs ? std::vector<std::string>{expected} : std::vector<std::string>{})
                << c.name << " on type " << type;
        }
    }

    // Getters: the value set where the type carries it, the default elsewhere.
    for (int type = 0; type <= 17; ++type) {
        JObject* o = objects[type];
        test::LogCapture log;
        const bool corner = type == 0 || type == 1 || type == 2 || type == 5 || type == 6 || type == 7;
        EXPECT_EQ(GetObjectCornerRadius(o), corner ? 0.25f : 0.0f) << type;
        const bool shadowed = type == 0 || type == 1 || type == 2 || type == 4 || type == 6 || type == 7;
        EXPECT_EQ(GetObjectShadow(o), shadowed ? shadow : ObjectShadow{}) << type;
        EXPECT_EQ(GetObjectBackgroundShadow(o), type == 4 ? shadow : ObjectShadow{}) << type;
        const bool cropped = type == 2 || type == 7;
        EXPECT_TRUE(SameBox(GetObjectCropBox(o), cropped ? OptionalBox(Box2f(0, 0, 5, 5)) : std::nullopt)) << type;
        EXPECT_EQ(log.size(), type == 17 ? 2u : 0u) << type;
    }
    EXPECT_EQ(static_cast<JPPTSlide*>(objects[1])->GetBackgroundAlpha(), 0.0f);
}

TEST_F(ObjectPropertiesTest, ViewsHearOnlyOfRealChangesExceptTint) {
    JImage* image = scene.Create<JImage>(nullptr);
    JGif* gif = scene.Create<JGif>(nullptr);
    JPPTSlide* slide = scene.Create<JPPTSlide>(nullptr, nullptr, true, Box2f(), Box2f());
    RecordingView imageView, gifView, slideView;
    image->SetView(&imageView);
    gif->SetView(&gifView);
    slide->SetView(&slideView);

    // The shadow just read, written back: nothing.
    SetObjectShadow(image, GetObjectShadow(image));
    ObjectShadow shadow = GetObjectShadow(image);
    shadow.offset.y = 0.01f;
    SetObjectShadow(image, shadow);
    SetObjectShadow(image, shadow);
    shadow.radius = std::numeric_limits<float>::quiet_NaN();  // never equal, even to itself
    SetObjectShadow(image, shadow);
    SetObjectShadow(image, shadow);
    EXPECT_EQ(imageView.heard, (std::vector<std::string>{"shadow", "shadow", "shadow"}));

    imageView.heard.clear();
    SetObjectCropBox(image, std::nullopt);  // none before, none now
    SetObjectCropBox(image, Box2f(0, 0, 2, 2));
    SetObjectCropBox(image, Box2f(0, 0, 2, 2));
    SetObjectCropBox(image, Box2f(0, 0, 2, 3));
    SetObjectCropBox(image, std::nullopt);
    EXPECT_EQ(imageView.heard, (std::vector<std::string>{"crop", "crop", "crop"}));
    EXPECT_FALSE(image->GetCropBox().has_value());

    imageView.heard.clear();
    image->SetTint(Color(0.5f, 0, 0, 1));
    image->SetTint(Color(0.5f, 0, 0, 1));
    gif->SetTint(Color());
    EXPECT_EQ(imageView.heard, (std::vector<std::string>{"tint 0.500000", "tint 0.500000"}));
    EXPECT_EQ(gifView.heard, (std::vector<std::string>{"tint 0.000000"}));

    SetObjectCornerRadius(gif, 0.5f);
    SetObjectCornerRadius(gif, 0.5f);
    SetObjectCornerRadius(gif, 0.25f);
    EXPECT_EQ(gifView.heard, (std::vector<std::string>{"tint 0.000000", "corner 0.500000 from 0.000000",
                                                       "corner 0.250000 from 0.500000"}));
    // A GIF carries no shadow, whatever its view could draw.
    SetObjectShadow(gif, shadow);
    EXPECT_EQ(GetObjectShadow(gif), ObjectShadow{});

    SetPPTBackgroundVisibility(slide, false);
    SetPPTBackgroundVisibility(slide, false);
    SetPPTBackgroundVisibility(slide, true);
    EXPECT_EQ(slideView.heard, (std::vector<std::string>{"background alpha", "background alpha"}));
    EXPECT_EQ(slide->GetBackgroundAlpha(), 1.0f);
}

TEST_F(ObjectPropertiesTest, TextAndStreamSetters) {
    JText* text = scene.Create<JText>("a", nullptr);
    JVideoStream* stream = scene.Create<JVideoStream>("#screenshare");
    RecordingView textView, streamView;
    text->SetView(&textView);
    stream->SetView(&streamView);
    FontAsset* font = reinterpret_cast<FontAsset*>(&textView);  // any address: never looked into

    struct Step {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> heard;
    };
    TextAttributes attrs;
    attrs.lineGap = 0.5f;
    const std::vector<Step> steps = {
        {"same text", [&] { text->SetText("a"); }, {"text"}},
        {"attributes", [&] { text->SetTextAttrs(attrs); }, {"text"}},
        {"same attributes", [&] { text->SetTextAttrs(attrs); }, {}},
        {"font", [&] { text->SetFont(font); }, {"font"}},
        {"same font", [&] { text->SetFont(font); }, {}},
        {"fallback style", [&] { text->SetFallbackFontStyle(2); }, {"text"}},
        {"same fallback style", [&] { text->SetFallbackFontStyle(2); }, {}},
        {"colour", [&] { text->SetTextColor(Color(1, 0, 0, 1)); }, {"text"}},
        {"same colour", [&] { text->SetTextColor(Color(1, 0, 0, 1)); }, {}},
        {"background colour", [&] { text->SetBackgroundColor(Color(0, 0, 0, 1)); }, {"text"}},
        {"same background colour", [&] { text->SetBackgroundColor(Color(0, 0, 0, 1)); }, {}},
        {"no background colour", [&] { text->SetBackgroundColor(std::nullopt); }, {"text"}},
        {"aspect ratio", [&] { text->SetTextAspectRatio(3.0f); }, {"text"}},
        {"the same box", [&] {
             LineLayoutOptions box;
             box.width = 3.0f;
             box.height = 1.0f;
             text->SetTextBox(box);
         }, {}},
        {"background shadow", [&] { text->SetBackgroundShadow(ObjectShadow{true}); }, {"background shadow"}},
        {"title flag and line count", [&] {
             text->SetIsSlideTitle(true);
             text->SetLineCount(2);
         }, {}},
    };
    for (const Step& step : steps) {
        textView.heard.clear();
        step.set();
        EXPECT_EQ(textView.heard, step.heard) << step.what;
    }
    EXPECT_TRUE(text->IsSlideTitle());
    EXPECT_EQ(text->GetLineCount(), 2);

    stream->SetMirrored(true);
    stream->SetMirrored(true);
    stream->SetCornerRadius(0.0f);
    EXPECT_EQ(streamView.heard, std::vector<std::string>{"mirrored"});

    // Input reaches a video's view, and nothing else's.
    JVideo* video = scene.Create<JVideo>(nullptr);
    InputEvent event;
    EXPECT_FALSE(video->HandleInput(event));
    RecordingView videoView;
    video->SetView(&videoView);
    EXPECT_TRUE(video->HandleInput(event));
    EXPECT_EQ(videoView.heard, std::vector<std::string>{"input"});
    text->SetView(&videoView);
    EXPECT_FALSE(text->HandleInput(event));

    // Unbound objects take their values all the same.
    text->SetView(nullptr);
    text->SetText("b");
    EXPECT_EQ(text->GetText(), "b");
}

}  // namespace
}  // namespace lorimo::nimbo::internal
