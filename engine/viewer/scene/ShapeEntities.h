#pragma once
// Scene objects of groups, shapes, lines, frames and smart-object frames.

#include <string>
#include <vector>

#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

class ZGroup final : public ZObjectWithCachedBounds {
public:
    ZGroup(Scene* scene, const tinyldom2::ZGroup& object, tinyldom2::StyleRef style);

protected:
    // The children's world bounds in the group's frame without its rotation; a zero box without
    // children.
    void AppendBoundsInputs(std::vector<const ZObject*>& inputs) const override;
    Box2f ComputeLocalBounds() const override;
};

class ZPlaceholder final : public ZObject, public HasBorderComponent, public RectangularComponent {
public:
    ZPlaceholder(Scene* scene, const tinyldom2::ZPlaceholder& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZBracketFrame final : public ZObject,
                            public HasBorderComponent,
                            public HasFillComponent,
                            public HasThicknessComponent,
                            public RectangularComponent,
                            public LockableComponent {
public:
    ZBracketFrame(Scene* scene, const tinyldom2::ZBracketFrame& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
    LockableComponent* GetLockableComponent() override { return this; }
};

class ZRectangleFrame final : public ZObject,
                              public HasBorderComponent,
                              public HasFillComponent,
                              public HasRadiusComponent,
                              public RectangularComponent {
public:
    ZRectangleFrame(Scene* scene, const tinyldom2::ZRectangleFrame& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZCircleFrame final : public ZObject,
                           public HasBorderComponent,
                           public HasFillComponent,
                           public HasThicknessComponent,
                           public RectangularComponent {
public:
    ZCircleFrame(Scene* scene, const tinyldom2::ZCircleFrame& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZInvisibleFrame final : public ZObject,
                              public HasBorderComponent,
                              public HasFillComponent,
                              public RectangularComponent {
public:
    ZInvisibleFrame(Scene* scene, const tinyldom2::ZInvisibleFrame& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZZoomArea final : public ZObject, public RectangularComponent {
public:
    ZZoomArea(Scene* scene, const tinyldom2::ZZoomArea& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZLine final : public ZObject,
                    public CurvedLineWithThicknessComponent,
                    public HasFillComponent,
                    public ConnectorComponent,
                    public LockableComponent,
                    public HasShadowComponent {
public:
    ZLine(Scene* scene, const tinyldom2::ZLine& object, tinyldom2::StyleRef style);
    // The drawn extent comes from the view.
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
    ConnectorComponent* GetConnectorComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

class ZSquare final : public ZObject, public HasBorderComponent, public HasFillComponent, public RectangularComponent {
public:
    ZSquare(Scene* scene, const tinyldom2::ZSquare& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZCircle final : public ZObject,
                      public CircularComponent,
                      public HasBorderComponent,
                      public HasFillComponent,
                      public HasThicknessComponent {
public:
    ZCircle(Scene* scene, const tinyldom2::ZCircle& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override;
};

class ZTriangle final : public ZObject, public HasBorderComponent, public HasFillComponent, public RectangularComponent {
public:
    ZTriangle(Scene* scene, const tinyldom2::ZTriangle& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
};

class ZArrow final : public ZObject,
                     public CurvedLineWithThicknessComponent,
                     public HasBorderComponent,
                     public HasFillComponent,
                     public ConnectorComponent,
                     public LockableComponent,
                     public HasShadowComponent {
public:
    ZArrow(Scene* scene, const tinyldom2::ZArrow& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
    ConnectorComponent* GetConnectorComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

class ZMarker final : public ZObject, public HasFillComponent, public HasPointsComponent, public HasThicknessComponent {
public:
    ZMarker(Scene* scene, const tinyldom2::ZMarker& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
};

class ZPencil final : public ZObject, public HasFillComponent, public HasPointsComponent, public HasThicknessComponent {
public:
    ZPencil(Scene* scene, const tinyldom2::ZPencil& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
};

class ZShape final : public ZObject,
                     public HasBorderComponent,
                     public HasFillComponent,
                     public RectangularComponent,
                     public HasThicknessComponent,
                     public HasCornerRadiusComponent,
                     public HasHyperlinkComponent,
                     public LockableComponent,
                     public HasShadowComponent {
public:
    enum ShapeKind : int32_t { kUnknown = 0, kOval = 1, kRectangle = 2, kTriangle = 3, kCustom = 4 };
    ZShape(Scene* scene, const tinyldom2::ZShape& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
    int32_t GetShapeKind() const { return shapeKind_; }
    // The SVG path data of a custom shape; empty otherwise.
    const std::string& GetCustomPath() const { return customPath_; }

private:
    int32_t shapeKind_ = kUnknown;
    std::string customPath_;
};

class ZSmartObject : public ZObject, public LockableComponent, public RectangularComponent {
public:
    Box2f GetLocalBounds() const override { return GetRectangleBounds(); }
    LockableComponent* GetLockableComponent() override { return this; }

protected:
    ZSmartObject(Scene* scene, const tinyldom2::ZSmartObject& object, tinyldom2::StyleRef style, int32_t type);
};

class ZSmartObjectFrame final : public ZSmartObject {
public:
    // The description must be a frame.
    ZSmartObjectFrame(Scene* scene, const tinyldom2::ZSmartObject& object, tinyldom2::StyleRef style);
    const std::vector<ZObject*>& GetContentChildren() const { return contentChildren_; }
    const std::vector<ZObject*>& GetBackgroundChildren() const { return backgroundChildren_; }
    void SetContentChildren(std::vector<ZObject*> children) { contentChildren_ = std::move(children); }
    void SetBackgroundChildren(std::vector<ZObject*> children) { backgroundChildren_ = std::move(children); }
    bool IsBackgroundVisible() const { return backgroundVisible_; }

private:
    std::vector<ZObject*> contentChildren_;
    std::vector<ZObject*> backgroundChildren_;
    bool backgroundVisible_ = true;
};

}  // namespace lorimo::viewer
