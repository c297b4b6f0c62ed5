#include "engine/editor/model/DocumentEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/editor/model/tests/ModelStubs.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal {
namespace {

struct Description : undoable::UserData {
    explicit Description(std::string t) : text(std::move(t)) {}
    std::string text;
};

// Remembers what each callback delivered.
class RecordingCallbacks final : public DocumentEditorCallbacks {
public:
    struct Call {
        std::string kind;
        JModelChangelist changes;
        std::string description;
    };
    std::vector<Call> calls;

    void OnCommit(JModelChangelist&& c, undoable::UserData* d) override { Record("commit", std::move(c), d); }
    void OnUndo(JModelChangelist&& c, undoable::UserData* d) override { Record("undo", std::move(c), d); }
    void OnRedo(JModelChangelist&& c, undoable::UserData* d) override { Record("redo", std::move(c), d); }

private:
    void Record(const char* kind, JModelChangelist&& c, undoable::UserData* d) {
        calls.push_back({kind, std::move(c), d ? static_cast<Description*>(d)->text : "(none)"});
    }
};

// Everything a user could see of a document, as plain values.
struct Snapshot {
    struct Slide {
        TopicId id;
        int kind;  // -1 without visual
        const void* asset;
        JPPTSlideAssetPack pack;
        bool hasTitle;
        std::string title;
        std::string notes;
        bool operator==(const Slide&) const = default;
    };
    std::vector<Slide> slides;
    std::string templateName;
    Palette palette;
    TemplateProps props;
    ThumbnailsSet branded;
    const void* font;
    const void* templ;
    const void* brandKit;
    JSpaceModel space;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const DocumentEditor& editor) {
    Snapshot snap;
    JModel* root = editor.GetDocument()->GetRoot();
    for (JSlideModel* slide : root->GetContent()->slides.Items()) {
        Snapshot::Slide s{slide->id, -1, nullptr, {}, false, "", slide->GetPresenterNotes()};
        if (JVisualModel* visual = slide->GetVisual()) {
            EXPECT_EQ(visual->slide.Get(), slide);
            EXPECT_TRUE(visual->IsLive());
            s.kind = visual->GetVisualKind();
            switch (s.kind) {
            case kVisualSWF: s.asset = static_cast<JSWFModel*>(visual)->asset.Get(); break;
            case kVisualImage: s.asset = static_cast<JImageModel*>(visual)->asset.Get(); break;
            case kVisualGIF: s.asset = static_cast<JGIFModel*>(visual)->asset.Get(); break;
            case kVisualVideo: s.asset = static_cast<JVideoModel*>(visual)->asset.Get(); break;
            case kVisualPPTSlide: s.pack = static_cast<JPPTSlideModel*>(visual)->assetPack.Get(); break;
            }
        }
        if (JTextModel* text = slide->GetText()) {
            EXPECT_EQ(text->slide.Get(), slide);
            s.hasTitle = true;
            s.title = text->text.Get();
        }
        EXPECT_TRUE(slide->IsLive());
        snap.slides.push_back(s);
    }
    JTemplateModel* tm = root->GetTemplateModel();
    snap.templateName = tm->name.Get();
    snap.palette = tm->defaultPalette.Get();
    snap.props = tm->props.Get();
    snap.branded = tm->thumbnails.branded.Get();
    snap.font = tm->font.Get();
    snap.templ = root->GetTemplate();
    snap.brandKit = root->GetBrandKit();
    snap.space = tm->space.Get();
    return snap;
}

std::vector<TopicId> Ids(const Snapshot& s) {
    std::vector<TopicId> ids;
    for (const auto& slide : s.slides)
        ids.push_back(slide.id);
    return ids;
}

class DocumentEditorTest : public ::testing::Test {
protected:
    DocumentEditorTest() : editor(std::make_unique<JDocument>()) {
        editor.SetCallbacks(&callbacks);
        editor.SetCatalog(&catalog);
    }

    JSlideModel* Slide(int i) { return editor.GetSlideAt(i); }

