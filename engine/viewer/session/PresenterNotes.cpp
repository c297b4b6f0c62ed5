#include "engine/viewer/session/PresenterNotes.h"

#include "engine/viewer/scene/Navigation.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

PathPosition GetDocumentStartPosition(const tl::Lorimo& document) {
    if (!document.pathStartPointToken()) return PathPosition(0, 0);
    const std::string& id = document.pathStartPointToken()->id();
    const auto& steps = document.path();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i]) continue;
        const auto& token = steps[i]->startPointToken();
        if (token && *token == id) return PathPosition(static_cast<int32_t>(i), 0);
        const auto& actions = steps[i]->actions();
        for (size_t j = 0; j < actions.size(); ++j) {
            if (actions[j] && actions[j]->startPointToken() && *actions[j]->startPointToken() == id) {
                return PathPosition(static_cast<int32_t>(i), static_cast<int32_t>(j + 1));
            }
        }
    }
    return PathPosition(0, 0);
}

namespace {

std::unique_ptr<tl::Narrative> PlainText(const std::string& note) {
    auto narrative = std::make_unique<tl::PlainTextNarrative>();
    narrative->setText(note);
    return narrative;
}

// The step list holds the position: a step at its index, and action < its action count + 1.
template <class Steps>
bool HoldsPosition(const Steps& steps, const PathPosition& p) {
    if (p.step < 0 || p.action < 0 || static_cast<size_t>(p.step) >= steps.size()) return false;
    const auto& step = steps[static_cast<size_t>(p.step)];
    if (!step) return false;
    if (p.action == 0) return true;
    const size_t action = static_cast<size_t>(p.action) - 1;
    return action < step->actions().size() && step->actions()[action];
}

template <class Steps>
void WriteNarrative(Steps& steps, const PathPosition& p, const std::string& note) {
    auto& step = steps[static_cast<size_t>(p.step)];
    if (p.action == 0) {
        step->mutableNarrative() = PlainText(note);
    } else {
        step->mutableActions()[static_cast<size_t>(p.action) - 1]->mutableNarrative() = PlainText(note);
    }
}

class IsEditorPathPositionValid final : public tl::EditorPath::IConstSumVisitor {
public:
    explicit IsEditorPathPositionValid(const PathPosition& p) : position_(p) {}
    void visit(const tl::UnknownEditorPath&) override {
        LogMessage(LOG_ERROR, kLogChannel, "IsEditorPathPositionValid: UnknownEditorPath");
    }
    void visit(const tl::EditorPathV1& value) override { valid = HoldsPosition(value.steps(), position_); }
    void visit(const tl::EditorPathV2& value) override { valid = HoldsPosition(value.steps(), position_); }
    bool valid = false;

private:
    PathPosition position_;
};

class SetEditorPathNarrativeVisitor final : public tl::EditorPath::ISumVisitor {
public:
    SetEditorPathNarrativeVisitor(const PathPosition& p, const std::string& note) : position_(p), note_(note) {}
    void visit(tl::UnknownEditorPath&) override {
        LogMessage(LOG_ERROR, kLogChannel, "SetEditorPathNarrativeVisitor: UnknownEditorPath");
    }
    void visit(tl::EditorPathV1& value) override { WriteNarrative(value.mutableSteps(), position_, note_); }
    void visit(tl::EditorPathV2& value) override { WriteNarrative(value.mutableSteps(), position_, note_); }

private:
    PathPosition position_;
    const std::string& note_;
};

}  // namespace

bool PresentEditingUtils::SetPresenterNote(const PathPosition& position, const std::string& note, tl::Lorimo& document,
                                           ZPath& path) {
    if (!path.IsValidPosition(position)) {
        LogFormat(LOG_WARN, "PresentEditingUtils::SetPresenterNote: invalid path position %s", position);
        return false;
    }
    const bool hasEditorPath = document.editorPath() != nullptr;
    if (hasEditorPath) document.mutableEditorPath();
    document.mutablePath();
    bool valid = HoldsPosition(document.path(), position);
    if (hasEditorPath) {
        IsEditorPathPositionValid check(position);
        document.editorPath()->accept(check);
        valid = valid && check.valid;
    }
    if (!valid) {
        LogFormat(LOG_ERROR,
                  "PresentEditingUtils::SetPresenterNote: run-time and document model is out of sync. Path position is "
                  "invalid in ldom: %s",
                  position);
        return false;
    }
    WriteNarrative(document.mutablePath(), position, note);
    if (hasEditorPath) {
        SetEditorPathNarrativeVisitor write(position, note);
        document.mutableEditorPath()->accept(write);
    }
    PathStep& step = path.steps[static_cast<size_t>(position.step)];
    if (position.action == 0) {
        step.presenterNote = note;
    } else {
        step.actions[static_cast<size_t>(position.action) - 1].narrativeText = note;
    }
    return true;
}

}  // namespace lorimo::viewer
