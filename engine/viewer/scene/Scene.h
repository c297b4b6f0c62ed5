#pragma once
// The viewer's view model of one opened document: the entity store that owns every scene object,
// the objects in drawing order, the named object groups, the overview topic, the background, the
// camera, the two compositing layer records and the spatial index, with the lookups, cached
// bounds and queries the views and the navigation read. It also keeps what its entities report
// back: the dirty flag with the camera last drawn, the objects whose bounds moved since the last
// frame with the listeners that hear about them, and the document's font table.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

class Document;
class SceneSpatialIndex;
class TopicNode;
class ZTopicContainer;
struct SceneBackground;

// Owns every scene object of one scene, in creation order, and finds them by id.
class SceneEntityStore {
public:
    SceneEntityStore();
    SceneEntityStore(const SceneEntityStore&) = delete;
    SceneEntityStore& operator=(const SceneEntityStore&) = delete;
    ~SceneEntityStore();

    // Constructs a T and keeps it. An id already taken keeps its first entity (one WARN line);
    // the new entity is kept and returned all the same. Never null.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        auto entity = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = entity.get();
        Add(std::move(entity));
        return raw;
    }

    ZObject* Find(const std::string& id) const;
    std::vector<ZObject*> GetAll() const;
    size_t Size() const { return entities_.size(); }
    // Empties the id map, then destroys the entities from the last to the first.
    void Clear();

private:
    void Add(std::unique_ptr<ZObject> entity);

    std::vector<std::unique_ptr<ZObject>> entities_;
    std::unordered_map<std::string, ZObject*> byId_;
};

// Placement of a compositing layer inside a target rectangle (fractions of it).
class SceneLayerParams {
public:
    using Vec2 = std::pair<float, float>;

    const Vec2& GetPosition() const { return position_; }
    const Vec2& GetSize() const { return size_; }
    float GetOpacity() const { return opacity_; }
    float GetCornerRadius() const { return cornerRadius_; }
    // 1 covers the layer and crops the image; any other value fits the image inside.
    int32_t GetFitMode() const { return fitMode_; }
    const Vec2& GetAnchor() const { return anchor_; }
    bool IsFlipped() const { return flipped_; }
    int32_t GetOption() const { return option_; }
    const Color& GetColor() const { return color_; }
    bool IsVisible() const { return visible_; }
    bool IsShown() const { return visible_ && opacity_ > 0.0f; }

    void SetPosition(const Vec2& v) { Set(position_, v); }
    void SetSize(const Vec2& v) { Set(size_, v); }
    void SetOpacity(float v) { Set(opacity_, v); }
    void SetCornerRadius(float v) { Set(cornerRadius_, v); }
    void SetFitMode(int32_t v) { Set(fitMode_, v); }
    void SetAnchor(const Vec2& v) { Set(anchor_, v); }
    void SetFlipped(bool v) { Set(flipped_, v); }
    void SetOption(int32_t v) { Set(option_, v); }
    void SetColor(const Color& v) { Set(color_, v); }
    void SetVisible(bool v) { Set(visible_, v); }

    bool HasChanged() const { return changed_; }
    void MarkChanged() { changed_ = true; }
    void ClearChanged() { changed_ = false; }

private:
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed_ = true;
    }

    Vec2 position_{0.0f, 0.0f};
    Vec2 size_{1.0f, 1.0f};
    float opacity_ = 1.0f;
    float cornerRadius_ = 0.0f;
    int32_t fitMode_ = 0;
    Vec2 anchor_{0.5f, 0.5f};
    bool flipped_ = false;
    int32_t option_ = 0;
    Color color_{0.0f, 0.0f, 0.0f, 1.0f};
    bool visible_ = true;
    bool changed_ = true;
};

// Behaviour of an object inside its parent topic, as the scene codes it. The document's order of
// the last two differs (surface before master).
enum TopicBehaviour : int32_t {
    kBehaviourContent = 0,
    kBehaviourCover = 1,
    kBehaviourVisual = 2,
    kBehaviourMaster = 3,
    kBehaviourSurface = 4,
};

class Scene {
public:
    using MovedListener = std::function<void(const std::vector<ZObject*>&)>;

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    // Store lookup; a miss logs a WARN line and gives null.
    virtual ZObject* FindObject(const std::string& id);
    // Objects whose bounds overlap the unit box around the point, highest depth first.
    virtual std::vector<ZObject*> QueryObjectsAt(const glm::dvec2& point);
    // Objects whose bounds overlap the box, highest depth first.
    virtual std::vector<ZObject*> QueryObjectsInBox(const Box2d& box);

    // Loading: reset, keep the flags and the document (not owned), then build the view model.
    void SetDocument(Document* document, const ViewerConfig& config);
    void Reset();

    const ViewerConfig& GetConfig() const { return config_; }
    Document* GetDocument() const { return document_; }
    SceneEntityStore& GetEntityStore() { return store_; }
    // Drawing order.
    const std::vector<ZObject*>& GetObjects() const { return objects_; }
    // A copy; an unknown id logs a WARN line and gives an empty list.
    std::vector<ZObject*> GetGroup(const std::string& id) const;

    TopicNode* GetOverviewTopic() const { return overviewTopic_; }
    void SetOverviewTopic(TopicNode* topic) { overviewTopic_ = topic; }
    ZTopicContainer* GetOverviewEntity() const;

    SceneBackground* GetBackground() const { return background_.get(); }
    void SetBackgroundOpacity(float opacity);
    float GetBackgroundOpacity() const;
    void SetContentOpacity(float opacity);
    float GetContentOpacity() const { return contentOpacity_; }

