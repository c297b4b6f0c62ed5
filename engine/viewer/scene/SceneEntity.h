#pragma once
// Scene objects: the viewer's counterpart of every document object. SceneEntity carries the state
// that changes while the scene lives (placement, opacity, visibility, depth, tint); ZObject adds
// the kind code, the id, the place in the object tree and the component getters. The components
// are plain data filled once from the document object and its resolved style.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/Model.h"
#include "engine/document/StyleIndex.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Transform.h"
#include "engine/viewer/scene/views/View.h"

namespace lorimo::viewer {

class Scene;
class ZObject;
class ZObjectWithCachedBounds;
class ZSmartObjectFrame;
class HasTextComponent;

// The viewer's kind codes; they are not the document's constructor order.
enum ZObjectType : int32_t {
    kZUnknown = 0,
    kZGroup = 1,
    kZPlaceholder = 2,
    kZBracketFrame = 3,
    kZRectangleFrame = 4,
    kZCircleFrame = 5,
    kZInvisibleFrame = 6,
    kZZoomArea = 7,
    kZLine = 8,
    kZSwfGraphics = 9,
    kZImage = 10,
    kZSquare = 11,
    kZCircle = 12,
    kZTriangle = 13,
    kZArrow = 14,
    kZText = 15,
    kZVideoExternal = 16,
    kZVideoEmbedded = 17,
    kZMarker = 18,
    kZPencil = 19,
    kZPdf = 20,
    kZChartPdf = 21,
    kZSlide = 22,
    kZShape = 23,
    kZTopicContainer = 24,
    kZAnimatedImage = 25,
    kZRichText = 26,
    kZSmartObjectFrame = 27,
};

// The viewer kind a document object of constructor `documentKind` becomes; zVideo gives the
// external kind and zSmartObject the frame kind, the only ones the scene makes of them. 0 for an
// unknown constructor.
int32_t ViewerKindOfDocumentKind(int32_t documentKind);

// The tint of a style's colour filter (all zeros for anything but a solid colour blend).
Color ColorFilterOfStyle(tinyldom2::StyleRef style);

// Components without media or text.
struct HasPaddingComponent {
    double padding = 0;
};

struct HasBorderComponent {
    double borderThickness = 0;
    double borderAlpha = 0;
    Color24 borderColor;
    HasBorderComponent() = default;
    explicit HasBorderComponent(tinyldom2::StyleRef style);
};

struct HasFillComponent {
    enum FillKind : int32_t { kLinear = 0, kRadial = 1, kSolid = 2 };
    int32_t fillKind = kSolid;
    double alpha = 0;
    double gradEndAlpha = 0;
    double gradStartAlpha = 0;
    Color24 color;
    Color24 gradEndColor;
    Color24 gradStartColor;
    HasFillComponent() = default;
    explicit HasFillComponent(tinyldom2::StyleRef style);
};

struct HasThicknessComponent {
    double thickness = 0;
    HasThicknessComponent() = default;
    explicit HasThicknessComponent(tinyldom2::StyleRef style);
};

struct HasCornerRadiusComponent {
    double cornerRadius = 0;
    explicit HasCornerRadiusComponent(tinyldom2::StyleRef style);
};

struct HasRadiusComponent {
    double radius = 0;
    explicit HasRadiusComponent(tinyldom2::StyleRef style);
};

struct HasShadowComponent {
    bool enabled = false;
    float offsetX = 0;
    float offsetY = 0;
    float spread = 0;
    float radius = 0;
    float alpha = 0;
    Color color;
    explicit HasShadowComponent(tinyldom2::StyleRef style);
};

struct CurvedLineComponent {
    double startEndDistance = 0;
    double arcHeight = 0;
    explicit CurvedLineComponent(const tinyldom2::CurvedLine& line)
        : startEndDistance(line.startEndDistance()), arcHeight(line.arcHeight()) {}
};

struct CurvedLineWithThicknessComponent : HasThicknessComponent, CurvedLineComponent {
    CurvedLineWithThicknessComponent(tinyldom2::StyleRef style, const tinyldom2::CurvedLine& line)
        : HasThicknessComponent(style), CurvedLineComponent(line) {}
};

struct ConnectorComponent {
    bool degenerateInvisible = false;
    explicit ConnectorComponent(const tinyldom2::Connector& c) : degenerateInvisible(c.degenerateInvisible()) {}
};

struct LockableComponent {
    bool locked = false;
    explicit LockableComponent(const tinyldom2::Lockable& l) : locked(l.locked()) {}
};

struct PossiblyPlaceholderComponent {
    bool isPlaceholder = false;
    bool showPlaceholderInPresentMode = false;
    explicit PossiblyPlaceholderComponent(const tinyldom2::PossiblyPlaceholder& p)
        : isPlaceholder(p.isPlaceholder()), showPlaceholderInPresentMode(p.showPlaceholderInPresentMode()) {}
};

struct HasHyperlinkComponent {
    std::string hyperlink;
    explicit HasHyperlinkComponent(const tinyldom2::HasHyperlink& h) : hyperlink(h.hyperlink()) {}
    bool HasHyperlink() const { return !hyperlink.empty(); }
};

struct RectangularComponent {
    double width = 0;
    double height = 0;
    explicit RectangularComponent(const tinyldom2::Rectangular& r) : width(r.width()), height(r.height()) {}
    // Centred on the local origin.
    Box2f GetRectangleBounds() const;
};

struct CircularComponent {
    double radius = 0;
    explicit CircularComponent(const tinyldom2::Circular& c) : radius(c.radius()) {}
};

struct HasPointsComponent {
    std::vector<std::pair<double, double>> points;
    explicit HasPointsComponent(const tinyldom2::HasPoints& p);
};

class SceneEntity {
public:
    SceneEntity(int32_t tag, Scene* scene, const SimilarityTransform& transform, const Color& colorFilter);
    SceneEntity(const SceneEntity&) = delete;
    SceneEntity& operator=(const SceneEntity&) = delete;
    virtual ~SceneEntity();

