#include "engine/editor/model/DocumentEditor.h"

#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

// An owning reference gives up its former object first: the change to null is recorded, the
// object removed, then the change to the new object.
template <class T>
void SetOwned(undoable::OwningRefProperty<T>& property, T* object) {
    T* former = property.Get();
    if (former == object)
        return;
    if (former) {
        property.Set(nullptr);
        former->Remove();
    }
    if (object)
        property.Set(object);
}

template <class Asset, int32_t Kind>
undoable::ValueProperty<Asset*>& ValueOf(JAssetVisualModel<Asset, Kind>* visual) {
    return visual->asset;
}

undoable::ValueProperty<JPPTSlideAssetPack>& ValueOf(JPPTSlideModel* visual) {
    return visual->assetPack;
}

}  // namespace

DocumentEditor::DocumentEditor(std::unique_ptr<JDocument>&& document) : document_(std::move(document)) {
    document_->GetContext()->observer = &changelistBuilder_;
}

DocumentEditor::~DocumentEditor() {
    // The builder goes first: the document must not tell it of the changes it reverts on the way out.
    if (document_)
        document_->GetContext()->observer = nullptr;
}

void DocumentEditor::Commit(std::unique_ptr<undoable::UserData> description) {
    if (!document_->HasUncommittedChanges())
        return;
    undoable::UserData* stored = document_->Commit(std::move(description));
    JModelChangelist changes = changelistBuilder_.TakeChangelist();
    if (callbacks_)
        callbacks_->OnCommit(std::move(changes), stored);
}

void DocumentEditor::Rollback() {
    document_->GetHistory().Rollback();
    // The revert was reported as it happened; none of it is a change.
    changelistBuilder_.Reset();
}

void DocumentEditor::Undo() {
    if (!CanUndo())
        return;
    undoable::UserData* description = document_->Undo();
    JModelChangelist changes = changelistBuilder_.TakeChangelist();
    if (callbacks_)
        callbacks_->OnUndo(std::move(changes), description);
}

void DocumentEditor::Redo() {
    if (!CanRedo())
        return;
    undoable::UserData* description = document_->Redo();
    JModelChangelist changes = changelistBuilder_.TakeChangelist();
    if (callbacks_)
        callbacks_->OnRedo(std::move(changes), description);
}

void DocumentEditor::ClearHistory() {
    if (document_->HasUncommittedChanges())
        LogMessage(LOG_ERROR, kLogChannel,
                   "DocumentEditor::ClearHistory: There are some uncommited changes. These changes will be lost");
    document_->GetHistory().Clear();
    changelistBuilder_.Reset();
}

int DocumentEditor::GetSlideCount() const {
    return Content()->GetSlideCount();
}

JSlideModel* DocumentEditor::GetSlideAt(int index) const {
    return Content()->GetSlideAt(index);
}

JSlideModel* DocumentEditor::FindSlideById(TopicId id) const {
    return Content()->FindSlideById(id);
}

JSlideModel* DocumentEditor::InsertSlide(int index, TopicId id) {
    const int count = GetSlideCount();
    if (index < 0 || index > count) {
        LogFormat(LOG_WARN, "DocumentEditor::InsertSlide: index %s is outside 0..%s", index, count);
        return nullptr;
    }
    JSlideModel* slide = CreateModelObject<JSlideModel>(document_->GetHistory(), document_->GetContext(), id);
    Content()->slides.Insert(slide, static_cast<size_t>(index));
    return slide;
}

bool DocumentEditor::MoveSlide(JSlideModel* slide, int index) {
    const int count = GetSlideCount();
    if (!slide || !Content()->slides.Contains(slide)) {
        LogMessage(LOG_WARN, kLogChannel, "DocumentEditor::MoveSlide: the slide is not in the document");
        return false;
    }
    if (index < 0 || index >= count) {
        LogFormat(LOG_WARN, "DocumentEditor::MoveSlide: index %s is outside 0..%s", index, count - 1);
        return false;
    }
    Content()->slides.Remove(slide);
    Content()->slides.Insert(slide, static_cast<size_t>(index));
    return true;
}

void DocumentEditor::RemoveSlide(JSlideModel* slide) {
    if (slide)
        slide->Remove();
}

SlideEditContext DocumentEditor::EditSlide(JSlideModel* slide) {
    return {slide, document_->GetContext()};
}

template <class Visual, class Value>
void DocumentEditor::SetVisual(const SlideEditContext& edit, const Value& value) {
    JSlideModel* slide = edit.slide;
    if (!slide)
        return;
    Visual* visual = nullptr;
    JVisualModel* current = slide->GetVisual();
    if (current && current->GetVisualKind() == Visual::kKind) {
        visual = static_cast<Visual*>(current);
    } else {
        visual = CreateModelObject<Visual>(document_->GetHistory(), edit.context);
        SetOwned<JVisualModel>(slide->visual, visual);
        visual->slide.Set(slide);
    }
    auto& property = ValueOf(visual);
    if (property.Get() == value)
        return;
    property.Set(value);
}

void DocumentEditor::SetSlideSWF(const SlideEditContext& edit, SWFAsset* asset) {
    SetVisual<JSWFModel>(edit, asset);
}