    DocumentEditor editor;
    RecordingCallbacks callbacks;
    StubCatalog catalog;
};

// Random edit scripts committed in groups (or rolled back); every undo and redo must land on the
// snapshot taken at that revision, and every change list must account for the slides that changed.
TEST_F(DocumentEditorTest, RandomEditScriptsUndoAndRedoToTheirSnapshots) {
    ImageAsset images[2];
    SWFAsset swfs[2];
    GIFAsset gifs[2];
    VideoAsset videos[2];
    FontAsset fonts[2];
    BrandKitObject kits[2];
    JTemplate templates[2];
    for (int i = 0; i < 2; ++i) {
        kits[i].loaded = true;
        templates[i].loaded = true;
        templates[i].templateName = "template" + std::to_string(i);
    }

    std::mt19937 random(20261218);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TopicId nextId = 1;
    std::map<int64_t, Snapshot> byRevision;
    byRevision[editor.GetDocument()->GetRevision()] = Take(editor);

    auto editOnce = [&] {
        const int count = editor.GetSlideCount();
        JSlideModel* slide = count ? Slide(pick(count)) : nullptr;
        const SlideEditContext edit = editor.EditSlide(slide);
        switch (slide ? pick(14) : 0) {
        case 0: editor.InsertSlide(pick(count + 1), nextId++); break;
        case 1: editor.MoveSlide(slide, pick(count)); break;
        case 2: editor.RemoveSlide(slide); break;
        case 3: editor.SetSlideImage(edit, &images[pick(2)]); break;
        case 4: editor.SetSlideSWF(edit, &swfs[pick(2)]); break;
        case 5: editor.SetSlideGIF(edit, &gifs[pick(2)]); break;
        case 6: editor.SetSlideVideo(edit, &videos[pick(2)]); break;
        case 7: {
            JPPTSlideAssetPack pack;
            pack.swfWithBackground = &swfs[pick(2)];
            pack.hasBoundingBoxes = pick(2) == 1;
            pack.boxWithBackground.maxX = static_cast<float>(pick(3));
            editor.SetSlidePPTSlide(edit, pack);
            break;
        }
        case 8: editor.ClearSlideVisual(edit); break;
        case 9: editor.SetSlideTitle(edit, "title " + std::to_string(pick(3))); break;
        case 10: editor.ClearSlideTitle(edit); break;
        case 11: editor.SetSlidePresenterNotes(edit, pick(2) ? "" : "notes " + std::to_string(pick(3))); break;
        case 12: {
            TemplateProps props = editor.GetTemplateProps();
            props.layoutProps.mediaAlpha = 0.1f * static_cast<float>(pick(5));
            if (pick(2))
                props.layoutProps.layout = LowerThirdLayout{};
            editor.SetTemplateProps(props);
            Palette palette = editor.GetTemplatePalette();
            palette.accent.g = 0.25f * static_cast<float>(pick(4));
            editor.SetTemplatePalette(palette);
            break;
        }
        default:
            switch (pick(3)) {
            case 0: editor.SetTemplateFont(pick(2) ? &fonts[pick(2)] : nullptr); break;
            case 1: editor.SetBrandKit(pick(2) ? &kits[pick(2)] : nullptr); break;
            default: editor.SetTemplate(&templates[pick(2)]); break;
            }
            break;
        }
    };

    // Checks the change list delivered for the step from `before` to `after`.
    auto checkChanges = [&](const Snapshot& before, const Snapshot& after, const JModelChangelist& changes) {
        std::vector<TopicId> a = Ids(before), b = Ids(after);
        std::set<TopicId> mirror(a.begin(), a.end());
        for (TopicId id : changes.removed)
            EXPECT_EQ(mirror.erase(id), 1u);
        for (TopicId id : changes.inserted)
            EXPECT_TRUE(mirror.insert(id).second);
        EXPECT_EQ(mirror, std::set<TopicId>(b.begin(), b.end()));
        if (a != b) {
            EXPECT_TRUE(changes.slideOrderChanged);
        }
        for (const Snapshot::Slide& s : after.slides) {
            auto old = std::find_if(before.slides.begin(), before.slides.end(), [&](auto& o) { return o.id == s.id; });
            if (old == before.slides.end())
                continue;
            const bool visual = old->kind != s.kind || old->asset != s.asset || old->pack != s.pack;
            const bool text = old->hasTitle != s.hasTitle || old->title != s.title;
            if (visual || text) {
                auto change = std::find_if(changes.modified.begin(), changes.modified.end(),
                                           [&](const JSlideChange& c) { return c.id == s.id; });
                ASSERT_NE(change, changes.modified.end()) << "slide " << s.id;
                EXPECT_TRUE(change->visualChanged || !visual);
                EXPECT_TRUE(change->textChanged || !text);
            }
        }
        const bool templ = before.templateName != after.templateName || before.palette != after.palette ||
                           !(before.props == after.props) || before.font != after.font;
        if (templ) {
            EXPECT_TRUE(changes.templateChanged);
        }
        EXPECT_EQ(changes.brandKitChanged || before.brandKit == after.brandKit, true);
    };

    int commits = 0;
    for (int round = 0; round < 120; ++round) {
        const Snapshot before = Take(editor);
        const int edits = 1 + pick(4);
        for (int i = 0; i < edits; ++i)
            editOnce();
        if (pick(6) == 0) {
            editor.Rollback();
            EXPECT_EQ(Take(editor), before) << "round " << round;
            EXPECT_FALSE(editor.GetDocument()->HasUncommittedChanges());
            continue;
        }
        callbacks.calls.clear();
        editor.Commit(std::make_unique<Description>("round " + std::to_string(round)));
        const Snapshot after = Take(editor);
        if (callbacks.calls.empty()) {
            EXPECT_EQ(after, before);  // nothing recorded
            continue;
        }
        ++commits;
        ASSERT_EQ(callbacks.calls.size(), 1u);
        EXPECT_EQ(callbacks.calls[0].description, "round " + std::to_string(round));
        checkChanges(before, after, callbacks.calls[0].changes);
        byRevision[editor.GetDocument()->GetRevision()] = after;

        // Now and then walk back and forth through the history.
        if (pick(4) == 0) {
            const int steps = 1 + pick(8);
            int undone = 0;
            for (; undone < steps && editor.CanUndo(); ++undone) {
                const Snapshot from = Take(editor);
                callbacks.calls.clear();
                editor.Undo();
                ASSERT_EQ(callbacks.calls.size(), 1u);
                const Snapshot to = Take(editor);
                EXPECT_EQ(to, byRevision.at(editor.GetDocument()->GetRevision()));
                checkChanges(from, to, callbacks.calls[0].changes);
            }
            for (int i = 0; i < undone - pick(2) && editor.CanRedo(); ++i) {
                const Snapshot from = Take(editor);
                callbacks.calls.clear();
                editor.Redo();
                ASSERT_EQ(callbacks.calls.size(), 1u);
                const Snapshot to = Take(editor);
                EXPECT_EQ(to, byRevision.at(editor.GetDocument()->GetRevision()));
                checkChanges(from, to, callbacks.calls[0].changes);
            }
        }
    }
    ASSERT_GT(commits, 60);

    // At most 50 entries to undo, each back to its own snapshot.
    int undone = 0;
    while (editor.CanUndo()) {
        editor.Undo();
        EXPECT_EQ(Take(editor), byRevision.at(editor.GetDocument()->GetRevision()));
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    while (editor.CanRedo())
        editor.Redo();
}

TEST_F(DocumentEditorTest, TwoEditsAndOneCommitAreOneUndoEntry) {
    editor.Commit(std::make_unique<Description>("empty"));
    EXPECT_TRUE(callbacks.calls.empty());  // nothing to commit, nothing reported

    JSlideModel* slide = editor.InsertSlide(0, 10);
    editor.SetSlideTitle(editor.EditSlide(slide), "hello");
    editor.Commit(std::make_unique<Description>("add"));
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_EQ(callbacks.calls[0].changes.inserted, std::vector<TopicId>{10});
    EXPECT_TRUE(callbacks.calls[0].changes.modified.empty());

    editor.Undo();
    EXPECT_EQ(editor.GetSlideCount(), 0);
    EXPECT_FALSE(editor.CanUndo());
    ASSERT_EQ(callbacks.calls.size(), 2u);
    EXPECT_EQ(callbacks.calls[1].kind, "undo");
    EXPECT_EQ(callbacks.calls[1].description, "add");
    EXPECT_EQ(callbacks.calls[1].changes.removed, std::vector<TopicId>{10});

    editor.Redo();
    EXPECT_EQ(callbacks.calls.back().kind, "redo");
    EXPECT_EQ(callbacks.calls.back().changes.inserted, std::vector<TopicId>{10});
    EXPECT_EQ(editor.GetSlideAt(0)->GetText()->text.Get(), "hello");
}

TEST_F(DocumentEditorTest, UndoAndRedoWhileUncommittedDoNothing) {
    editor.InsertSlide(0, 1);
    editor.Commit();
    editor.InsertSlide(1, 2);
    EXPECT_FALSE(editor.CanUndo());
    callbacks.calls.clear();
    editor.Undo();
    editor.Redo();
    EXPECT_TRUE(callbacks.calls.empty());
    EXPECT_EQ(editor.GetSlideCount(), 2);
}

TEST_F(DocumentEditorTest, RollbackAfterInsertLeavesNothingBehind) {
    editor.InsertSlide(0, 1);
    editor.Commit();
    editor.InsertSlide(0, 2);
    editor.SetSlideTitle(editor.EditSlide(editor.GetSlideAt(1)), "changed");
    editor.Rollback();
    EXPECT_EQ(editor.GetSlideCount(), 1);
    EXPECT_EQ(editor.GetSlideAt(0)->GetText(), nullptr);
    callbacks.calls.clear();
    editor.SetSlidePresenterNotes(editor.EditSlide(editor.GetSlideAt(0)), "n");
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_TRUE(callbacks.calls[0].changes.IsEmpty());  // neither slide 2 nor the title
}

TEST_F(DocumentEditorTest, InsertAndMoveIndexTable) {
    for (int i = 0; i < 3; ++i)
        editor.InsertSlide(i, i + 1);
    editor.Commit();
    auto order = [&] {
        std::vector<TopicId> ids;
        for (int i = 0; i < editor.GetSlideCount(); ++i)
            ids.push_back(editor.GetSlideAt(i)->id);
        return ids;
    };
    test::LogCapture log;
    EXPECT_EQ(editor.InsertSlide(4, 9), nullptr);
    EXPECT_EQ(editor.InsertSlide(-1, 9), nullptr);
    EXPECT_FALSE(editor.MoveSlide(editor.GetSlideAt(0), 3));
    EXPECT_FALSE(editor.MoveSlide(editor.GetSlideAt(0), -1));
    EXPECT_FALSE(editor.MoveSlide(nullptr, 0));
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FALSE(editor.GetDocument()->HasUncommittedChanges());

    ASSERT_NE(editor.InsertSlide(3, 4), nullptr);  // appends
    EXPECT_EQ(order(), (std::vector<TopicId>{1, 2, 3, 4}));
    editor.Commit();

    EXPECT_TRUE(editor.MoveSlide(editor.GetSlideAt(1), 1));  // its own place: recorded, order unchanged
    EXPECT_TRUE(editor.GetDocument()->HasUncommittedChanges());
    EXPECT_EQ(order(), (std::vector<TopicId>{1, 2, 3, 4}));
    callbacks.calls.clear();
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_TRUE(callbacks.calls[0].changes.inserted.empty());
    EXPECT_TRUE(callbacks.calls[0].changes.removed.empty());

    EXPECT_TRUE(editor.MoveSlide(editor.GetSlideAt(0), 3));  // counted without the moved slide
    EXPECT_EQ(order(), (std::vector<TopicId>{2, 3, 4, 1}));
    EXPECT_TRUE(editor.MoveSlide(editor.GetSlideAt(2), 0));
    EXPECT_EQ(order(), (std::vector<TopicId>{4, 2, 3, 1}));
    callbacks.calls.clear();
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_TRUE(callbacks.calls[0].changes.slideOrderChanged);
    editor.Undo();
    EXPECT_EQ(order(), (std::vector<TopicId>{1, 2, 3, 4}));
}

TEST_F(DocumentEditorTest, VisualKindsReplaceAndEqualValuesRecordNothing) {
    GIFAsset gif;
    ImageAsset image;
    JSlideModel* slide = editor.InsertSlide(0, 1);
    const SlideEditContext edit = editor.EditSlide(slide);
    editor.SetSlideGIF(edit, &gif);
    editor.SetSlideTitle(edit, "t");
    editor.SetSlidePresenterNotes(edit, "n");
    editor.Commit();
    JVisualModel* gifVisual = slide->GetVisual();
    ASSERT_EQ(gifVisual->GetVisualKind(), kVisualGIF);

    editor.SetSlideImage(edit, &image);
    JVisualModel* imageVisual = slide->GetVisual();
    ASSERT_EQ(imageVisual->GetVisualKind(), kVisualImage);
    EXPECT_EQ(static_cast<JImageModel*>(imageVisual)->asset.Get(), &image);
    EXPECT_EQ(static_cast<JImageModel*>(imageVisual)->slide.Get(), slide);
    EXPECT_FALSE(gifVisual->IsLive());
    callbacks.calls.clear();
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    ASSERT_EQ(callbacks.calls[0].changes.modified.size(), 1u);
    EXPECT_EQ(callbacks.calls[0].changes.modified[0], (JSlideChange{1, true, false}));

    editor.SetSlideImage(edit, &image);
    editor.SetSlideTitle(edit, "t");
    EXPECT_FALSE(editor.GetDocument()->HasUncommittedChanges());
    editor.SetSlidePresenterNotes(edit, "n");  // recorded even when equal
    EXPECT_TRUE(editor.GetDocument()->HasUncommittedChanges());
    editor.Commit();

    editor.Undo();  // the notes
    editor.Undo();  // the image
    EXPECT_EQ(slide->GetVisual(), gifVisual);
    EXPECT_TRUE(gifVisual->IsLive());
    EXPECT_EQ(static_cast<JGIFModel*>(gifVisual)->asset.Get(), &gif);
}

TEST_F(DocumentEditorTest, ClearHistoryWithUncommittedChangesRevertsThemAndLeavesNothingToUndo) {
    editor.InsertSlide(0, 1);
    editor.Commit();
    editor.InsertSlide(1, 2);
    const int64_t revision = editor.GetDocument()->GetRevision();
    test::LogCapture log;
    editor.ClearHistory();
    EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR DocumentEditor::ClearHistory: There are some uncommited changes. "
                                                  "These changes will be lost"});
    EXPECT_EQ(editor.GetSlideCount(), 1);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(editor.GetDocument()->GetRevision(), revision);
    // Nothing of the discarded insertion reaches the next change list.
    callbacks.calls.clear();
    editor.SetSlideTitle(editor.EditSlide(editor.GetSlideAt(0)), "x");
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_TRUE(callbacks.calls[0].changes.inserted.empty());
    EXPECT_EQ(callbacks.calls[0].changes.modified.size(), 1u);
}