    virtual Box2f GetLocalBounds() const = 0;
    virtual bool IsFlipped() const { return false; }
    virtual const SimilarityTransform& GetTransform() const { return transform_; }
    // A not-a-number opacity counts as visible.
    virtual bool IsVisible() const { return visible_ && !(opacity_ == 0.0f); }

    int32_t GetTag() const { return tag_; }
    Scene* GetScene() const { return scene_; }
    IntrusiveListHook& GetListHook() { return listHook_; }

    float GetOpacity() const { return opacity_; }
    void SetOpacity(float opacity);
    bool GetVisibleFlag() const { return visible_; }
    void SetVisible(bool visible);
    int32_t GetDepth() const { return depth_; }
    void SetDepth(int32_t depth);

    void SetTransform(const SimilarityTransform& transform);
    bool IsTransformChanged() const { return transformChanged_; }
    void ClearTransformChanged() { transformChanged_ = false; }

    const Color& GetColorFilter() const { return colorFilter_; }
    void SetColorFilter(const Color& color);
    bool IsColorFilterChanged() const { return colorFilterChanged_; }
    void ClearColorFilterChanged() { colorFilterChanged_ = false; }

    View* GetView() const { return view_; }
    void SetView(View* view) { view_ = view; }

    // The attached view's bounds, else the object's own local bounds.
    Box2f GetBounds() const;
    OrientedBox GetWorldBox() const;
    Box2d GetWorldBounds() const;

private:
    void MarkSceneDirty();

    IntrusiveListHook listHook_;
    int32_t tag_;
    Scene* scene_;
    int32_t depth_ = -1;
    float opacity_ = 1.0f;
    bool visible_ = true;
    SimilarityTransform transform_;
    bool transformChanged_ = true;
    Color colorFilter_;
    bool colorFilterChanged_ = true;
    View* view_ = nullptr;
};

class ZObject : public SceneEntity, public HasPaddingComponent {
public:
    // From a document object: id, transform and padding from the object and its style.
    ZObject(Scene* scene, const tinyldom2::ZObject& object, tinyldom2::StyleRef style, const Color& colorFilter,
            int32_t type);
    explicit ZObject(Scene* scene);
    ZObject(Scene* scene, std::string id, int32_t type);
    ZObject(Scene* scene, std::string id, const SimilarityTransform& transform, const Color& colorFilter, int32_t type,
            double padding);

    int32_t GetType() const { return type_; }
    const std::string& GetId() const { return id_; }
    int32_t GetTopicBehaviour() const { return topicBehaviour_; }
    void SetTopicBehaviour(int32_t behaviour) { topicBehaviour_ = behaviour; }
    int32_t GetSceneIndex() const { return sceneIndex_; }
    void SetSceneIndex(int32_t index) { sceneIndex_ = index; }