void DocumentEditor::SetSlideImage(const SlideEditContext& edit, ImageAsset* asset) {
    SetVisual<JImageModel>(edit, asset);
}

void DocumentEditor::SetSlideVideo(const SlideEditContext& edit, VideoAsset* asset) {
    SetVisual<JVideoModel>(edit, asset);
}

void DocumentEditor::SetSlideGIF(const SlideEditContext& edit, GIFAsset* asset) {
    SetVisual<JGIFModel>(edit, asset);
}

void DocumentEditor::SetSlidePPTSlide(const SlideEditContext& edit, const JPPTSlideAssetPack& pack) {
    SetVisual<JPPTSlideModel>(edit, pack);
}

void DocumentEditor::ClearSlideVisual(const SlideEditContext& edit) {
    if (edit.slide)
        SetOwned<JVisualModel>(edit.slide->visual, nullptr);
}

void DocumentEditor::SetSlideTitle(const SlideEditContext& edit, const std::string& text) {
    JSlideModel* slide = edit.slide;
    if (!slide)
        return;
    JTextModel* title = slide->GetText();
    if (!title) {
        title = CreateModelObject<JTextModel>(document_->GetHistory(), edit.context);
        SetOwned<JTextModel>(slide->text, title);
        title->slide.Set(slide);
    }
    if (title->text.Get() == text)
        return;
    title->text.Set(text);
}

void DocumentEditor::ClearSlideTitle(const SlideEditContext& edit) {
    if (edit.slide)
        SetOwned<JTextModel>(edit.slide->text, nullptr);
}

void DocumentEditor::SetSlidePresenterNotes(const SlideEditContext& edit, const std::string& notes) {
    if (edit.slide)
        edit.slide->presenterNotes.Set(notes);
}

JTemplate* DocumentEditor::GetTemplate() const {
    return Root()->GetTemplate();
}

BrandKitObject* DocumentEditor::GetBrandKit() const {
    return Root()->GetBrandKit();
}

bool DocumentEditor::SetTemplate(TemplateObject* chosen) {
    std::string codeName;
    JTemplate* loaded = catalog_ && chosen ? catalog_->GetLoadedTemplate(chosen, codeName) : nullptr;
    if (!loaded) {
        LogFormat(LOG_ERROR, "DocumentEditor::SetTemplate: template is not loaded: %s", codeName);
        return false;
    }
    catalog_->ConvertTemplate(loaded, *TemplateModel());
    Root()->templ.Set(loaded);
    return true;
}

bool DocumentEditor::SetBrandKit(BrandKitObject* kit) {
    if (kit) {
        std::string identifier;
        if (!catalog_ || !catalog_->IsBrandKitLoaded(kit, identifier)) {
            LogFormat(LOG_ERROR, "DocumentEditor::SetBrandKit: brandKit is not loaded: %s", identifier);
            return false;
        }
    }
    if (kit == Root()->GetBrandKit())
        return true;
    Root()->brandKit.Set(kit);
    return true;
}

TemplateProps DocumentEditor::GetTemplateProps() const {
    return TemplateModel()->props.Get();
}

void DocumentEditor::SetTemplateProps(const TemplateProps& props) {
    TemplateModel()->props.Set(props);
}

Palette DocumentEditor::GetTemplatePalette() const {
    return TemplateModel()->defaultPalette.Get();
}

void DocumentEditor::SetTemplatePalette(const Palette& palette) {
    TemplateModel()->defaultPalette.Set(palette);
}

void DocumentEditor::SetTemplateFont(FontAsset* font) {
    TemplateModel()->font.Set(font);
}

TemplateSpaceSettings DocumentEditor::GetTemplateSpace() const {
    const JSpaceModel& space = TemplateModel()->space.Get();
    TemplateSpaceSettings settings;
    settings.viewModeFadeDuration = space.viewModeFadeDuration;
    for (const JSpaceModel::Layer& layer : space.layers) {
        SpaceLayerSettings& out = settings.layers.emplace_back();
        out.name = layer.name;
        out.regionType = static_cast<int32_t>(layer.regionType);
        out.animation = layer.animation;
        for (const JSpaceModel::Object& object : layer.objects)
            out.objects.push_back({object.name, object.tint});
    }
    return settings;
}

void DocumentEditor::SetTemplateSpace(const TemplateSpaceSettings& settings) {
    JSpaceModel space = TemplateModel()->space.Get();
    bool fits = settings.layers.size() >= space.layers.size();
    for (size_t i = 0; fits && i < space.layers.size(); ++i)
        fits = settings.layers[i].objects.size() <= space.layers[i].objects.size();
    if (!fits) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "DocumentEditor::SetTemplateSpace: the settings do not have the shape of the template space");
        return;
    }
    for (size_t i = 0; i < space.layers.size(); ++i) {
        JSpaceModel::Layer& layer = space.layers[i];
        const SpaceLayerSettings& wanted = settings.layers[i];
        layer.animation = wanted.animation;
        for (size_t j = 0; j < wanted.objects.size(); ++j)
            layer.objects[j].tint = wanted.objects[j].tint;
    }
    space.viewModeFadeDuration = settings.viewModeFadeDuration;
    TemplateModel()->space.Set(std::move(space));
}

}  // namespace lorimo::nimbo::internal
