#include "engine/editor/model/RuntimeModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/model/tests/ModelStubs.h"

namespace lorimo::nimbo::internal {
namespace {

// Writes every notification as one line.
class RecordingObserver final : public JModelObserver {
public:
    std::vector<std::string> lines;
    std::function<void(JSlideModel*)> onVisual;

    void OnSlideInserted(JSlideModel* s) override { lines.push_back("inserted " + std::to_string(s->id)); }
    void OnSlidesReordered(JSlideModel* s) override { lines.push_back("reordered " + std::to_string(s->id)); }
    void OnSlideRemoved(JSlideModel* s) override { lines.push_back("removed " + std::to_string(s->id)); }
    void OnSlideVisualChanged(JSlideModel* s) override {
        lines.push_back("visual " + std::to_string(s->id));
        if (onVisual)
            onVisual(s);
    }
    void OnSlideTextChanged(JSlideModel* s) override { lines.push_back("text " + std::to_string(s->id)); }
    void OnTemplateChanged() override { lines.push_back("template"); }
    void OnBrandKitChanged() override { lines.push_back("brandkit"); }
};

class RuntimeModelTest : public ::testing::Test {
protected:
    JDocument doc;
    RecordingObserver observer;

    undoable::History& History() { return doc.GetHistory(); }
    JContentModel* Content() { return doc.GetRoot()->GetContent(); }

    JSlideModel* AddSlide(TopicId id) {
        JSlideModel* slide = CreateModelObject<JSlideModel>(History(), doc.GetContext(), id);
        Content()->slides.PushBack(slide);
        return slide;
    }
    JImageModel* AddImage(JSlideModel* slide, ImageAsset* asset) {
        auto* image = CreateModelObject<JImageModel>(History(), doc.GetContext());
        slide->visual.Set(image);
        image->slide.Set(slide);
        image->asset.Set(asset);
        return image;
    }
};

TEST_F(RuntimeModelTest, NewDocumentIsEmptyAtRevisionOneWithDefaults) {
    EXPECT_TRUE(doc.GetId().empty());
    EXPECT_EQ(doc.GetRevision(), 1);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FALSE(doc.HasUncommittedChanges());
    ASSERT_NE(Content(), nullptr);
    EXPECT_EQ(Content()->GetSlideCount(), 0);
    JTemplateModel* tm = doc.GetRoot()->GetTemplateModel();
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->name.Get(), "");
    EXPECT_EQ(tm->defaultPalette.Get(), Palette{});
    EXPECT_EQ(tm->props.Get(), TemplateProps{});
    EXPECT_EQ(tm->space.Get().viewModeFadeDuration, 1.0f);
    EXPECT_EQ(doc.GetRoot()->GetTemplate(), nullptr);
    EXPECT_EQ(doc.GetRoot()->GetBrandKit(), nullptr);
    EXPECT_TRUE(doc.GetRoot()->IsLive());
    EXPECT_TRUE(Content()->IsLive());
}

TEST(TemplatePropsTest, DefaultsAreTheNewTemplateValues) {
    const TemplateProps props;
    ASSERT_EQ(props.layoutProps.layout.index(), 1u);
    const auto& side = std::get<SidewaysLayout>(props.layoutProps.layout);
    EXPECT_EQ(side.outerMargin, (Vec2f{48, 48}));
    EXPECT_EQ(side.focusedOuterMargin, (Vec2f{18, 18}));
    EXPECT_EQ(side.contentMargin, 18.0f);
    EXPECT_EQ(side.textMaxHeroLength, 20);
    EXPECT_EQ(side.textMaxSize, 100.0f);
    EXPECT_EQ(side.textHeroSize, 160.0f);
    EXPECT_EQ(side.focusedTextMaxSize, 120.0f);
    EXPECT_EQ(side.focusedTextHeroSize, 200.0f);
    EXPECT_TRUE(side.isRightSided);
    EXPECT_EQ(side.contentAreaImageWidth, 800.0f);
    EXPECT_EQ(props.layoutProps.textAspectWithImage, 3.0f);
    EXPECT_EQ(props.layoutProps.smallCornerRadius, 1.0f / 96.0f);
    EXPECT_EQ(props.layoutProps.mediaAlpha, 0.95f);
    EXPECT_FALSE(props.layoutProps.mediaShadow.enabled);
    EXPECT_EQ(props.layoutProps.mediaShadow.radius, 0.0f);
    EXPECT_EQ(props.layoutProps.mediaShadow.spread, 1.0f);
    EXPECT_EQ(props.layoutProps.mediaShadow.color, Color(0, 0, 0, 1));
    ASSERT_EQ(props.animationProps.pathAnimation.index(), 2u);
    const auto& pop = std::get<PopObjectAnimation>(props.animationProps.pathAnimation);
    EXPECT_EQ(pop.duration, 1.5f);
    EXPECT_EQ(pop.inScale, 0.95f);
    EXPECT_EQ(pop.inDelayRatio, 0.25f);
    EXPECT_EQ(pop.scaleCenters.index(), 0u);
    EXPECT_EQ(props.animationProps.viewModeAnimation, (FadeObjectAnimation{1.0f, 0.0f}));
    EXPECT_EQ(props.animationProps.fastDurationMultiplier, 0.5f);
    EXPECT_EQ(props.animationProps.slideshowTimeout, 1.2f);
    EXPECT_EQ(props.colorProps.textColor, Color(1, 1, 1, 1));
    EXPECT_EQ(props.colorProps.textBgColor, Color(0.4f, 0.3f, 0.6f, 0.75f));
    EXPECT_FALSE(props.colorProps.textTint.has_value());
    // A lower-third layout made afresh keeps the shared values and adds its own.
    const LowerThirdLayout lower;
    EXPECT_EQ(static_cast<const LayoutBase&>(lower), static_cast<const LayoutBase&>(side));
    EXPECT_TRUE(lower.isBottomSided);
    EXPECT_EQ(lower.contentAreaImageHeight, 600.0f);
    EXPECT_EQ(lower.contentAreaTextHeight, 300.0f);
}

TEST(PaletteTest, EqualOnlyWhenAllTwelveFloatsAre) {
    Palette a;
    Palette b;
    EXPECT_EQ(a, b);
    b.text.b = 0.5f;
    EXPECT_NE(a, b);
    b = a;
    b.primary.r = -0.0f;  // equal as floats
    EXPECT_EQ(a, b);
}

TEST_F(RuntimeModelTest, SlideLookupsByIndexAndId) {
    AddSlide(5);
    JSlideModel* second = AddSlide(7);
    AddSlide(7);
    doc.Commit(nullptr);
    EXPECT_EQ(Content()->GetSlideAt(-1), nullptr);
    EXPECT_EQ(Content()->GetSlideAt(3), nullptr);
    EXPECT_EQ(Content()->GetSlideAt(1), second);
    EXPECT_EQ(Content()->FindSlideById(7), second);  // the first match in list order
    EXPECT_EQ(Content()->FindSlideById(6), nullptr);
}

TEST_F(RuntimeModelTest, CommitUndoRedoAndTheUndoLimit) {
    doc.GetContext()->observer = &observer;
    JSlideModel* slide = AddSlide(1);
    EXPECT_FALSE(doc.CanUndo());  // uncommitted
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.Commit(nullptr), nullptr);  // committed without description
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_EQ(doc.Commit(nullptr), nullptr);  // nothing to commit
    const int64_t afterInsert = doc.GetRevision();
    EXPECT_GT(afterInsert, 1);