TEST_F(DocumentEditorTest, TemplateAndBrandKitNeedLoading) {
    JTemplate templ;
    templ.codeName = "code";
    templ.templateName = "Applied";
    BrandKitObject kit;
    kit.identifier = "kit-1";
    test::LogCapture log;

    EXPECT_FALSE(editor.SetTemplate(&templ));
    EXPECT_FALSE(editor.SetBrandKit(&kit));
    EXPECT_EQ(log.All(), (std::vector<std::string>{"ERROR DocumentEditor::SetTemplate: template is not loaded: code",
                                                   "ERROR DocumentEditor::SetBrandKit: brandKit is not loaded: kit-1"}));
    EXPECT_FALSE(editor.GetDocument()->HasUncommittedChanges());

    templ.loaded = true;
    kit.loaded = true;
    EXPECT_TRUE(editor.SetTemplate(&templ));
    EXPECT_TRUE(editor.SetBrandKit(&kit));
    editor.Commit();
    ASSERT_EQ(callbacks.calls.size(), 1u);
    EXPECT_TRUE(callbacks.calls[0].changes.templateChanged);
    EXPECT_TRUE(callbacks.calls[0].changes.brandKitChanged);
    EXPECT_EQ(editor.GetTemplate(), &templ);
    EXPECT_EQ(editor.GetDocument()->GetRoot()->GetTemplateModel()->name.Get(), "Applied");

    EXPECT_TRUE(editor.SetBrandKit(&kit));  // the current kit: nothing recorded
    EXPECT_FALSE(editor.GetDocument()->HasUncommittedChanges());
    EXPECT_TRUE(editor.SetBrandKit(nullptr));
    EXPECT_TRUE(editor.GetDocument()->HasUncommittedChanges());
    editor.Commit();
    EXPECT_EQ(editor.GetBrandKit(), nullptr);
    editor.Undo();
    EXPECT_EQ(editor.GetBrandKit(), &kit);
}

