#include "engine/editor/model/RuntimeModel.h"

namespace lorimo::nimbo::internal {

void JTextModel::OnPropertyChanged(undoable::Property* property) {
    if (property == &slide)
        return;
    JSlideModel* owner = slide.Get();
    if (owner && Observer())
        Observer()->OnSlideTextChanged(owner);
}

void JVisualModel::OnPropertyChanged(undoable::Property* property) {
    if (property == &slide)
        return;
    JSlideModel* owner = slide.Get();
    if (owner && Observer())
        Observer()->OnSlideVisualChanged(owner);
}

void JSlideModel::OnPropertyChanged(undoable::Property* property) {
    // A slide that is not part of the model (not yet created, or removed) reports nothing: its
    // insertion or removal says it all.
    if (IsCreated() || IsDetached() || !Observer())
        return;
    if (property == &visual)
        Observer()->OnSlideVisualChanged(this);
    else if (property == &text)
        Observer()->OnSlideTextChanged(this);
}

JSlideModel* JContentModel::FindSlideById(TopicId id) const {
    for (JSlideModel* slide : slides.Items()) {
        if (slide->id == id)
            return slide;
    }
    return nullptr;
}

JSlideModel* JContentModel::GetSlideAt(int index) const {
    if (index < 0)
        return nullptr;
    return slides.At(static_cast<size_t>(index));
}

void JContentModel::OnInserted(undoable::Property* list, undoable::ListNodeBase* node) {
    if (list == &slides && Observer())
        Observer()->OnSlideInserted(SlideList::ItemOf(node));
}

void JContentModel::OnRemoved(undoable::Property* list, undoable::ListNodeBase* node) {
    if (list == &slides && Observer())
        Observer()->OnSlideRemoved(SlideList::ItemOf(node));
}

void JContentModel::OnMoved(undoable::Property* list, undoable::ListNodeBase* node) {
    if (list == &slides && Observer())
        Observer()->OnSlidesReordered(SlideList::ItemOf(node));
}

void JTemplateModel::OnPropertyChanged(undoable::Property*) {
    // The thumbnails fragment reports its own changes as a change of this model.
    if (Observer())
        Observer()->OnTemplateChanged();
}

JModel::JModel(JModelContext* context)
    : JUndoable(context), content(this), templateModel(this), templ(this, nullptr), brandKit(this, nullptr) {
    content.Set(CreateModelObject<JContentModel>(*context->history, context));
    templateModel.Set(CreateModelObject<JTemplateModel>(*context->history, context));
}

void JModel::OnPropertyChanged(undoable::Property* property) {
    if (!Observer())
        return;
    if (property == &templateModel)
        Observer()->OnTemplateChanged();
    else if (property == &brandKit)
        Observer()->OnBrandKitChanged();
}

JDocument::JDocument() {
    context_.history = &history_;
    root_ = CreateModelObject<JModel>(history_, &context_);
    history_.Commit();
    // The empty document is where the history starts: its creation cannot be undone.
    history_.Clear();
    history_.SetMaxDepth(kUndoLimit);
}

JDocument::~JDocument() {
    // Uncommitted changes are reverted while the history is taken down; nobody hears of it.
    context_.observer = nullptr;
    history_.DestroyAll();
}

undoable::UserData* JDocument::Commit(std::unique_ptr<undoable::UserData> description) {
    if (!history_.HasUncommittedChanges())
        return nullptr;
    return history_.Commit(std::move(description));
}

std::vector<std::string> JDocument::CollectSlideTexts() const {
    std::vector<std::string> texts;
    for (JSlideModel* slide : root_->GetContent()->slides.Items()) {
        if (JTextModel* text = slide->GetText())
            texts.push_back(text->text.Get());
    }
    return texts;
}

}  // namespace lorimo::nimbo::internal
