#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/session/InteractionReporter.h"
#include "engine/viewer/session/PresenterNotes.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

TEST(PathPositionTest, OrderTextAndHash) {
    EXPECT_LT(PathPosition(1, 0), PathPosition(1, 2));
    EXPECT_LT(PathPosition(1, 2), PathPosition(2, 0));
    EXPECT_LE(PathPosition(1, 2), PathPosition(1, 2));
    EXPECT_GE(PathPosition(1, 2), PathPosition(1, 2));
    EXPECT_GT(PathPosition(2, 0), PathPosition(1, 9));
    EXPECT_FALSE(PathPosition(1, 2) < PathPosition(1, 2));
    EXPECT_FALSE(PathPosition(-1, 0).IsValid());
    EXPECT_FALSE(PathPosition().IsValid());
    EXPECT_TRUE(PathPosition(0, 0).IsValid());

    std::ostringstream os;
    os << PathPosition(2, 0);
    EXPECT_EQ(os.str(), "(2, 0)");

    EXPECT_EQ(HashPathPosition(PathPosition(0, 0)), 0x9E3779B9u);
    // s ^ ((s << 6) + (s >> 2) + a + 0x9E3779B9); -1 sign-extends to all ones.
    EXPECT_EQ(HashPathPosition(PathPosition(1, 2)), 1u ^ (64u + 0u + 2u + 0x9E3779B9u));
    const uint64_t minusOne = ~uint64_t(0);
    EXPECT_EQ(HashPathPosition(PathPosition(-1, 0)), minusOne ^ ((minusOne << 6) + (minusOne >> 2) + 0x9E3779B9u));
    const std::unordered_set<PathPosition> set{{0, 0}, {0, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(set.size(), 3u);
}

std::unique_ptr<tl::Narrative> Note(const std::string& text) {
    auto narrative = std::make_unique<tl::PlainTextNarrative>();
    narrative->setText(text);
    return narrative;
}

std::string NoteOf(const std::optional<std::unique_ptr<tl::Narrative>>& narrative) {
    if (!narrative || !*narrative) return "<none>";
    return static_cast<const tl::PlainTextNarrative&>(**narrative).text();
}

// A document whose path and editor path both have one step with two actions, and the run-time
// path converted from it.
struct NotesFixture {
    tl::Lorimo document;
    ZPath path;

    explicit NotesFixture(int editorKind) {
        auto step = std::make_unique<tl::FlyToOverview>();
        step->mutableActions().push_back(std::make_unique<tl::ZoomToOverview>());
        step->mutableActions().push_back(std::make_unique<tl::ZoomToOverview>());
        step->setNarrative(Note("old"));
        document.mutablePath().push_back(std::move(step));
        if (editorKind == 1) {
            auto editor = std::make_unique<tl::EditorPathV2>();
            auto editorStep = std::make_unique<tl::FlyToOverviewEp>();
            editorStep->mutableActions().push_back(std::make_unique<tl::ZoomToOverviewEp>());
            editorStep->mutableActions().push_back(std::make_unique<tl::ZoomToOverviewEp>());
            editor->mutableSteps().push_back(std::move(editorStep));
            document.setEditorPath(std::move(editor));
        } else if (editorKind == 2) {
            document.setEditorPath(std::make_unique<tl::UnknownEditorPath>("editorPathV9"));
        } else {
            document.setEditorPath(nullptr);
        }
        path.steps.resize(1);
        path.steps[0].presenterNote = "old";
        path.steps[0].actions = {ZPathAction{ZoomToAction{}, "", {}}, ZPathAction{ZoomToAction{}, "", {}}};
    }
    const tl::EditorPathStep& EditorStep() const {
        return *static_cast<const tl::EditorPathV2&>(*document.editorPath()).steps()[0];
    }
};

TEST(PresenterNotesTest, WritesEveryPathAlike) {
    NotesFixture f(1);
    test::LogCapture log;
    ASSERT_TRUE(PresentEditingUtils::SetPresenterNote({0, 0}, "Welcome", f.document, f.path));
    EXPECT_EQ(f.path.steps[0].presenterNote, "Welcome");
    EXPECT_EQ(NoteOf(f.document.path()[0]->narrative()), "Welcome");
    EXPECT_EQ(NoteOf(f.EditorStep().narrative()), "Welcome");

    // The action count itself names the last action.
    ASSERT_TRUE(PresentEditingUtils::SetPresenterNote({0, 2}, "Last", f.document, f.path));
    EXPECT_EQ(f.path.steps[0].actions[1].narrativeText, "Last");
    EXPECT_EQ(NoteOf(f.document.path()[0]->actions()[1]->narrative()), "Last");
    EXPECT_EQ(NoteOf(f.EditorStep().actions()[1]->narrative()), "Last");
    EXPECT_EQ(NoteOf(f.document.path()[0]->actions()[0]->narrative()), "<none>");
    EXPECT_TRUE(log.empty());
}

TEST(PresenterNotesTest, RefusalsChangeNothing) {
    {
        NotesFixture f(1);
        test::LogCapture log;
        EXPECT_FALSE(PresentEditingUtils::SetPresenterNote({0, 3}, "x", f.document, f.path));
        EXPECT_FALSE(PresentEditingUtils::SetPresenterNote({-1, 0}, "x", f.document, f.path));
        EXPECT_EQ(log.All(), (std::vector<std::string>{"WARN PresentEditingUtils::SetPresenterNote: invalid path position (0, 3)",
                                                       "WARN PresentEditingUtils::SetPresenterNote: invalid path position (-1, 0)"}));
        EXPECT_EQ(f.path.steps[0].presenterNote, "old");
    }
    {
        NotesFixture f(2);
        test::LogCapture log;
        EXPECT_FALSE(PresentEditingUtils::SetPresenterNote({0, 1}, "x", f.document, f.path));
        EXPECT_EQ(log.All(), (std::vector<std::string>{
                                 "ERROR IsEditorPathPositionValid: UnknownEditorPath",
                                 "ERROR PresentEditingUtils::SetPresenterNote: run-time and document model is out of "
                                 "sync. Path position is invalid in ldom: (0, 1)"}));
        EXPECT_EQ(f.path.steps[0].actions[0].narrativeText, "");
        EXPECT_EQ(NoteOf(f.document.path()[0]->actions()[0]->narrative()), "<none>");
    }
    {
        // The run-time path has an action the document lost.
        NotesFixture f(1);
        f.path.steps[0].actions.push_back(ZPathAction{ZoomToAction{}, "", {}});
        test::LogCapture log;
        EXPECT_FALSE(PresentEditingUtils::SetPresenterNote({0, 3}, "x", f.document, f.path));
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(f.path.steps[0].actions[2].narrativeText, "");
    }
    {
        // Without an editor path only the presented path is written.
        NotesFixture f(0);
        EXPECT_TRUE(PresentEditingUtils::SetPresenterNote({0, 1}, "Solo", f.document, f.path));
        EXPECT_EQ(NoteOf(f.document.path()[0]->actions()[0]->narrative()), "Solo");
        EXPECT_EQ(f.document.editorPath(), nullptr);
    }
}

TEST(PresenterNotesTest, DocumentStartPosition) {
    NotesFixture f(0);
    EXPECT_EQ(GetDocumentStartPosition(f.document), PathPosition(0, 0));
    f.document.mutablePath()[0]->mutableActions()[1]->setStartPointToken(tl::Ref("here"));
    tl::PathStartPointToken token;
    token.setId("here");
    f.document.setPathStartPointToken(std::move(token));
    EXPECT_EQ(GetDocumentStartPosition(f.document), PathPosition(0, 2));
}

}  // namespace
}  // namespace lorimo::viewer

