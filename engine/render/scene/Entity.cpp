#include "engine/render/scene/Entity.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/RenderServices.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/scene/Scene.h"
#include "engine/render/scene/ShadowGenerator.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

// Numbers of shadow pictures; never reused within the process.
int32_t shadowImageCounter = 0;

bool SameFloat(float a, float b) { return a == b; }  // NaN never equals

}  // namespace

// ---- Affine2D ----

Affine2D Affine2D::Compose(const Affine2D& o, const Affine2D& i) {
    return {o.a * i.a + o.c * i.b,        o.b * i.a + o.d * i.b,        o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d,        o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

Box2d Affine2D::MapBox(const Box2d& box) const {
    if (box.IsEmpty()) return Box2d();
    Box2d out;
    const double xs[2] = {box.minX, box.maxX};
    const double ys[2] = {box.minY, box.maxY};
    for (double x : xs)
        for (double y : ys) out.Extend(glm::dvec2(a * x + c * y + tx, b * x + d * y + ty));
    return out;
}

namespace {

Box2d ToDouble(const Box2f& b) {
    if (b.IsEmpty()) return Box2d();
    return Box2d(b.minX, b.minY, b.maxX, b.maxY);
}

Box2f ToFloat(const Box2d& b) { return b.IsEmpty() ? Box2f() : ToFloatBounds(b); }

}  // namespace

// ---- Shadow ----

void Shadow::Set(glm::vec2 o, glm::vec3 c, bool immediately, float s, float blur, float a) {
    const bool changed = !SameFloat(s, scale) || !SameFloat(blur, blurRadius);
    offset = o;
    color = c;
    generateImmediately = immediately;
    scale = s;
    blurRadius = blur;
    alpha = a;
    if (changed) Regenerate();
}

Shadow::Shadow(EntityImpl& e) : entity(&e), imageName_("shadow_" + std::to_string(shadowImageCounter++)) {
    // Unmanaged: the picture is made once per registration, so the texture cache must not evict it.
    if (RenderImageCache* cache = GetRenderImageCache()) image = cache->CreateImage(imageName_, false, false);
}

Shadow::~Shadow() {
    if (generatorId != 0)
        if (ShadowGenerator* generator = GetShadowGenerator()) generator->RemoveShadow(generatorId);
    // By name: a cache shut down since has taken its images with it.
    RenderImageCache* cache = GetRenderImageCache();
    if (image && cache && cache->FindImage(imageName_) == image) cache->DestroyImage(image);
}

void Shadow::Regenerate() {
    state = 0;
    ShadowGenerator* generator = GetShadowGenerator();
    if (!generator) {
        generatorId = 0;
        return;
    }
    if (generatorId != 0) generator->RemoveShadow(generatorId);
    generatorId = generator->AddShadow(*this);
}

void Shadow::Request() {
    if (generatorId == 0 || state == 2) return;
    if (ShadowGenerator* generator = GetShadowGenerator()) generator->RequestShadow(generatorId);
}

void Shadow::GenerateNowIfMissing() {
    if (state != 0 || !generateImmediately || generatorId == 0) return;
    if (ShadowGenerator* generator = GetShadowGenerator()) generator->GenerateNow(generatorId, true);
}

// ---- EntityImpl ----

EntityImpl::EntityImpl(SceneImpl& s) : scene(&s), model(nullptr) {}

EntityImpl::EntityImpl(SceneImpl& s, RenderModelImpl* m) : scene(&s), model(m) {
    if (model && model->HasDynamicBounds()) {
        boundsListenerId = model->AddBoundsListener([this](const Box2f&) { InvalidateBounds(); });
    }
}

EntityImpl::~EntityImpl() {
    if (model && boundsListenerId.IsValid()) model->RemoveBoundsListener(boundsListenerId);
    shadow.reset();
    if (mask) mask->masked = nullptr;
    if (masked) masked->mask = nullptr;
    mask = masked = nullptr;
}

void EntityImpl::InvalidateBounds() {
    worldBoundsValid = false;
    boundingRadiusValid = false;
    if (parent) parent->ChildBoundsChanged(this);
    scene->MarkDirty(*this);
}

void EntityImpl::SetVisible(bool v) {
    if (visible == v) return;
    visible = v;
    RegenerateAncestorShadows();
}

Box2f EntityImpl::GetLocalBounds() {
    if (!model) return Box2f();
    const Box2f b = model->GetBounds();
    return b.IsEmpty() ? Box2f() : b;
}

void EntityImpl::InvalidateColorTransform() { worldColorValid = false; }
void EntityImpl::InvalidateOpacity() { worldOpacityValid = false; }

void EntityImpl::InvalidateTransform() {
    worldTransformValid = false;
    InvalidateBounds();
}

void EntityImpl::SetTransform(const Affine2D& t) {
    transform = t;
    InvalidateTransform();
    if (masked) masked->RegenerateShadow();
    RegenerateAncestorShadows();
}

void EntityImpl::SetOpacity(float o) {
    if (o == opacity) return;
    opacity = o;
    InvalidateOpacity();
    RegenerateAncestorShadows();
}

void EntityImpl::SetColorTransform(const Cxform& x) {
    if (x == colorTransform) return;
    colorTransform = x;
    InvalidateColorTransform();
    RegenerateAncestorShadows();
}

void EntityImpl::SetModel(RenderModelImpl* m) {
    // The bounds listener stays with the first model: replaced models are texts, whose bounds
    // never change.
    model = m;
    InvalidateBounds();
    RegenerateShadow();
}

void EntityImpl::SetMask(EntityImpl* m) {
    if (mask) mask->masked = nullptr;
    mask = nullptr;
    if (m) {
        if (m->masked) m->masked->mask = nullptr;
        m->masked = this;
        mask = m;
    }
    RegenerateShadow();
}

void EntityImpl::SetShadow(glm::vec2 offset, glm::vec3 color, bool deferred, float scale, float blurRadius,
                           float alpha) {
    if (scale != 0) {
        if (!shadow) shadow = std::make_unique<Shadow>(*this);
        shadow->Set(offset, color, !deferred, scale, blurRadius, alpha);
    } else {
        shadow.reset();
    }
    InvalidateBounds();
}

void EntityImpl::RemoveShadow() {
    shadow.reset();
    InvalidateBounds();
}

void EntityImpl::RegenerateShadow() {
    if (shadow) shadow->Regenerate();
}

void EntityImpl::RegenerateAncestorShadows() {
    for (EntityImpl* e = parent; e; e = e->parent) e->RegenerateShadow();
}

const Affine2D& EntityImpl::GetWorldTransform() {
    if (!worldTransformValid) {
        worldTransform = parent ? Affine2D::Compose(parent->GetWorldTransform(), transform) : transform;
        worldTransformValid = true;
    }
    return worldTransform;
}

const Cxform& EntityImpl::GetWorldColorTransform() {
    if (!worldColorValid) {
        if (!parent) {
            worldColorTransform = colorTransform;
        } else {
            const Cxform& outer = parent->GetWorldColorTransform();
            worldColorTransform = outer.IsIdentity() ? colorTransform : Cxform::Compose(colorTransform, outer);
        }
        worldColorValid = true;
    }
    return worldColorTransform;
}

float EntityImpl::GetWorldOpacity() {
    if (!worldOpacityValid) {
        worldOpacity = parent ? parent->GetWorldOpacity() * opacity : opacity;
        worldOpacityValid = true;
    }
    return worldOpacity;
}

Box2f EntityImpl::GetShadowRect() {
    if (!shadow) return Box2f();
    const Box2f local = GetLocalBounds();
    if (local.IsEmpty()) return Box2f();
    return local.ScaleAboutCenter(shadow->scale).Inflate(3 * shadow->blurRadius).Offset(shadow->offset);
}

const Box2d& EntityImpl::GetWorldBounds() {
    if (!worldBoundsValid) {
        const Affine2D& world = GetWorldTransform();
        worldBounds = world.MapBox(ToDouble(GetLocalBounds()));
        if (shadow) worldBounds.Extend(world.MapBox(ToDouble(GetShadowRect())));
        worldBoundsValid = true;
    }
    return worldBounds;
}

double EntityImpl::GetBoundingRadius() {
    if (!boundingRadiusValid) {
        const Box2d& b = GetWorldBounds();
        boundingRadius = b.IsEmpty() ? 0.0 : glm::length(b.GetMax() - b.GetCenter());
        boundingRadiusValid = true;
    }
    return boundingRadius;
}

// ---- EntityGroupImpl ----

EntityGroupImpl::EntityGroupImpl(SceneImpl& s) : EntityImpl(s) { isGroup = true; }

EntityGroupImpl::~EntityGroupImpl() {
    // Children that outlive their group become parentless.
    ForEachChild([](EntityImpl& child) { child.parent = nullptr; });
}

EntityImpl* EntityGroupImpl::ChildOf(IntrusiveListHook* hook) {
    return ListElement<EntityImpl>(hook, LORIMO_HOOK_OFFSET(EntityImpl, childHook));
}

Box2f EntityGroupImpl::ChildBox(EntityImpl& child) {
    Box2f local = child.GetLocalBounds();
    if (child.shadow) local.Extend(child.GetShadowRect());
    return ToFloat(child.transform.MapBox(ToDouble(local)));
}

Box2f EntityGroupImpl::GetLocalBounds() {
    if (!childrenBoundsValid_) {
        childrenBounds_ = Box2f();
        ForEachChild([this](EntityImpl& child) { childrenBounds_.Extend(ChildBox(child)); });
        childrenBoundsValid_ = true;
        changedChildren_.UnlinkAll();
    } else if (changedChildren_.IsLinked()) {
        for (IntrusiveListHook* h = changedChildren_.next; h != &changedChildren_; h = h->next)
            childrenBounds_.Extend(
                ChildBox(*ListElement<EntityImpl>(h, LORIMO_HOOK_OFFSET(EntityImpl, dirtyChildHook))));
        changedChildren_.UnlinkAll();
    }
    return childrenBounds_;
}

Box2f EntityGroupImpl::GetContentBounds() {
    childrenBoundsValid_ = false;
    return GetLocalBounds();
}

void EntityGroupImpl::InvalidateColorTransform() {
    if (!worldColorValid) return;
    worldColorValid = false;
    ForEachChild([](EntityImpl& child) { child.InvalidateColorTransform(); });
}

void EntityGroupImpl::InvalidateOpacity() {
    if (!worldOpacityValid) return;
    worldOpacityValid = false;
    ForEachChild([](EntityImpl& child) { child.InvalidateOpacity(); });
}

void EntityGroupImpl::InvalidateTransform() {
    if (!worldTransformValid) return;
    EntityImpl::InvalidateTransform();
    ForEachChild([](EntityImpl& child) { child.InvalidateTransform(); });
}

void EntityGroupImpl::ChildBoundsChanged(EntityImpl* child) {
    IntrusiveListHook::InsertBefore(&child->dirtyChildHook, &changedChildren_);
    InvalidateBounds();
}

void EntityGroupImpl::InsertChild(EntityImpl& child, IntrusiveListHook* position) {
    if (&child == this || &child.childHook == position) return;
    IntrusiveListHook::InsertBefore(&child.childHook, position);
    if (child.parent != this) {
        // The former parent keeps its (only growing) bounds; the child leaves its change list.
        child.dirtyChildHook.Unlink();
        child.parent = this;
        ChildBoundsChanged(&child);
        child.InvalidateColorTransform();
        child.InvalidateOpacity();
        child.InvalidateTransform();
    }
    // The shadows of the ancestors show this subtree too, so they are outdated as well.
    RegenerateShadow();
    RegenerateAncestorShadows();
}

// ---- Entity ----

void Entity::SetTransform(const Affine2D& t) { impl_->SetTransform(t); }
const Affine2D& Entity::GetTransform() const { return impl_->transform; }
void Entity::SetOpacity(float o) { impl_->SetOpacity(o); }
float Entity::GetOpacity() const { return impl_->opacity; }
void Entity::SetColorTransform(const Cxform& x) { impl_->SetColorTransform(x); }
const Cxform& Entity::GetColorTransform() const { return impl_->colorTransform; }
void Entity::SetVisible(bool v) { impl_->SetVisible(v); }
bool Entity::IsVisible() const { return impl_->visible; }
void Entity::SetModel(RenderModel* m) { impl_->SetModel(m ? m->GetImpl() : nullptr); }
RenderModel* Entity::GetModel() const { return impl_->model ? impl_->model->GetRenderModel() : nullptr; }
void Entity::SetMask(Entity* m) { impl_->SetMask(m ? m->impl_ : nullptr); }
Entity* Entity::GetMask() const { return impl_->mask ? &impl_->mask->GetEntity() : nullptr; }
bool Entity::IsMask() const { return impl_->masked != nullptr; }
Entity* Entity::GetMaskedEntity() const { return impl_->masked ? &impl_->masked->GetEntity() : nullptr; }
Entity* Entity::GetParent() const { return impl_->parent ? &impl_->parent->GetEntity() : nullptr; }
Box2f Entity::GetLocalBounds() const { return impl_->GetLocalBounds(); }
void Entity::SetShadow(glm::vec2 offset, glm::vec3 color, bool deferred, float scale, float blur, float alpha) {
    impl_->SetShadow(offset, color, deferred, scale, blur, alpha);
}
void Entity::RemoveShadow() { impl_->RemoveShadow(); }
Shadow* Entity::GetShadow() const { return impl_->shadow.get(); }
void Entity::SetImpostor(Impostor* impostor) { impl_->impostor = impostor; }
void Entity::SetName(const std::string& name) { impl_->name = name; }
const std::string& Entity::GetName() const { return impl_->name; }
bool Entity::IsGroup() const { return impl_->isGroup; }

namespace {

EntityGroupImpl* AsGroup(EntityImpl* e, const char* operation) {
    if (e->isGroup) return static_cast<EntityGroupImpl*>(e);
    LogFormat(LOG_ERROR, "Entity::%s: only groups have children", operation);
    return nullptr;
}

}  // namespace

void Entity::AddChild(Entity& child) {
    if (auto* g = AsGroup(impl_, "AddChild")) g->InsertChild(*child.impl_, &g->ChildrenHead());
}

void Entity::AddChildFirst(Entity& child) {
    if (auto* g = AsGroup(impl_, "AddChildFirst")) g->InsertChild(*child.impl_, g->ChildrenHead().next);
}

void Entity::InsertChildAfter(Entity& sibling, Entity& child) {
    if (auto* g = AsGroup(impl_, "InsertChildAfter")) {
        if (sibling.impl_->parent != impl_) return;
        if (&sibling == &child) return;
        g->InsertChild(*child.impl_, sibling.impl_->childHook.next);
    }
}

void Entity::InsertChildBefore(Entity& sibling, Entity& child) {
    if (auto* g = AsGroup(impl_, "InsertChildBefore")) {
        if (sibling.impl_->parent != impl_) return;
        g->InsertChild(*child.impl_, &sibling.impl_->childHook);
    }
}

std::vector<Entity*> Entity::GetChildren() const {
    std::vector<Entity*> children;
    if (impl_->isGroup)
        static_cast<EntityGroupImpl*>(impl_)->ForEachChild(
            [&children](EntityImpl& child) { children.push_back(&child.GetEntity()); });
    return children;
}

namespace {

void AppendDebug(EntityImpl& e, int depth, std::string& out) {
    out.append(size_t(2 * depth), ' ');
    out += FormatString("%p", static_cast<void*>(&e));
    if (e.isGroup) {
        out += " [group]";
        static_cast<EntityGroupImpl&>(e).ForEachChild([&](EntityImpl& child) { AppendDebug(child, depth + 1, out); });
    }
}

}  // namespace

std::string Entity::GetDebugString() const {
    std::string out;
    AppendDebug(*impl_, 0, out);
    return out;
}

}  // namespace lorimo::render