    SceneLayerParams& GetContentLayer() { return *contentLayer_; }
    SceneLayerParams& GetPresenterLayer() { return *presenterLayer_; }
    void ResetContentLayer();
    // Fresh defaults with fit mode 1.
    void ResetPresenterLayer();

    // Cached until something moves.
    Box2d GetContentBounds() { return ContentBounds(false); }
    Box2d GetPaddedContentBounds() { return ContentBounds(true); }
    Box2d GetObjectsBounds();
    void InvalidateBounds();

    // True only for a "vemba" document with on-canvas playback switched on.
    bool UsesOnCanvasPlayback() const;

    // Orders every topic's subtopics by the last path step that targets them.
    void SortTopicChildrenByPath(const ZPath& path);

    // Spatial index.
    void BuildSpatialIndex();
    SceneSpatialIndex* GetSpatialIndex() const { return spatialIndex_.get(); }
    // Once per frame: updates the index for the moved objects and tells the moved listeners.
    void ProcessMovedObjects();
    // Asks every object's view to load, objects the path shows first coming first.
    void LoadViewsInPathOrder(const ZPath& path, ViewLoadContext& context, const CameraTransitionFactory& flights);

    // The camera and its animator.
    void SetCamera(const Camera& camera) { camera_.SetCamera(camera); }
    const Camera& GetCamera() const { return camera_.GetCamera(); }
    CameraAnimator& GetCameraAnimator() { return camera_; }
    // Advances the camera animator to the frame time (seconds).
    void UpdateCamera(double time) { camera_.Update(time); }

    // Font table: a later report of a name replaces the earlier one.
    void AddFontClass(const std::string& name, const FontFaceId& face);
    const FontTable& GetFontTable() const { return fontTable_; }

    // Moved objects, in the order of the reports; an object may appear more than once.
    void MarkMoved(ZObject* object) { movedObjects_.push_back(object); }
    // A change report walks up an object's parents and stops at one that took it earlier in the same
    // round (ZObject::OnChildChanged). A round ends whenever that shortcut could miss something: a
    // cached bound is filled again, or the moved list is taken.
    uint64_t GetChangeRound() const { return changeRound_; }
    void EndChangeRound() { ++changeRound_; }
    const std::vector<ZObject*>& GetMovedObjects() const { return movedObjects_; }

    // Ids start at 1 and are never reused while the scene lives.
    uint32_t AddMovedListener(MovedListener listener);
    void RemoveMovedListener(uint32_t id);

    bool IsDirty();
    void SetDirty() { dirty_ = true; }
    void MarkClean();

private:
    struct Source;
    using SourceMap = std::unordered_map<const ZObject*, Source>;

    Box2d ContentBounds(bool padded);
    void CreateViewModel();
    void CreateZObjectEntities(SourceMap& sources);
    void CreateOverview(SourceMap& sources);
    void AddZObject(ZObject* object);
    void LinkGroupChildren(const SourceMap& sources);
    void BuildTopics(const SourceMap& sources);
    void LinkFrameChildren(const SourceMap& sources);
    void AttachToOverview();
    void CollectGroups(const SourceMap& sources);
    void CreateBackgroundFromDocument();

    ViewerConfig config_;
    Document* document_ = nullptr;
    FontTable fontTable_;
    SceneEntityStore store_;
    std::vector<ZObject*> objects_;
    std::unordered_map<std::string, std::vector<ZObject*>> groups_;
    TopicNode* overviewTopic_ = nullptr;
    std::vector<ZObject*> movedObjects_;
    uint64_t changeRound_ = 1;
    CameraAnimator camera_;
    Box2d contentBounds_;
    Box2d paddedContentBounds_;
    Box2d objectsBounds_;
    bool contentBoundsValid_ = false;
    bool paddedContentBoundsValid_ = false;
    bool objectsBoundsValid_ = false;
    std::unique_ptr<SceneBackground> background_;
    std::unique_ptr<SceneLayerParams> contentLayer_;
    std::unique_ptr<SceneLayerParams> presenterLayer_;
    std::unique_ptr<SceneSpatialIndex> spatialIndex_;
    std::unordered_map<uint32_t, MovedListener> movedListeners_;
    uint32_t listenerIdCounter_ = 0;
    float contentOpacity_ = 1.0f;
    Camera lastDrawnCamera_;
    bool dirty_ = true;
};

// The objects of the ids that name one, in the given order; the lookup logs the others.
std::vector<ZObject*> ObjectsFromIds(Scene& scene, const std::vector<tinyldom2::Ref>& ids);

// The baseline object of a linear smart structure, or null for anything else.
class ConvertSmartStructureVisitor final : public tinyldom2::SmartStructure::IConstSumVisitor {
public:
    ConvertSmartStructureVisitor(Scene& scene, ZObject*& result) : scene_(scene), result_(result) {}
    void visit(const tinyldom2::UnknownSmartStructure&) override { result_ = nullptr; }
    void visit(const tinyldom2::UnifiedSmartStructure&) override { result_ = nullptr; }
    void visit(const tinyldom2::LinearSmartStructure& value) override;
    void visit(const tinyldom2::ChainSmartStructure&) override { result_ = nullptr; }

private:
    Scene& scene_;
    ZObject*& result_;
};

// Runs the visitor on a smart structure that may be missing (null).
ZObject* ConvertSmartStructure(Scene& scene, const tinyldom2::SmartStructure* structure);

}  // namespace lorimo::viewer