namespace lorimo::viewer {
namespace {

class RecordingListener final : public IInteractionListener {
public:
    void OnStateChanged(uint32_t code) override { events.push_back("state " + std::to_string(code)); }
    void OnObjectEvent(const std::string& text, const std::string& id, int32_t code, int32_t subCode, float x,
                       float y) override {
        events.push_back(text + " " + id + " " + std::to_string(code) + " " + std::to_string(subCode) + " " +
                         std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    }
    std::vector<std::string> events;
};

TEST(InteractionReporterTest, StatesAndObjectEvents) {
    RecordingListener listener;
    InteractionReporter reporter(&listener);
    std::vector<int32_t> observed;
    reporter.SetStateObserver([&](int32_t v) { observed.push_back(v); });
    reporter.UpdateState(3);
    reporter.UpdateState(3);
    reporter.SetState(3);
    reporter.SetState(3);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"state 3", "state 3", "state 3"}));
    EXPECT_EQ(observed, (std::vector<int32_t>{3, 3, 3}));

    listener.events.clear();
    reporter.ReportObjectEvent("tap", "img", 10, 4, 5);
    reporter.ReportObjectEvent("tap", "odd", 28, 0, 0);
    reporter.ReportObjectEvent("tap", "neg", -1, 0, 0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"tap img 4 4 4 5", "tap odd 24 24 0 0", "tap neg 24 24 0 0"}));

    InteractionReporter silent;
    silent.ReportObjectEvent("tap", "x", 1, 0, 0);
    silent.UpdateState(7);
    EXPECT_EQ(silent.GetState(), 7);
}

}  // namespace
}  // namespace lorimo::viewer
