#pragma once
// The runtime document model that the editor edits and the scene is built from: the slides of one
// document (each with a visual, a title text and presenter notes), the template model and the
// chosen template and brand kit. Every model object is undoable: each edit is a command recorded in
// the document's history, which undoes and redoes it, and every applied, undone or redone change
// is reported to the document's one observer.
//
// Assets, templates and brand kits belong to their managers; the model only points at them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/editor/model/TemplateProps.h"
#include "engine/storage/model/TemplateModel.h"
#include "foundation/Bounds.h"
#include "foundation/Undoable.h"

namespace lorimo::nimbo::internal {

class ImageAsset;
class SWFAsset;
class GIFAsset;
class VideoAsset;
class FontAsset;
class JTemplate;
class BrandKitObject;

class JSlideModel;
class JModelObserver;

using TopicId = int32_t;

// What every model object of one document is made with.
struct JModelContext {
    undoable::History* history = nullptr;
    JModelObserver* observer = nullptr;  // null: nobody is told
};

// Told of every applied, undone or redone change of the model (see each class for which).
class JModelObserver {
public:
    virtual ~JModelObserver() = default;
    virtual void OnSlideInserted(JSlideModel* slide) = 0;
    virtual void OnSlidesReordered(JSlideModel* slide) = 0;
    virtual void OnSlideRemoved(JSlideModel* slide) = 0;
    virtual void OnSlideVisualChanged(JSlideModel* slide) = 0;
    virtual void OnSlideTextChanged(JSlideModel* slide) = 0;
    virtual void OnTemplateChanged() = 0;
    virtual void OnBrandKitChanged() = 0;
};

// Base of every model class.
class JUndoable : public undoable::UndoableObject {
public:
    explicit JUndoable(JModelContext* context) : undoable::UndoableObject(context->history), context_(context) {}
    JModelContext* GetContext() const { return context_; }

protected:
    JModelObserver* Observer() const { return context_->observer; }

private:
    JModelContext* context_;
};

// The thumbnail image at one, two and three times the base resolution.
using ThumbnailsSet = internal::storage::ThumbnailResources;

// The template's space of image layers, as the template describes it.
struct JSpaceModel {
    using Transform = internal::storage::SpaceTransform;
    struct Object {
        std::string id;
        std::string name;
        Transform transform;
        ImageAsset* image = nullptr;
        std::optional<Tint> tint;
        bool operator==(const Object&) const = default;
    };
    struct Layer {
        std::string id;
        std::string name;
        internal::storage::SpaceLayerRegionType regionType = internal::storage::SpaceLayerRegionType::Content;
        Transform transform;
        std::vector<Object> objects;
        SpaceLayerAnimation animation{StaticSpaceLayerAnimation{}};
        bool operator==(const Layer&) const = default;
    };

    Vec2f worldSize;
    std::vector<Layer> layers;
    float viewModeFadeDuration = 1.0f;

    bool operator==(const JSpaceModel&) const = default;
};

// The assets of one imported PowerPoint slide: its drawing with and without background and their
// content bounds. Equal when the pointers, the flag and all eight floats are.
struct JPPTSlideAssetPack {
    SWFAsset* swfWithBackground = nullptr;
    SWFAsset* swfWithoutBackground = nullptr;
    bool hasBoundingBoxes = false;  // the two boxes are known
    Box2f boxWithBackground{0.0f, 0.0f, 0.0f, 0.0f};
    Box2f boxWithoutBackground{0.0f, 0.0f, 0.0f, 0.0f};

    bool operator==(const JPPTSlideAssetPack& o) const {
        return swfWithBackground == o.swfWithBackground && swfWithoutBackground == o.swfWithoutBackground &&
               hasBoundingBoxes == o.hasBoundingBoxes && SameBox(boxWithBackground, o.boxWithBackground) &&
               SameBox(boxWithoutBackground, o.boxWithoutBackground);
    }
    bool operator!=(const JPPTSlideAssetPack& o) const { return !(*this == o); }

private:
    static bool SameBox(const Box2f& a, const Box2f& b) {
        return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
    }
};

struct tag_slideList {};

class JTextModel : public JUndoable {
public:
    explicit JTextModel(JModelContext* context) : JUndoable(context), slide(this), text(this) {}

