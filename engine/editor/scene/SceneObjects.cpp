#include "engine/editor/scene/SceneObjects.h"

#include <algorithm>

#include "engine/viewer/navigation/CameraGeometry.h"
#include "engine/viewer/scene/Navigation.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

JObject* ObjectOf(IntrusiveListHook* hook) {
    // The hook is the first member of ObjectHook, which is standard layout.
    return reinterpret_cast<ObjectHook*>(hook)->object;
}

}  // namespace

const char* GetObjectTypeName(int32_t type) {
    static const char* const kNames[] = {"SWF",   "PPTSlide",    "Image",      "Group",
                                         "Text",  "AnimImage",   "Video",      "VideoStream",
                                         "Space", "SpaceRegion", "SpaceLayer", "SpaceLayerInstance",
                                         "Slide", "Logo",        "NameTag",    "TimerWidget",
                                         "Root"};
    if (type < 0 || type > kObjectRoot)
        return "";
    return kNames[type];
}

bool SameBox(const OptionalBox& a, const OptionalBox& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->minX == b->minX && a->minY == b->minY && a->maxX == b->maxX && a->maxY == b->maxY;
}

// ---- JObject ----

JObject::JObject(JScene* scene, int32_t type) : type_(type), scene_(scene) {}

JObject::~JObject() {
    layoutRecord_.reset();
    while (children_.IsLinked()) {
        JObject* child = ObjectOf(children_.next);
        child->siblingHook_.hook.Unlink();
        child->parent_ = nullptr;
    }
    // The sibling hook leaves the parent's list by itself.
}

bool JObject::HandleInput(const InputEvent&) {
    return false;
}

std::vector<JObject*> JObject::GetChildren() const {
    std::vector<JObject*> children;
    for (IntrusiveListHook* h = children_.next; h != &children_; h = h->next)
        children.push_back(ObjectOf(h));
    return children;
}

JObject* JObject::GetFirstChild() const {
    return children_.IsLinked() ? ObjectOf(children_.next) : nullptr;
}

void JObject::AddChild(JObject* child) {
    if (!child)
        return;
    if (!(child->parent_ == this && children_.prev == &child->siblingHook_.hook))
        IntrusiveListHook::InsertBefore(&child->siblingHook_.hook, &children_);
    child->parent_ = this;
    child->OnTransformChanged();
    child->OnAlphaChanged();
}

void JObject::SetTransform(const Transform3D& transform) {
    if (transform == transform_)
        return;
    transform_ = transform;
    OnTransformChanged();
}

void JObject::SetPosition(const glm::vec3& position) {
    if (position == transform_.translation)
        return;
    transform_.translation = position;
    OnTransformChanged();
}

void JObject::SetScale(const glm::vec3& scale) {
    if (scale == transform_.scale)
        return;
    transform_.scale = scale;
    OnTransformChanged();
}

void JObject::SetRotation(const glm::quat& rotation) {
    const glm::quat& r = transform_.rotation;
    if (rotation.x == r.x && rotation.y == r.y && rotation.z == r.z && rotation.w == r.w)
        return;
    transform_.rotation = rotation;
    OnTransformChanged();
}

void JObject::SetAlpha(float alpha) {
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    OnAlphaChanged();
}

const glm::mat4& JObject::GetWorldMatrix() const {
    if (!worldMatrixValid_) {
        const glm::mat4 local = transform_.ToMatrix();
        worldMatrix_ = parent_ ? parent_->GetWorldMatrix() * local : local;
        worldMatrixValid_ = true;
    }
    return worldMatrix_;
}

float JObject::GetWorldAlpha() const {
    if (!worldAlphaValid_) {
        worldAlpha_ = parent_ ? alpha_ * parent_->GetWorldAlpha() : alpha_;
        worldAlphaValid_ = true;
    }
    return worldAlpha_;
}

void JObject::OnTransformChanged() {
    // A cleared flag means nobody has read this subtree since the last change: nothing to walk.
    if (!worldMatrixValid_)
        return;
    worldMatrixValid_ = false;
    for (IntrusiveListHook* h = children_.next; h != &children_; h = h->next)
        ObjectOf(h)->OnTransformChanged();
    if (View* view = GetView())
        view->MarkDirty();
}

