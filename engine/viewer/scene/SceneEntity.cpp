#include "engine/viewer/scene/SceneEntity.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "engine/document/StyleProperties.h"
#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// The viewer kind by document constructor (zGroup 0 ... zSmartObject 25).
constexpr int32_t kViewerKindByDocumentKind[26] = {
    kZGroup,          kZBracketFrame, kZCircle,       kZCircleFrame,   kZInvisibleFrame, kZZoomArea,
    kZShape,          kZRectangleFrame, kZSquare,     kZTriangle,      kZSwfGraphics,    kZPdf,
    kZChartPdf,       kZImage,        kZPlaceholder,  kZLine,          kZArrow,          kZText,
    kZRichText,       kZVideoExternal, kZMarker,      kZPencil,        kZTopicContainer, kZSlide,
    kZAnimatedImage,  kZSmartObjectFrame,
};

constexpr const char* kTypeNames[28] = {
    "Unknown",  "Group",  "Placeholder", "BracketFrame", "RectangleFrame", "CircleFrame",   "InvisibleFrame",
    "ZoomArea", "Line",   "SwfGraphics", "Image",        "Square",         "Circle",        "Triangle",
    "Arrow",    "Text",   "VideoExternal", "VideoEmbedded", "Marker",      "Pencil",        "Pdf",
    "ChartPdf", "Slide",  "Shape",       "TopicContainer", "AnimatedImage", "RichText",     "SmartObjectFrame",
};

// Model FillType entries in table order: linear, radial, solid; anything else is solid.
int32_t FillKindOf(const tl::FillType& type) {
    if (type.extensionLevel() == 2) return HasFillComponent::kSolid;
    switch (type.index) {
        case 0: return HasFillComponent::kLinear;
        case 1: return HasFillComponent::kRadial;
        default: return HasFillComponent::kSolid;
    }
}

}  // namespace

Color ColorFilterOfStyle(tl::StyleRef style) { return ConvertColorFilter(tl::resolveStyleColorFilter(style).get()); }

int32_t ViewerKindOfDocumentKind(int32_t documentKind) {
    if (documentKind < 0 || documentKind >= 26) return kZUnknown;
    return kViewerKindByDocumentKind[documentKind];
}

HasBorderComponent::HasBorderComponent(tl::StyleRef style)
    : borderThickness(tl::resolveStyleBorderThickness(style)),
      borderAlpha(tl::resolveStyleBorderAlpha(style)),
      borderColor(ToColor24(tl::resolveStyleBorderColor(style))) {}

HasFillComponent::HasFillComponent(tl::StyleRef style)
    : fillKind(FillKindOf(tl::resolveStyleFillType(style))),
      alpha(tl::resolveStyleAlpha(style)),
      gradEndAlpha(tl::resolveStyleGradEndAlpha(style)),
      gradStartAlpha(tl::resolveStyleGradStartAlpha(style)),
      color(ToColor24(tl::resolveStyleColor(style))),
      gradEndColor(ToColor24(tl::resolveStyleGradEndColor(style))),
      gradStartColor(ToColor24(tl::resolveStyleGradStartColor(style))) {}

HasThicknessComponent::HasThicknessComponent(tl::StyleRef style) : thickness(tl::resolveStyleThickness(style)) {}

HasCornerRadiusComponent::HasCornerRadiusComponent(tl::StyleRef style)
    : cornerRadius(tl::resolveStyleCornerRadius(style)) {}

HasRadiusComponent::HasRadiusComponent(tl::StyleRef style) : radius(tl::resolveStyleRadius(style)) {}

HasShadowComponent::HasShadowComponent(tl::StyleRef style)
    : offsetX(static_cast<float>(tl::resolveStyleDropShadowOffsetX(style))),
      offsetY(static_cast<float>(tl::resolveStyleDropShadowOffsetY(style))),
      spread(static_cast<float>(tl::resolveStyleDropShadowSpread(style))),
      radius(static_cast<float>(tl::resolveStyleDropShadowRadius(style))),
      alpha(static_cast<float>(tl::resolveStyleDropShadowAlpha(style))),
      color(Color::FromColor24(ToColor24(tl::resolveStyleDropShadowColor(style)), 1.0f)) {
    enabled = !(alpha == 0.0f);
}