    undoable::RefProperty<JSlideModel> slide;
    undoable::ValueProperty<std::string> text;

    void OnPropertyChanged(undoable::Property* property) override;
};

// Visual kinds.
enum : int32_t { kVisualSWF = 0, kVisualPPTSlide = 1, kVisualImage = 2, kVisualGIF = 3, kVisualVideo = 4 };

class JVisualModel : public JUndoable {
public:
    undoable::RefProperty<JSlideModel> slide;

    virtual int32_t GetVisualKind() const = 0;
    void OnPropertyChanged(undoable::Property* property) override;

protected:
    explicit JVisualModel(JModelContext* context) : JUndoable(context), slide(this) {}
};

template <class Asset, int32_t Kind>
class JAssetVisualModel : public JVisualModel {
public:
    using AssetType = Asset;
    static constexpr int32_t kKind = Kind;
    explicit JAssetVisualModel(JModelContext* context) : JVisualModel(context), asset(this, nullptr) {}
    int32_t GetVisualKind() const override { return Kind; }

    undoable::ValueProperty<Asset*> asset;
};

class JSWFModel final : public JAssetVisualModel<SWFAsset, kVisualSWF> {
public:
    using JAssetVisualModel::JAssetVisualModel;
};
class JImageModel final : public JAssetVisualModel<ImageAsset, kVisualImage> {
public:
    using JAssetVisualModel::JAssetVisualModel;
};
class JGIFModel final : public JAssetVisualModel<GIFAsset, kVisualGIF> {
public:
    using JAssetVisualModel::JAssetVisualModel;
};
class JVideoModel final : public JAssetVisualModel<VideoAsset, kVisualVideo> {
public:
    using JAssetVisualModel::JAssetVisualModel;
};

class JPPTSlideModel final : public JVisualModel {
public:
    static constexpr int32_t kKind = kVisualPPTSlide;
    explicit JPPTSlideModel(JModelContext* context) : JVisualModel(context), assetPack(this) {}
    int32_t GetVisualKind() const override { return kKind; }

    undoable::ValueProperty<JPPTSlideAssetPack> assetPack;
};

class JSlideModel final : public JUndoable, public undoable::ListNode<tag_slideList> {
public:
    JSlideModel(JModelContext* context, TopicId slideId)
        : JUndoable(context),
          undoable::ListNode<tag_slideList>(this),
          id(slideId),
          visual(this),
          text(this),
          presenterNotes(this) {}

    const TopicId id;
    undoable::OwningRefProperty<JVisualModel> visual;
    undoable::OwningRefProperty<JTextModel> text;
    undoable::ValueProperty<std::string> presenterNotes;

    TopicId GetId() const { return id; }
    JVisualModel* GetVisual() const { return visual.Get(); }
    JTextModel* GetText() const { return text.Get(); }
    const std::string& GetPresenterNotes() const { return presenterNotes.Get(); }

    void OnPropertyChanged(undoable::Property* property) override;
};

using SlideList = undoable::OwningListProperty<JSlideModel, tag_slideList>;

class JContentModel final : public JUndoable {
public:
    explicit JContentModel(JModelContext* context) : JUndoable(context), slides(this) {}

    SlideList slides;

    // The first slide in list order with this id, or null.
    JSlideModel* FindSlideById(TopicId id) const;
    // Null when the index is negative or past the last slide.
    JSlideModel* GetSlideAt(int index) const;
    int GetSlideCount() const { return static_cast<int>(slides.Size()); }

