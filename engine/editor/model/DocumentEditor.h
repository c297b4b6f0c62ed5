#pragma once
// The one way the editor changes a runtime document. Editing operations record their changes in
// the document's history; the caller ends every group of them with Commit (one undo entry) or
// Rollback (the document as it was). Every commit, undo and redo hands the change list gathered
// meanwhile to the callbacks.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/editor/model/ModelChangelist.h"
#include "engine/editor/model/RuntimeModel.h"

namespace lorimo::nimbo {
class TemplateObject;
}

namespace lorimo::nimbo::internal {

class DocumentEditorCallbacks {
public:
    virtual ~DocumentEditorCallbacks() = default;
    // The description is the one stored with the history entry concerned (null when none was).
    virtual void OnCommit(JModelChangelist&& changes, undoable::UserData* description) = 0;
    virtual void OnUndo(JModelChangelist&& changes, undoable::UserData* description) = 0;
    virtual void OnRedo(JModelChangelist&& changes, undoable::UserData* description) = 0;
};

// What the document editor needs of templates and brand kits, which belong to their managers.
class DocumentEditorCatalog {
public:
    virtual ~DocumentEditorCatalog() = default;
    // The template behind the chosen one when it is loaded, else null; `codeName` names it either way.
    virtual JTemplate* GetLoadedTemplate(TemplateObject* chosen, std::string& codeName) = 0;
    // Records the changes that turn the template model into the loaded template's.
    virtual void ConvertTemplate(JTemplate* loaded, JTemplateModel& model) = 0;
    // Whether the kit has loaded without error; `identifier` names it either way.
    virtual bool IsBrandKitLoaded(BrandKitObject* kit, std::string& identifier) = 0;
};

struct SlideEditContext {
    JSlideModel* slide = nullptr;
    JModelContext* context = nullptr;
};

struct SpaceObjectSettings {
    std::string name;
    std::optional<Tint> tint;

    bool operator==(const SpaceObjectSettings&) const = default;
};

struct SpaceLayerSettings {
    std::string name;
    int32_t regionType = 0;
    SpaceLayerAnimation animation;
    std::vector<SpaceObjectSettings> objects;

    bool operator==(const SpaceLayerSettings&) const = default;
};

// The editable part of the template space.
struct TemplateSpaceSettings {
    float viewModeFadeDuration = 1.0f;
    std::vector<SpaceLayerSettings> layers;

    bool operator==(const TemplateSpaceSettings&) const = default;
};

class DocumentEditor {
public:
    explicit DocumentEditor(std::unique_ptr<JDocument>&& document);
    ~DocumentEditor();
    DocumentEditor(const DocumentEditor&) = delete;
    DocumentEditor& operator=(const DocumentEditor&) = delete;

    void SetCallbacks(DocumentEditorCallbacks* callbacks) { callbacks_ = callbacks; }
    void SetCatalog(DocumentEditorCatalog* catalog) { catalog_ = catalog; }
    JDocument* GetDocument() const { return document_.get(); }
    const std::string& GetDocumentId() const { return document_->GetId(); }

    // Transactions.
    void Commit(std::unique_ptr<undoable::UserData> description = nullptr);
    void Rollback();
    void Undo();
    void Redo();
    bool CanUndo() const { return document_->CanUndo(); }
    bool CanRedo() const { return document_->CanRedo(); }
    // Drops every undo and redo entry (and, with an ERROR line, uncommitted changes); reports nothing.
    void ClearHistory();

    // Slides, counted from 0 in list order.
    int GetSlideCount() const;
    JSlideModel* GetSlideAt(int index) const;
    JSlideModel* FindSlideById(TopicId id) const;
    // Null (nothing recorded) unless 0 <= index <= the number of slides.
    JSlideModel* InsertSlide(int index, TopicId id);
    // False (nothing recorded) unless the slide is in the list and 0 <= index < the number of slides.
    bool MoveSlide(JSlideModel* slide, int index);
    void RemoveSlide(JSlideModel* slide);
    SlideEditContext EditSlide(JSlideModel* slide);

    // Slide content.
    void SetSlideSWF(const SlideEditContext& edit, SWFAsset* asset);
    void SetSlideImage(const SlideEditContext& edit, ImageAsset* asset);
    void SetSlideVideo(const SlideEditContext& edit, VideoAsset* asset);
    void SetSlideGIF(const SlideEditContext& edit, GIFAsset* asset);
    void SetSlidePPTSlide(const SlideEditContext& edit, const JPPTSlideAssetPack& pack);
    void ClearSlideVisual(const SlideEditContext& edit);
    void SetSlideTitle(const SlideEditContext& edit, const std::string& text);
    void ClearSlideTitle(const SlideEditContext& edit);
    void SetSlidePresenterNotes(const SlideEditContext& edit, const std::string& notes);

    // Template and brand kit.
    JTemplate* GetTemplate() const;
    BrandKitObject* GetBrandKit() const;
    bool SetTemplate(TemplateObject* chosen);
    bool SetBrandKit(BrandKitObject* kit);
    TemplateProps GetTemplateProps() const;
    void SetTemplateProps(const TemplateProps& props);
    Palette GetTemplatePalette() const;
    void SetTemplatePalette(const Palette& palette);
    void SetTemplateFont(FontAsset* font);
    TemplateSpaceSettings GetTemplateSpace() const;
    // Settings of another shape than GetTemplateSpace gives (fewer layers, or more objects in a
    // layer) are refused with an ERROR line.
    void SetTemplateSpace(const TemplateSpaceSettings& settings);

private:
    JModel* Root() const { return document_->GetRoot(); }
    JContentModel* Content() const { return Root()->GetContent(); }
    JTemplateModel* TemplateModel() const { return Root()->GetTemplateModel(); }
    template <class Visual, class Value>
    void SetVisual(const SlideEditContext& edit, const Value& value);

    std::unique_ptr<JDocument> document_;
    JModelChangelistBuilder changelistBuilder_;
    DocumentEditorCallbacks* callbacks_ = nullptr;
    DocumentEditorCatalog* catalog_ = nullptr;
};

}  // namespace lorimo::nimbo::internal