    ZObject* GetParent() const { return parent_; }
    // Linking a child also tells its new parent (AddChild or SetChildren), which keeps every
    // object that took a change in the current round below parents that took it too.
    void SetParent(ZObject* parent) { parent_ = parent; }
    bool HasParent() const { return parent_ != nullptr; }
    const std::vector<ZObject*>& GetChildren() const { return children_; }
    bool HasChildren() const { return !children_.empty(); }
    // Neither sets the child's parent: the caller links both ways.
    void SetChildren(std::vector<ZObject*> children);
    void AddChild(ZObject* child);

    ZSmartObjectFrame* GetFrame() const { return frame_; }
    void SetFrame(ZSmartObjectFrame* frame) { frame_ = frame; }
    int32_t GetFrameRole() const { return frameRole_; }
    void SetFrameRole(int32_t role) { frameRole_ = role; }

    // The object's drawing changed: report it as moved and tell the parents.
    void MarkChanged();
    bool CanHaveChildren() const;

    virtual HasHyperlinkComponent* GetHyperlinkComponent() { return nullptr; }
    virtual PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() { return nullptr; }
    virtual ConnectorComponent* GetConnectorComponent() { return nullptr; }
    virtual HasTextComponent* GetTextComponent() { return nullptr; }
    virtual LockableComponent* GetLockableComponent() { return nullptr; }
    virtual HasShadowComponent* GetShadowComponent() { return nullptr; }
    // Something below this object changed: this object and each parent above it take their part
    // (objects with cached bounds drop them and report themselves moved), the outermost first. The
    // walk up is a loop, and stops at an object that took its part earlier in the same change round
    // of the scene (everything above it did so too), so that building a deep chain is linear; a
    // cycle of parent links is walked once.
    void OnChildChanged();

protected:
    // This object's own part of a change below it.
    virtual void TakeChildChange() {}

private:
    friend class ZObjectWithCachedBounds;
    // This object as one with cached bounds, or null.
    virtual const ZObjectWithCachedBounds* AsObjectWithCachedBounds() const { return nullptr; }

    int32_t type_;
    int32_t topicBehaviour_ = 0;
    std::string id_;
    int32_t sceneIndex_ = -1;
    ZObject* parent_ = nullptr;
    std::vector<ZObject*> children_;
    ZSmartObjectFrame* frame_ = nullptr;
    int32_t frameRole_ = 0;
    bool busy_ = false;           // on the current walk up
    uint64_t changeRound_ = 0;    // the scene's change round in which this object last took its part

    friend class ZGroup;
    friend class ZTopicContainer;
};

// A scene object whose local bounds come from other objects' bounds (a group's from its children, a
// topic container's from its topics) and are kept until something below it changes. However deep
// such objects nest, the bounds are filled bottom-up in a loop, never by one call per level; an
// object read again while its own bounds are computed (a cycle of links) adds nothing.
class ZObjectWithCachedBounds : public ZObject {
public:
    using ZObject::ZObject;
    Box2f GetLocalBounds() const final;

protected:
    // The objects whose bounds ComputeLocalBounds reads (through GetWorldBounds or GetWorldBox).
    virtual void AppendBoundsInputs(std::vector<const ZObject*>& inputs) const = 0;
    // The bounds from the inputs; each input's own bounds are filled already when this runs.
    virtual Box2f ComputeLocalBounds() const = 0;
    void TakeChildChange() override;

private:
    const ZObjectWithCachedBounds* AsObjectWithCachedBounds() const override { return this; }
    void FillBoundsBottomUp() const;

    mutable Box2f cachedBounds_;
    mutable bool boundsValid_ = false;
    mutable bool computing_ = false;
};

// Debug text.
const char* ZObjectTypeName(int32_t type);  // "" outside 0..27
void WriteZObjectType(std::ostream& os, int32_t type);
void WriteZObject(std::ostream& os, const ZObject& object);
std::string ToDebugString(const ZObject* object, const std::string& fallback);
std::string DescribeObjectOrOverview(const ZObject* const* object, const std::string& fallback);
std::string GetObjectId(const ZObject* object);

// Every descendant, each child list in document order, deeper lists last in first out. An object
// reached twice (a cycle or a shared child) is listed once.
std::vector<ZObject*> CollectDescendants(const ZObject* object);

}  // namespace lorimo::viewer