void JObject::OnAlphaChanged() {
    if (!worldAlphaValid_)
        return;
    worldAlphaValid_ = false;
    for (IntrusiveListHook* h = children_.next; h != &children_; h = h->next)
        ObjectOf(h)->OnAlphaChanged();
    if (View* view = GetView())
        view->MarkDirty();
}

void JObject::OnChildBoxChanged(JObject* child) {
    scene_->ReportBoxChanged(child);
}

void JObject::ReportBoxChanged() {
    if (parent_)
        parent_->OnChildBoxChanged(this);
    else
        scene_->ReportBoxChanged(this);
}

void JObject::SetBox(const Box2f& box) {
    box_ = box;
    ReportBoxChanged();
}

void JObject::SetBoxSize(int width, int height) {
    box_ = Box2f(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    ReportBoxChanged();
}

void JObject::ClearBox() {
    box_.reset();
    ReportBoxChanged();
}

void JObject::CreateLayoutRecord() {
    layoutRecord_ = std::make_unique<LayoutRecord>(this);
    IntrusiveListHook::InsertBefore(&layoutRecord_->link.hook, &scene_->trackedObjects_);
}

void JObject::ClearLayoutRecord() {
    layoutRecord_.reset();
}

void JObject::SetLayoutState(int32_t state) {
    if (layoutRecord_)
        layoutRecord_->state = state;
}

void JObject::SetLayoutValue(int32_t value) {
    if (layoutRecord_)
        layoutRecord_->value = value;
}

// ---- drawn objects ----

namespace {

template <class T>
bool Change(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

}  // namespace

#define LORIMO_TINT_SETTER(Class)                \
    void Class::SetTint(const Color& tint) {     \
        tint_ = tint;                            \
        if (View* view = GetView())              \
            view->OnTintChanged(tint_);          \
    }
#define LORIMO_CORNER_RADIUS_SETTER(Class)                      \
    void Class::SetCornerRadius(float radius) {                 \
        const float previous = cornerRadius_;                   \
        if (!Change(cornerRadius_, radius))                     \
            return;                                             \
        if (View* view = GetView())                             \
            view->OnCornerRadiusChanged(cornerRadius_, previous); \
    }
#define LORIMO_SHADOW_SETTER(Class)                        \
    void Class::SetShadow(const ObjectShadow& shadow) {    \
        if (Change(shadow_, shadow))                       \
            NotifyView(&View::OnShadowChanged);            \
    }

LORIMO_TINT_SETTER(JSwf)
LORIMO_TINT_SETTER(JPPTSlide)
LORIMO_TINT_SETTER(JImage)
LORIMO_TINT_SETTER(JGif)
LORIMO_CORNER_RADIUS_SETTER(JSwf)
LORIMO_CORNER_RADIUS_SETTER(JPPTSlide)
LORIMO_CORNER_RADIUS_SETTER(JImage)
LORIMO_CORNER_RADIUS_SETTER(JGif)
LORIMO_CORNER_RADIUS_SETTER(JVideo)
LORIMO_CORNER_RADIUS_SETTER(JVideoStream)
LORIMO_SHADOW_SETTER(JSwf)
LORIMO_SHADOW_SETTER(JPPTSlide)
LORIMO_SHADOW_SETTER(JImage)
LORIMO_SHADOW_SETTER(JText)
LORIMO_SHADOW_SETTER(JVideo)
LORIMO_SHADOW_SETTER(JVideoStream)

#undef LORIMO_TINT_SETTER
#undef LORIMO_CORNER_RADIUS_SETTER
#undef LORIMO_SHADOW_SETTER

void JPPTSlide::SetBackgroundAlpha(float alpha) {
    if (Change(backgroundAlpha_, alpha))
        NotifyView(&View::OnBackgroundAlphaChanged);
}

const OptionalBox* JImage::GetContentBox() const {
    return cropBox_ ? &cropBox_ : JObject::GetContentBox();
}

void JImage::SetCropBox(const OptionalBox& box) {
    if (SameBox(cropBox_, box))
        return;
    cropBox_ = box;
    NotifyView(&View::OnCropBoxChanged);
}

void JText::SetText(const std::string& text) {
    text_ = text;
    NotifyView(&View::OnTextChanged);
}

void JText::SetTextAttrs(const TextAttributes& attrs) {
    if (Change(textAttrs_, attrs))
        NotifyView(&View::OnTextChanged);
}

void JText::SetFont(FontAsset* font) {
    if (Change(font_, font))
        NotifyView(&View::OnFontChanged);
}

void JText::SetFallbackFontStyle(int32_t style) {
    if (Change(fallbackFontStyle_, style))
        NotifyView(&View::OnTextChanged);
}

void JText::SetTextColor(const Color& color) {
    if (Change(textColor_, color))
        NotifyView(&View::OnTextChanged);
}

void JText::SetBackgroundColor(const std::optional<Color>& color) {
    if (Change(backgroundColor_, color))
        NotifyView(&View::OnTextChanged);
}

void JText::SetTextBox(const LineLayoutOptions& box) {
    if (Change(textBox_, box))
        NotifyView(&View::OnTextChanged);
}

void JText::SetTextAspectRatio(float ratio) {
    LineLayoutOptions box;
    box.width = ratio;
    box.height = 1.0f;
    SetTextBox(box);
}

void JText::SetBackgroundShadow(const ObjectShadow& shadow) {
    if (Change(backgroundShadow_, shadow))
        NotifyView(&View::OnBackgroundShadowChanged);
}

bool JVideo::HandleInput(const InputEvent& event) {
    View* view = GetView();
    return view ? view->HandleInput(event) : false;
}

const OptionalBox* JVideoStream::GetContentBox() const {
    return cropBox_ ? &cropBox_ : JObject::GetContentBox();
}

void JVideoStream::SetMirrored(bool mirrored) {
    if (Change(mirrored_, mirrored))
        NotifyView(&View::OnMirroredChanged);
}

void JVideoStream::SetCropBox(const OptionalBox& box) {
    if (SameBox(cropBox_, box))
        return;
    cropBox_ = box;
    NotifyView(&View::OnCropBoxChanged);
}

// ---- structure ----

JSlide::~JSlide() = default;  // the slide hook leaves the root's list by itself

JRootObject::~JRootObject() {
    slides_.UnlinkAll();
}

int JRootObject::GetSlideCount() const {
    int count = 0;
    for (IntrusiveListHook* h = slides_.next; h != &slides_; h = h->next)
        ++count;
    return count;
}

std::vector<JSlide*> JRootObject::GetSlides() const {
    std::vector<JSlide*> slides;
    for (IntrusiveListHook* h = slides_.next; h != &slides_; h = h->next)
        slides.push_back(static_cast<JSlide*>(ObjectOf(h)));
    return slides;
}

int JRootObject::Position(int index) const {
    const int count = GetSlideCount();
    const int position = index >= 0 ? index : count + 1 + index;
    return position >= 0 && position <= count ? position : -1;
}

void JRootObject::AppendSlide(JSlide* slide) {
    if (!slide)
        return;
    AddChild(slide);
    if (slides_.prev != &slide->slideHook_.hook)
        IntrusiveListHook::InsertBefore(&slide->slideHook_.hook, &slides_);
}

void JRootObject::InsertSlide(int index, JSlide* slide) {
    if (!slide)
        return;
    const int position = Position(index);
    if (position < 0) {
        LogFormat(LOG_WARN, "JRootObject::InsertSlide: index %s is outside the %s slides", index, GetSlideCount());
        return;
    }
    AddChild(slide);
    IntrusiveListHook* before = slides_.next;
    for (int i = 0; i < position; ++i)
        before = before->next;
    if (before == &slide->slideHook_.hook)
        return;  // already there
    IntrusiveListHook::InsertBefore(&slide->slideHook_.hook, before);
}

JSlide* JRootObject::GetSlideAt(int index) const {
    const int position = Position(index);
    if (position < 0 || position == GetSlideCount()) {
        LogFormat(LOG_WARN, "JRootObject::GetSlideAt: index %s is outside the %s slides", index, GetSlideCount());
        return nullptr;
    }
    IntrusiveListHook* h = slides_.next;
    for (int i = 0; i < position; ++i)
        h = h->next;
    return static_cast<JSlide*>(ObjectOf(h));
}

JSlide* JRootObject::FindSlideById(int32_t id) const {
    for (IntrusiveListHook* h = slides_.next; h != &slides_; h = h->next) {
        auto* slide = static_cast<JSlide*>(ObjectOf(h));
        if (slide->GetId() == id)
            return slide;
    }
    return nullptr;
}

void JRootObject::ForgetChild(JObject* child) {
    Forget(presenterStream_, child);
    Forget(screenShareStream_, child);
    Forget(watermarkStream_, child);
    Forget(space_, child);
    Forget(logo_, child);
    Forget(nameTag_, child);
    Forget(timerWidget_, child);
}

// ---- scene ----

JScene::JScene(const glm::ivec4& contentRect) : camera_(std::make_unique<viewer::Camera>()), contentRect_(contentRect) {}

JScene::~JScene() {
    // Objects unlink themselves from each other as they go, in any order.
    allObjects_.clear();
    objects_.clear();
}

void JScene::CreateRoot() {
    root_ = Create<JRootObject>();
    const glm::dvec2 centre = glm::dvec2(origin_) + glm::dvec2(size_) * 0.5;
    camera_->SetPosition(centre);
    camera_->SetSize(glm::dvec2(size_));
}

void JScene::Adopt(std::unique_ptr<JObject> object) {
    JObject* created = object.get();
    objects_.push_back(std::move(object));
    allObjects_.push_back(created);
    for (JSceneChangeEvents* listener : listeners_)
        listener->OnObjectCreated(created);
}

void JScene::DestroyObject(JObject* object) {
    if (!object)
        return;
    auto owned = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
    if (owned == objects_.end()) {
        LogMessage(LOG_WARN, kLogChannel, "JScene::DestroyObject: the object is not in this scene");
        return;
    }
    // No slot of the parent may keep pointing at it.
    if (JObject* parent = object->GetParent())
        parent->ForgetChild(object);
    while (JObject* child = object->GetFirstChild())
        DestroyObject(child);
    for (JSceneChangeEvents* listener : listeners_)
        listener->OnObjectDestroyed(object);
    if (object == root_)
        root_ = nullptr;

    auto plain = std::find(allObjects_.begin(), allObjects_.end(), object);
    if (plain != allObjects_.end()) {
        std::iter_swap(plain, allObjects_.end() - 1);
        allObjects_.pop_back();
    }
    // Found again: destroying the children reordered the vector.
    owned = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
    std::iter_swap(owned, objects_.end() - 1);
    objects_.pop_back();
}

void JScene::AddListener(JSceneChangeEvents* listener) {
    listeners_.push_back(listener);
}

void JScene::RemoveListener(JSceneChangeEvents* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    std::iter_swap(it, listeners_.end() - 1);
    listeners_.pop_back();
}

std::vector<JObject*> JScene::GetTrackedObjects() const {
    std::vector<JObject*> tracked;
    for (IntrusiveListHook* h = trackedObjects_.next; h != &trackedObjects_; h = h->next)
        tracked.push_back(ObjectOf(h));
    return tracked;
}

glm::ivec4 JScene::GetViewportRect() const {
    return viewer::FitRectToAspectRatio(contentRect_, camera_->GetAspectRatio());
}

glm::vec2 JScene::WorldToViewport(double x, double y) const {
    return viewer::WorldToViewport(glm::dvec2(x, y), *camera_, GetViewportRect());
}

glm::dvec2 JScene::ViewportToWorld(float x, float y) const {
    return viewer::ViewportToWorld(glm::vec2(x, y), *camera_, GetViewportRect());
}

}  // namespace lorimo::nimbo::internal
