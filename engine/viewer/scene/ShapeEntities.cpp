#include "engine/viewer/scene/ShapeEntities.h"

#include "engine/document/StyleProperties.h"
#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// Model ShapeType entries in table order: custom, oval, rectangle, triangle.
int32_t ShapeKindOf(const tl::ShapeType& type) {
    if (type.extensionLevel() == 2) return ZShape::kUnknown;
    switch (type.index) {
        case 0: return ZShape::kCustom;
        case 1: return ZShape::kOval;
        case 2: return ZShape::kRectangle;
        case 3: return ZShape::kTriangle;
        default: return ZShape::kUnknown;
    }
}

std::string SvgPathOf(const tl::ShapeData* data) {
    struct Visitor final : tl::ShapeData::IConstSumVisitor {
        std::string path;
        void visit(const tl::UnknownShapeData&) override {}
        void visit(const tl::SvgPath& svg) override { path = svg.d(); }
    } visitor;
    if (data) data->accept(visitor);
    return visitor.path;
}

bool FrameBackgroundVisible(const tl::SmartObjectDescription* description) {
    struct Visitor final : tl::SmartObjectDescription::IConstSumVisitor {
        bool visible = true;
        void visit(const tl::UnknownSmartObjectDescription&) override {}
        void visit(const tl::SmartList&) override {}
        void visit(const tl::SmartListItem&) override {}
        void visit(const tl::Frame& frame) override { visible = frame.backgroundVisible(); }
    } visitor;
    if (description) description->accept(visitor);
    return visitor.visible;
}

}  // namespace

ZGroup::ZGroup(Scene* scene, const tl::ZGroup& object, tl::StyleRef style)
    : ZObjectWithCachedBounds(scene, object, style, Color(), kZGroup) {}

void ZGroup::AppendBoundsInputs(std::vector<const ZObject*>& inputs) const {
    for (const ZObject* child : children_) {
        if (child) inputs.push_back(child);
    }
}

Box2f ZGroup::ComputeLocalBounds() const {
    if (children_.empty()) return Box2f(0.0f, 0.0f);
    const SimilarityTransform& t = GetTransform();
    Box2d box;
    for (const ZObject* child : children_) {
        if (!child) continue;
        box.Extend(child->GetWorldBounds().Offset(glm::dvec2(-t.position.x, -t.position.y)));
    }
    if (!box.IsEmpty()) box = box.ScaleAboutCenter(1.0 / t.scale);
    return Box2f(static_cast<float>(box.minX), static_cast<float>(box.minY), static_cast<float>(box.maxX),
                 static_cast<float>(box.maxY));
}

ZPlaceholder::ZPlaceholder(Scene* scene, const tl::ZPlaceholder& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZPlaceholder), HasBorderComponent(style), RectangularComponent(object) {}

ZBracketFrame::ZBracketFrame(Scene* scene, const tl::ZBracketFrame& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZBracketFrame),
      HasBorderComponent(style),
      HasFillComponent(style),
      HasThicknessComponent(style),
      RectangularComponent(object),
      LockableComponent(object) {}

ZRectangleFrame::ZRectangleFrame(Scene* scene, const tl::ZRectangleFrame& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZRectangleFrame),
      HasBorderComponent(style),
      HasFillComponent(style),
      HasRadiusComponent(style),
      RectangularComponent(object) {}

ZCircleFrame::ZCircleFrame(Scene* scene, const tl::ZCircleFrame& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZCircleFrame),
      HasBorderComponent(style),
      HasFillComponent(style),
      HasThicknessComponent(style),
      RectangularComponent(object) {}

ZInvisibleFrame::ZInvisibleFrame(Scene* scene, const tl::ZInvisibleFrame& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZInvisibleFrame),
      HasBorderComponent(style),
      HasFillComponent(style),
      RectangularComponent(object) {}

ZZoomArea::ZZoomArea(Scene* scene, const tl::ZZoomArea& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZZoomArea), RectangularComponent(object) {}

ZLine::ZLine(Scene* scene, const tl::ZLine& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZLine),
      CurvedLineWithThicknessComponent(style, object),
      HasFillComponent(style),
      ConnectorComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

ZSquare::ZSquare(Scene* scene, const tl::ZSquare& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZSquare),
      HasBorderComponent(style),
      HasFillComponent(style),
      RectangularComponent(object) {}

ZCircle::ZCircle(Scene* scene, const tl::ZCircle& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZCircle),
      CircularComponent(object),
      HasBorderComponent(style),
      HasFillComponent(style),
      HasThicknessComponent(style) {}

Box2f ZCircle::GetLocalBounds() const {
    const float r = static_cast<float>(radius);
    return Box2f(-r, -r, r, r);
}

ZTriangle::ZTriangle(Scene* scene, const tl::ZTriangle& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZTriangle),
      HasBorderComponent(style),
      HasFillComponent(style),
      RectangularComponent(object) {}

ZArrow::ZArrow(Scene* scene, const tl::ZArrow& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZArrow),
      CurvedLineWithThicknessComponent(style, object),
      HasBorderComponent(style),
      HasFillComponent(style),
      ConnectorComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

ZMarker::ZMarker(Scene* scene, const tl::ZMarker& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZMarker),
      HasFillComponent(style),
      HasPointsComponent(object),
      HasThicknessComponent(style) {}

ZPencil::ZPencil(Scene* scene, const tl::ZPencil& object, tl::StyleRef style)
    : ZObject(scene, object, style, Color(), kZPencil),
      HasFillComponent(style),
      HasPointsComponent(object),
      HasThicknessComponent(style) {}

ZShape::ZShape(Scene* scene, const tl::ZShape& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZShape),
      HasBorderComponent(style),
      HasFillComponent(style),
      RectangularComponent(object),
      HasThicknessComponent(style),
      HasCornerRadiusComponent(style),
      HasHyperlinkComponent(object),
      LockableComponent(object),
      HasShadowComponent(style),
      shapeKind_(ShapeKindOf(object.shapeType())) {
    if (object.customShape()) customPath_ = SvgPathOf(object.customShape()->get());
}

ZSmartObject::ZSmartObject(Scene* scene, const tl::ZSmartObject& object, tl::StyleRef style, int32_t type)
    : ZObject(scene, object, style, Color(), type), LockableComponent(object), RectangularComponent(object) {}

ZSmartObjectFrame::ZSmartObjectFrame(Scene* scene, const tl::ZSmartObject& object, tl::StyleRef style)
    : ZSmartObject(scene, object, style, kZSmartObjectFrame),
      backgroundVisible_(FrameBackgroundVisible(object.description().get())) {}

}  // namespace lorimo::viewer