TEST_F(DocumentEditorTest, TemplateSpaceSettingsWriteAnimationsTintsAndFadeOnly) {
    JSpaceModel space;
    space.layers.resize(2);
    space.layers[0].name = "back";
    space.layers[0].objects.resize(2);
    space.layers[0].objects[1].name = "star";
    space.layers[1].name = "front";
    space.layers[1].animation = GlideSpaceLayerAnimation{};
    editor.GetDocument()->GetRoot()->GetTemplateModel()->space.Set(space);
    editor.Commit();

    TemplateSpaceSettings settings = editor.GetTemplateSpace();
    ASSERT_EQ(settings.layers.size(), 2u);
    EXPECT_EQ(settings.layers[0].objects.size(), 2u);
    EXPECT_EQ(settings.layers[0].objects[1].name, "star");
    EXPECT_EQ(settings.layers[1].animation.index(), 0u);

    settings.viewModeFadeDuration = 0.5f;
    settings.layers[0].name = "renamed";  // names are not written back
    settings.layers[0].animation = PopSpaceLayerAnimation{};
    settings.layers[0].objects[1].tint = Tint{internal::storage::PaletteColorType::Accent, 0.5f, 0, 0, 0};
    editor.SetTemplateSpace(settings);
    editor.Commit();
    const JSpaceModel& now = editor.GetDocument()->GetRoot()->GetTemplateModel()->space.Get();
    EXPECT_EQ(now.viewModeFadeDuration, 0.5f);
    EXPECT_EQ(now.layers[0].name, "back");
    EXPECT_EQ(now.layers[0].animation.index(), 1u);
    ASSERT_TRUE(now.layers[0].objects[1].tint.has_value());
    EXPECT_EQ(now.layers[0].objects[1].tint->intensity, 0.5f);
    EXPECT_FALSE(now.layers[0].objects[0].tint.has_value());

    // Settings of another shape are refused whole.
    struct Case {
        const char* what;
        std::function<void(TemplateSpaceSettings&)> change;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"one layer too few", [](auto& s) { s.layers.pop_back(); }, false},
        {"an object too many", [](auto& s) { s.layers[1].objects.emplace_back(); }, false},
        {"an extra layer", [](auto& s) { s.layers.emplace_back(); }, true},
        {"fewer objects", [](auto& s) { s.layers[0].objects.pop_back(); }, true},
    };
    for (const Case& c : cases) {
        TemplateSpaceSettings shaped = editor.GetTemplateSpace();
        c.change(shaped);
        shaped.viewModeFadeDuration = 2.0f;
        test::LogCapture log;
        editor.SetTemplateSpace(shaped);
        EXPECT_EQ(editor.GetDocument()->HasUncommittedChanges(), c.accepted) << c.what;
        EXPECT_EQ(log.empty(), c.accepted) << c.what;
        editor.Rollback();
    }
}

TEST(DocumentEditorLifetimeTest, DestroyingTheEditorWithUncommittedChangesIsQuiet) {
    RecordingCallbacks callbacks;
    {
        DocumentEditor editor(std::make_unique<JDocument>());
        editor.SetCallbacks(&callbacks);
        JSlideModel* slide = editor.InsertSlide(0, 1);
        editor.SetSlideTitle(editor.EditSlide(slide), "x");
    }
    EXPECT_TRUE(callbacks.calls.empty());
}

}  // namespace
}  // namespace lorimo::nimbo::internal