Box2f RectangularComponent::GetRectangleBounds() const {
    const float hx = static_cast<float>(width) * 0.5f;
    const float hy = static_cast<float>(height) * 0.5f;
    return Box2f(-hx, -hy, hx, hy);
}

HasPointsComponent::HasPointsComponent(const tl::HasPoints& p) {
    points.reserve(p.points().size());
    for (const tl::Point& point : p.points()) points.emplace_back(point.x, point.y);
}

SceneEntity::SceneEntity(int32_t tag, Scene* scene, const SimilarityTransform& transform, const Color& colorFilter)
    : tag_(tag), scene_(scene), transform_(transform), colorFilter_(colorFilter) {}

SceneEntity::~SceneEntity() = default;

void SceneEntity::MarkSceneDirty() {
    if (scene_) scene_->SetDirty();
}

void SceneEntity::SetOpacity(float opacity) {
    if (opacity == opacity_) return;  // a NaN on either side counts as a change
    opacity_ = opacity;
    MarkSceneDirty();
}

void SceneEntity::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    MarkSceneDirty();
}

void SceneEntity::SetDepth(int32_t depth) {
    if (depth == depth_) return;
    depth_ = depth;
    MarkSceneDirty();
}

void SceneEntity::SetTransform(const SimilarityTransform& transform) {
    if (transform == transform_) return;
    transform_ = transform;
    transformChanged_ = true;
    MarkSceneDirty();
}

void SceneEntity::SetColorFilter(const Color& color) {
    if (color == colorFilter_) return;
    colorFilter_ = color;
    colorFilterChanged_ = true;
    MarkSceneDirty();
}

Box2f SceneEntity::GetBounds() const { return view_ ? view_->GetBounds() : GetLocalBounds(); }

OrientedBox SceneEntity::GetWorldBox() const {
    const Box2f b = GetBounds();
    return OrientedBox(Box2d(b.minX, b.minY, b.maxX, b.maxY), GetTransform());
}

Box2d SceneEntity::GetWorldBounds() const {
    glm::dvec2 corners[4];
    GetWorldBox().GetCorners(corners);
    Box2d box;
    for (const glm::dvec2& c : corners) box.Extend(c);
    return box;
}

ZObject::ZObject(Scene* scene, const tl::ZObject& object, tl::StyleRef style, const Color& colorFilter, int32_t type)
    : SceneEntity(0, scene, TransformFromLdom(object.localToWorld()), colorFilter),
      type_(type),
      id_(object.id()) {
    padding = tl::resolveStylePadding(style);
}

ZObject::ZObject(Scene* scene) : ZObject(scene, std::string(), kZUnknown) {}

ZObject::ZObject(Scene* scene, std::string id, int32_t type)
    : ZObject(scene, std::move(id), SimilarityTransform(), Color(), type, 0.0) {}

ZObject::ZObject(Scene* scene, std::string id, const SimilarityTransform& transform, const Color& colorFilter,
                 int32_t type, double padding_)
    : SceneEntity(0, scene, transform, colorFilter), type_(type), id_(std::move(id)) {
    padding = padding_;
}

void ZObject::SetChildren(std::vector<ZObject*> children) {
    if (&children != &children_) children_ = std::move(children);
    OnChildChanged();
}

void ZObject::AddChild(ZObject* child) {
    children_.push_back(child);
    OnChildChanged();
}

void ZObject::MarkChanged() {
    if (GetScene()) GetScene()->MarkMoved(this);
    if (parent_) parent_->OnChildChanged();
}

bool ZObject::CanHaveChildren() const {
    switch (type_) {
        case kZGroup: case kZBracketFrame: case kZRectangleFrame: case kZCircleFrame: case kZInvisibleFrame:
        case kZSquare: case kZCircle: case kZTriangle: case kZTopicContainer:
            return true;
        default:
            return false;
    }
}