    for (int i = 0; i < 51; ++i) {
        slide->presenterNotes.Set("n" + std::to_string(i));
        doc.Commit(nullptr);
    }
    int undone = 0;
    while (doc.CanUndo()) {
        doc.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    // The oldest notes change and the insertion are gone from the history.
    EXPECT_EQ(slide->GetPresenterNotes(), "n0");
    EXPECT_EQ(Content()->GetSlideCount(), 1);

    // A commit after an undo clears the redo entries.
    EXPECT_TRUE(doc.CanRedo());
    slide->presenterNotes.Set("other");
    doc.Commit(nullptr);
    EXPECT_FALSE(doc.CanRedo());
}

TEST_F(RuntimeModelTest, RevisionNumbersAreNeverReusedAndUndoRestoresThem) {
    JSlideModel* slide = AddSlide(1);
    doc.Commit(nullptr);
    const int64_t r1 = doc.GetRevision();
    slide->presenterNotes.Set("a");
    doc.Commit(nullptr);
    const int64_t r2 = doc.GetRevision();
    doc.Undo();
    EXPECT_EQ(doc.GetRevision(), r1);
    slide->presenterNotes.Set("b");
    doc.Commit(nullptr);
    EXPECT_NE(doc.GetRevision(), r2);
    EXPECT_NE(doc.GetRevision(), r1);
}

TEST_F(RuntimeModelTest, NotificationsByProperty) {
    ImageAsset a;
    ImageAsset b;
    JSlideModel* slide = AddSlide(3);
    JImageModel* image = AddImage(slide, &a);
    auto* loose = CreateModelObject<JImageModel>(History(), doc.GetContext());
    doc.Commit(nullptr);
    doc.GetContext()->observer = &observer;

    struct Case {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> expected;
    };
    TemplateObject chosen;
    BrandKitObject kit;
    JTemplateModel* tm = doc.GetRoot()->GetTemplateModel();
    const std::vector<Case> cases = {
        {"notes", [&] { slide->presenterNotes.Set("x"); }, {}},
        {"asset", [&] { image->asset.Set(&b); }, {"visual 3"}},
        {"asset of a visual on no slide", [&] { loose->asset.Set(&b); }, {}},
        {"template pointer", [&] { doc.GetRoot()->templ.Set(static_cast<JTemplate*>(&chosen)); }, {}},
        {"brand kit", [&] { doc.GetRoot()->brandKit.Set(&kit); }, {"brandkit"}},
        {"template name", [&] { tm->name.Set("t"); }, {"template"}},
        {"thumbnails", [&] { tm->thumbnails.branded.Set({"a", "b", "c"}); }, {"template"}},
        {"props", [&] { tm->props.Set(TemplateProps{}); }, {"template"}},
    };
    for (const Case& c : cases) {
        observer.lines.clear();
        c.edit();
        EXPECT_EQ(observer.lines, c.expected) << c.what;
        doc.Commit(nullptr);
        // Undo reports the same again.
        observer.lines.clear();
        doc.Undo();
        EXPECT_EQ(observer.lines, c.expected) << c.what << " undone";
        doc.Redo();
    }
}

TEST_F(RuntimeModelTest, ReplacingAVisualRemovesTheOldOneAndUndoBringsItBack) {
    ImageAsset a;
    SWFAsset s;
    JSlideModel* slide = AddSlide(1);
    JImageModel* image = AddImage(slide, &a);
    doc.Commit(nullptr);

    auto* swf = CreateModelObject<JSWFModel>(History(), doc.GetContext());
    slide->visual.Set(nullptr);
    image->Remove();
    slide->visual.Set(swf);
    swf->slide.Set(slide);
    swf->asset.Set(&s);
    doc.Commit(nullptr);
    EXPECT_EQ(image->GetObjectStatus(), undoable::ObjectStatus::Discarded);
    EXPECT_EQ(image->slide.Get(), nullptr);

    doc.Undo();
    EXPECT_EQ(slide->GetVisual(), image);
    EXPECT_TRUE(image->IsLive());
    EXPECT_EQ(image->slide.Get(), slide);
    EXPECT_EQ(image->asset.Get(), &a);
    EXPECT_EQ(swf->GetObjectStatus(), undoable::ObjectStatus::Discarded);

    doc.Redo();
    EXPECT_EQ(slide->GetVisual(), swf);
    EXPECT_TRUE(swf->IsLive());
    EXPECT_EQ(swf->asset.Get(), &s);
}

TEST_F(RuntimeModelTest, CreationUndoneAndRedoneIsTheSameObject) {
    JSlideModel* slide = AddSlide(1);
    auto* text = CreateModelObject<JTextModel>(History(), doc.GetContext());
    slide->text.Set(text);
    text->slide.Set(slide);
    text->text.Set("");
    text->text.Set("hello");
    doc.Commit(nullptr);
    doc.Undo();
    EXPECT_EQ(text->GetObjectStatus(), undoable::ObjectStatus::Discarded);
    EXPECT_EQ(Content()->GetSlideCount(), 0);
    doc.Redo();
    EXPECT_TRUE(text->IsLive());
    EXPECT_EQ(Content()->GetSlideAt(0), slide);
    EXPECT_EQ(slide->GetText(), text);
    EXPECT_EQ(text->text.Get(), "hello");
    EXPECT_EQ(doc.CollectSlideTexts(), std::vector<std::string>{"hello"});

    // Two sets in one commit: one undo returns to the value before the first.
    text->text.Set("one");
    text->text.Set("two");
    doc.Commit(nullptr);
    doc.Undo();
    EXPECT_EQ(text->text.Get(), "hello");
}

TEST_F(RuntimeModelTest, AnEditFromInsideTheNotificationAboutThatObjectIsDropped) {
    ImageAsset a;
    ImageAsset b;
    JSlideModel* slide = AddSlide(1);
    JImageModel* image = AddImage(slide, nullptr);
    doc.Commit(nullptr);
    doc.GetContext()->observer = &observer;
    observer.onVisual = [&](JSlideModel*) { image->asset.Set(&b); };
    image->asset.Set(&a);
    EXPECT_EQ(image->asset.Get(), &a);
    doc.Commit(nullptr);
    doc.Undo();
    EXPECT_EQ(image->asset.Get(), nullptr);
    doc.Redo();
    EXPECT_EQ(image->asset.Get(), &a);
}

TEST_F(RuntimeModelTest, CollectSlideTextsSkipsSlidesWithoutTitle) {
    JSlideModel* first = AddSlide(1);
    AddSlide(2);
    JSlideModel* third = AddSlide(3);
    for (auto [slide, words] : {std::pair{third, "third"}, std::pair{first, ""}}) {
        auto* text = CreateModelObject<JTextModel>(History(), doc.GetContext());
        slide->text.Set(text);
        text->slide.Set(slide);
        text->text.Set(words);
    }
    EXPECT_EQ(doc.CollectSlideTexts(), (std::vector<std::string>{"", "third"}));
}

TEST(JDocumentTest, DestroyingADocumentWithUncommittedChangesTellsNobody) {
    RecordingObserver observer;
    {
        JDocument doc;
        doc.GetContext()->observer = &observer;
        auto* slide = CreateModelObject<JSlideModel>(doc.GetHistory(), doc.GetContext(), 4);
        doc.GetRoot()->GetContent()->slides.PushBack(slide);
        observer.lines.clear();
    }
    EXPECT_TRUE(observer.lines.empty());
}

}  // namespace
}  // namespace lorimo::nimbo::internal