    void OnInserted(undoable::Property* list, undoable::ListNodeBase* node) override;
    void OnRemoved(undoable::Property* list, undoable::ListNodeBase* node) override;
    void OnMoved(undoable::Property* list, undoable::ListNodeBase* node) override;
};

class JThumbnailsModel final : public undoable::Fragment {
public:
    explicit JThumbnailsModel(undoable::LifecycledContainer* owner) : undoable::Fragment(owner), normal(this), branded(this) {}

    undoable::ValueProperty<ThumbnailsSet> normal;
    undoable::ValueProperty<ThumbnailsSet> branded;
};

class JTemplateModel final : public JUndoable {
public:
    explicit JTemplateModel(JModelContext* context)
        : JUndoable(context), name(this), defaultPalette(this), thumbnails(this), font(this, nullptr), props(this), space(this) {}

    undoable::ValueProperty<std::string> name;
    undoable::ValueProperty<Palette> defaultPalette;
    JThumbnailsModel thumbnails;
    undoable::ValueProperty<FontAsset*> font;
    undoable::ValueProperty<TemplateProps> props;
    undoable::ValueProperty<JSpaceModel> space;

    void OnPropertyChanged(undoable::Property* property) override;
};

class JModel final : public JUndoable {
public:
    explicit JModel(JModelContext* context);

    undoable::OwningRefProperty<JContentModel> content;
    undoable::OwningRefProperty<JTemplateModel> templateModel;
    undoable::ValueProperty<JTemplate*> templ;
    undoable::ValueProperty<BrandKitObject*> brandKit;

    JContentModel* GetContent() const { return content.Get(); }
    JTemplateModel* GetTemplateModel() const { return templateModel.Get(); }
    JTemplate* GetTemplate() const { return templ.Get(); }
    BrandKitObject* GetBrandKit() const { return brandKit.Get(); }

    void OnPropertyChanged(undoable::Property* property) override;
};

// Creates a model object inside the document's history so that undoing the step takes the
// creation back and redoing it brings the same object back. The caller links it where it belongs.
template <class T, class... Args>
T* CreateModelObject(undoable::History& history, JModelContext* context, Args&&... args) {
    using Transition = undoable::UndoableObject::StatusChange::Transition;
    auto* discard = static_cast<undoable::UndoableObject::StatusChange*>(
        history.RecordChange(std::make_unique<undoable::UndoableObject::StatusChange>(nullptr, Transition::None)));
    T* object = new T(context, std::forward<Args>(args)...);
    history.RegisterObject(object);
    discard->Set(object, Transition::Discard);
    history.RecordChange(std::make_unique<undoable::UndoableObject::StatusChange>(object, Transition::Activate));
    return object;
}

// One open document: its history, its objects and the root of its model.
class JDocument {
public:
    JDocument();
    ~JDocument();
    JDocument(const JDocument&) = delete;
    JDocument& operator=(const JDocument&) = delete;

    JModel* GetRoot() const { return root_; }
    JModelContext* GetContext() { return &context_; }
    undoable::History& GetHistory() { return history_; }
    void SetId(const std::string& id) { id_ = id; }
    const std::string& GetId() const { return id_; }

    // Closes the uncommitted changes as one undo entry keeping the description; returns the
    // newest entry's description, or null (and drops the description) when nothing was uncommitted.
    undoable::UserData* Commit(std::unique_ptr<undoable::UserData> description);
    undoable::UserData* Undo() { return history_.Undo(); }
    undoable::UserData* Redo() { return history_.Redo(); }
    bool HasUncommittedChanges() const { return history_.HasUncommittedChanges(); }
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    int64_t GetRevision() const { return history_.GetStateId(); }

    // The text of every slide that has a title, in slide order.
    std::vector<std::string> CollectSlideTexts() const;

    static constexpr uint64_t kUndoLimit = 50;

private:
    // The context outlives the history: objects reach it while the history takes them down.
    JModelContext context_;
    undoable::History history_;
    JModel* root_ = nullptr;
    std::string id_;
};

}  // namespace lorimo::nimbo::internal