void ZObject::OnChildChanged() {
    Scene* scene = GetScene();
    const uint64_t round = scene ? scene->GetChangeRound() : 0;
    std::vector<ZObject*> chain;
    for (ZObject* o = this; o && !o->busy_; o = o->parent_) {
        if (scene && o->GetScene() == scene && o->changeRound_ == round) break;
        o->busy_ = true;
        chain.push_back(o);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ZObject* o = *it;
        o->busy_ = false;
        if (scene && o->GetScene() == scene) o->changeRound_ = round;
        o->TakeChildChange();
    }
}

Box2f ZObjectWithCachedBounds::GetLocalBounds() const {
    if (boundsValid_) return cachedBounds_;
    // Read again while computed: the links form a cycle through this object.
    if (computing_) return Box2f();
    FillBoundsBottomUp();
    return cachedBounds_;
}

void ZObjectWithCachedBounds::FillBoundsBottomUp() const {
    // Depth first over the inputs whose bounds are missing, each object computed after all of its
    // inputs. The objects on the current path are marked as computing, as a recursive walk would
    // have them: an input among them is a cycle and is not entered again.
    struct Step {
        const ZObjectWithCachedBounds* object;
        bool expanded;
    };
    std::vector<Step> stack{{this, false}};
    std::vector<const ZObject*> inputs;
    while (!stack.empty()) {
        const Step step = stack.back();
        const ZObjectWithCachedBounds* o = step.object;
        if (step.expanded) {
            stack.pop_back();
            const Box2f bounds = o->ComputeLocalBounds();
            o->computing_ = false;
            o->cachedBounds_ = bounds;
            o->boundsValid_ = true;
            // A change below this object must reach it again.
            if (Scene* scene = o->GetScene()) scene->EndChangeRound();
            continue;
        }
        if (o->boundsValid_ || o->computing_) {
            stack.pop_back();
            continue;
        }
        stack.back().expanded = true;
        o->computing_ = true;
        inputs.clear();
        o->AppendBoundsInputs(inputs);
        // Reversed, so that the first input is computed first.
        for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
            const ZObject* input = *it;
            // An input with a view is read through the view's bounds, not its own.
            if (!input || input->GetView()) continue;
            const ZObjectWithCachedBounds* cached = input->AsObjectWithCachedBounds();
            if (cached && !cached->boundsValid_ && !cached->computing_) stack.push_back({cached, false});
        }
    }
}

void ZObjectWithCachedBounds::TakeChildChange() {
    boundsValid_ = false;
    if (Scene* scene = GetScene()) scene->MarkMoved(this);
}

const char* ZObjectTypeName(int32_t type) { return type >= 0 && type <= 27 ? kTypeNames[type] : ""; }

void WriteZObjectType(std::ostream& os, int32_t type) { os << ZObjectTypeName(type); }

void WriteZObject(std::ostream& os, const ZObject& object) {
    os << "[";
    WriteZObjectType(os, object.GetType());
    os << " id:" << object.GetId() << "]";
}

std::string ToDebugString(const ZObject* object, const std::string& fallback) {
    if (!object) return fallback;
    std::ostringstream os;
    WriteZObject(os, *object);
    return os.str();
}

std::string DescribeObjectOrOverview(const ZObject* const* object, const std::string& fallback) {
    if (!object) return fallback;
    return ToDebugString(*object, "[Overview]");
}

std::string GetObjectId(const ZObject* object) { return object ? object->GetId() : std::string(); }

std::vector<ZObject*> CollectDescendants(const ZObject* object) {
    std::vector<ZObject*> result;
    if (!object) return result;
    std::unordered_set<const ZObject*> seen{object};
    std::vector<const ZObject*> stack{object};
    while (!stack.empty()) {
        const ZObject* top = stack.back();
        stack.pop_back();
        for (ZObject* child : top->GetChildren()) {
            if (!child || !seen.insert(child).second) continue;
            stack.push_back(child);
            result.push_back(child);
        }
    }
    return result;
}

}  // namespace lorimo::viewer
