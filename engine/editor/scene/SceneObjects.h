#pragma once
// The scene of an open document: a tree of plain scene objects (no undo) owned by one JScene.
// Every object has a transform, an alpha and an optional content box, knows its parent and
// children, caches its world matrix and world alpha, and tells the view bound to it of every
// change of what the view shows. Structural objects (slides, logo, name tag, root) keep child
// slots: pointers to particular children.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/editor/model/TemplateProps.h"
#include "engine/editor/scene/View.h"
#include "engine/text/layout/TextLayout.h"
#include "foundation/Anim.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Transform3D.h"

namespace lorimo {
struct InputEvent;
}
namespace lorimo::viewer {
struct Camera;
}

namespace lorimo::nimbo::internal {

class ImageAsset;
class SWFAsset;
class GIFAsset;
class VideoAsset;
class FontAsset;
class NimboVideoPlayer;

class JScene;
class JObject;

enum ObjectType : int32_t {
    kObjectSWF = 0,
    kObjectPPTSlide = 1,
    kObjectImage = 2,
    kObjectGroup = 3,
    kObjectText = 4,
    kObjectAnimImage = 5,
    kObjectVideo = 6,
    kObjectVideoStream = 7,
    kObjectSpace = 8,
    kObjectSpaceRegion = 9,
    kObjectSpaceLayer = 10,
    kObjectSpaceLayerInstance = 11,
    kObjectSlide = 12,
    kObjectLogo = 13,
    kObjectNameTag = 14,
    kObjectTimerWidget = 15,
    kObjectRoot = 16,
};

// "SWF", "PPTSlide", ... "Root"; the empty string for a value outside 0..16.
const char* GetObjectTypeName(int32_t type);

// A drop shadow; equal when every member is (floats exactly, so NaN always differs).
struct ObjectShadow {
    bool enabled = false;
    glm::vec2 offset{0.0f, 0.0f};
    float radius = 1.0f;
    float spread = 0.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const ObjectShadow&) const = default;
};

using OptionalBox = std::optional<Box2f>;

// Present on both sides with four equal floats, or absent on both.
bool SameBox(const OptionalBox& a, const OptionalBox& b);

// A hook that knows the object it belongs to.
struct ObjectHook {
    explicit ObjectHook(JObject* o) : object(o) {}
    IntrusiveListHook hook;
    JObject* object;
};

// What the layout animation keeps on an object it tracks.
struct LayoutRecord {
    explicit LayoutRecord(JObject* o) : link(o) {}
    ObjectHook link;  // in the scene's tracked objects
    int32_t state = 0;
    int32_t value = 0;
};

class JObject {
public:
    JObject(const JObject&) = delete;
    JObject& operator=(const JObject&) = delete;

    virtual bool HandleInput(const InputEvent& event);
    virtual const OptionalBox* GetContentBox() const { return &box_; }
    virtual ~JObject();
    virtual View* GetView() const { return nullptr; }
    // Invalidate the cached world matrix (world alpha) here and below, telling the views.
    virtual void OnTransformChanged();
    virtual void OnAlphaChanged();
    virtual void OnChildBoxChanged(JObject* child);

    int32_t GetType() const { return type_; }
    JScene* GetScene() const { return scene_; }
    JObject* GetParent() const { return parent_; }
    std::vector<JObject*> GetChildren() const;
    JObject* GetFirstChild() const;

    // Links the child at the end of the children (moving it there from wherever it was).
    void AddChild(JObject* child);

    const Transform3D& GetTransform() const { return transform_; }
    void SetTransform(const Transform3D& transform);
    void SetPosition(const glm::vec3& position);
    void SetScale(const glm::vec3& scale);
    void SetRotation(const glm::quat& rotation);
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float alpha);

    const glm::mat4& GetWorldMatrix() const;
    float GetWorldAlpha() const;
    bool IsWorldMatrixValid() const { return worldMatrixValid_; }
    bool IsWorldAlphaValid() const { return worldAlphaValid_; }

    // The box setters report to the parent, or without one to the scene, even when nothing changed.
    const OptionalBox& GetBox() const { return box_; }
    void SetBox(const Box2f& box);
    void SetBoxSize(int width, int height);
    void ClearBox();

    LayoutRecord* GetLayoutRecord() const { return layoutRecord_.get(); }
    void CreateLayoutRecord();
    void ClearLayoutRecord();
    void SetLayoutState(int32_t state);
    void SetLayoutValue(int32_t value);

protected:
    JObject(JScene* scene, int32_t type);
    // The child is going away: forget it in any child slot that holds it.
    virtual void ForgetChild(JObject*) {}
    // Attaches the object as a child and stores it in the slot.
    template <class T>
    void Attach(T*& slot, T* object) {
        if (object)
            AddChild(object);
        slot = object;
    }
    template <class T>
    static T* Take(T*& slot) {
        T* object = slot;
        slot = nullptr;
        return object;
    }
    template <class T>
    static void Forget(T*& slot, JObject* child) {
        if (slot == child)
            slot = nullptr;
    }
    void ReportBoxChanged();
    void NotifyView(void (View::*notify)()) const {
        if (View* view = GetView())
            (view->*notify)();
    }

private:
    friend class JScene;

    ObjectHook siblingHook_{this};
    const int32_t type_;
    IntrusiveListHook children_;
    JObject* parent_ = nullptr;
    float alpha_ = 1.0f;
    Transform3D transform_;
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable bool worldMatrixValid_ = false;
    mutable float worldAlpha_ = 1.0f;
    mutable bool worldAlphaValid_ = false;
    OptionalBox box_;
    std::unique_ptr<LayoutRecord> layoutRecord_;
    JScene* scene_;
};

// An object that a view draws.
class JViewedObject : public JObject {
public:
    View* GetView() const override { return view_; }
    void SetView(View* view) { view_ = view; }

protected:
    using JObject::JObject;

private:
    View* view_ = nullptr;
};

class JSwf final : public JViewedObject {
public:
    JSwf(JScene* scene, SWFAsset* asset) : JViewedObject(scene, kObjectSWF), asset_(asset) {}
    SWFAsset* GetAsset() const { return asset_; }
    const Color& GetTint() const { return tint_; }
    void SetTint(const Color& tint);
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);

private:
    SWFAsset* asset_;
    Color tint_;
    float cornerRadius_ = 0.0f;
    ObjectShadow shadow_;
};

class JPPTSlide final : public JViewedObject {
public:
    JPPTSlide(JScene* scene, SWFAsset* withBackground, SWFAsset* withoutBackground, bool assetFlag,
              const Box2f& boxWithBackground, const Box2f& boxWithoutBackground)
        : JViewedObject(scene, kObjectPPTSlide),
          swfWithBackground_(withBackground),
          swfWithoutBackground_(withoutBackground),
          assetFlag_(assetFlag),
          boxWithBackground_(boxWithBackground),
          boxWithoutBackground_(boxWithoutBackground) {}
    SWFAsset* GetSwfWithBackground() const { return swfWithBackground_; }
    SWFAsset* GetSwfWithoutBackground() const { return swfWithoutBackground_; }
    bool GetAssetFlag() const { return assetFlag_; }
    const Box2f& GetBoxWithBackground() const { return boxWithBackground_; }
    const Box2f& GetBoxWithoutBackground() const { return boxWithoutBackground_; }
    const Color& GetTint() const { return tint_; }
    void SetTint(const Color& tint);
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);
    float GetBackgroundAlpha() const { return backgroundAlpha_; }
    void SetBackgroundAlpha(float alpha);

private:
    SWFAsset* swfWithBackground_;
    SWFAsset* swfWithoutBackground_;
    Color tint_;
    float cornerRadius_ = 0.0f;
    ObjectShadow shadow_;
    float backgroundAlpha_ = 1.0f;
    bool assetFlag_;
    Box2f boxWithBackground_;
    Box2f boxWithoutBackground_;
};

class JImage final : public JViewedObject {
public:
    JImage(JScene* scene, ImageAsset* image) : JViewedObject(scene, kObjectImage), image_(image) {}
    // The crop box when one is set, else the box.
    const OptionalBox* GetContentBox() const override;
    ImageAsset* GetImage() const { return image_; }
    const Color& GetTint() const { return tint_; }
    void SetTint(const Color& tint);
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);
    const OptionalBox& GetCropBox() const { return cropBox_; }
    void SetCropBox(const OptionalBox& box);

private:
    ImageAsset* image_;
    Color tint_;
    float cornerRadius_ = 0.0f;
    ObjectShadow shadow_;
    OptionalBox cropBox_;
};

class JGroup final : public JObject {
public:
    explicit JGroup(JScene* scene) : JObject(scene, kObjectGroup) {}
};

class JText final : public JViewedObject {
public:
    JText(JScene* scene, std::string text, FontAsset* font)
        : JViewedObject(scene, kObjectText), text_(std::move(text)), font_(font) {}
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    const TextAttributes& GetTextAttrs() const { return textAttrs_; }
    void SetTextAttrs(const TextAttributes& attrs);
    FontAsset* GetFont() const { return font_; }
    void SetFont(FontAsset* font);
    int32_t GetFallbackFontStyle() const { return fallbackFontStyle_; }
    void SetFallbackFontStyle(int32_t style);
    const Color& GetTextColor() const { return textColor_; }
    void SetTextColor(const Color& color);
    const std::optional<Color>& GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const std::optional<Color>& color);
    const LineLayoutOptions& GetTextBox() const { return textBox_; }
    void SetTextBox(const LineLayoutOptions& box);
    // A text box that lays the text out nearest to the aspect ratio (width r, height 1).
    void SetTextAspectRatio(float ratio);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);
    const ObjectShadow& GetBackgroundShadow() const { return backgroundShadow_; }
    void SetBackgroundShadow(const ObjectShadow& shadow);
    bool IsSlideTitle() const { return isSlideTitle_; }
    void SetIsSlideTitle(bool title) { isSlideTitle_ = title; }
    int32_t GetLineCount() const { return lineCount_; }
    void SetLineCount(int32_t count) { lineCount_ = count; }

private:
    std::string text_;
    TextAttributes textAttrs_;
    FontAsset* font_;
    int32_t fallbackFontStyle_ = 0;
    Color textColor_{0.0f, 0.0f, 0.0f, 1.0f};
    std::optional<Color> backgroundColor_;
    LineLayoutOptions textBox_;
    ObjectShadow shadow_;
    ObjectShadow backgroundShadow_;
    bool isSlideTitle_ = false;
    int32_t lineCount_ = 0;
};

class JGif final : public JViewedObject {
public:
    JGif(JScene* scene, GIFAsset* asset) : JViewedObject(scene, kObjectAnimImage), asset_(asset) {}
    GIFAsset* GetAsset() const { return asset_; }
    const Color& GetTint() const { return tint_; }
    void SetTint(const Color& tint);
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);

private:
    GIFAsset* asset_;
    Color tint_;
    float cornerRadius_ = 0.0f;
};

class JVideo final : public JViewedObject {
public:
    JVideo(JScene* scene, VideoAsset* asset) : JViewedObject(scene, kObjectVideo), asset_(asset) {}
    // Goes to the view, when there is one.
    bool HandleInput(const InputEvent& event) override;
    VideoAsset* GetAsset() const { return asset_; }
    NimboVideoPlayer* GetPlayer() const { return player_; }
    void SetPlayer(NimboVideoPlayer* player) { player_ = player; }
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);

private:
    NimboVideoPlayer* player_ = nullptr;
    VideoAsset* asset_;
    float cornerRadius_ = 0.0f;
    ObjectShadow shadow_;
};

class JVideoStream final : public JViewedObject {
public:
    JVideoStream(JScene* scene, std::string name) : JViewedObject(scene, kObjectVideoStream), name_(std::move(name)) {}
    // The crop box when one is set, else the box.
    const OptionalBox* GetContentBox() const override;
    const std::string& GetName() const { return name_; }
    float GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool mirrored);
    const ObjectShadow& GetShadow() const { return shadow_; }
    void SetShadow(const ObjectShadow& shadow);
    const OptionalBox& GetCropBox() const { return cropBox_; }
    void SetCropBox(const OptionalBox& box);

private:
    std::string name_;
    float cornerRadius_ = 0.0f;
    bool mirrored_ = false;
    ObjectShadow shadow_;
    OptionalBox cropBox_;
};

// The container of the template's layers.
class JSpace final : public JObject {
public:
    explicit JSpace(JScene* scene) : JObject(scene, kObjectSpace) {}
};

// The template space objects; the template space code gives them their members and behaviour.
class JSpaceRegion final : public JObject {
public:
    explicit JSpaceRegion(JScene* scene) : JObject(scene, kObjectSpaceRegion) {}
};

class JSpaceLayer final : public JObject {
public:
    explicit JSpaceLayer(JScene* scene) : JObject(scene, kObjectSpaceLayer) {}
};

class JSpaceLayerInstance final : public JObject {
public:
    explicit JSpaceLayerInstance(JScene* scene) : JObject(scene, kObjectSpaceLayerInstance) {}
};

// Box changes of the timer's parts go nowhere: the widget keeps its own box.
class JTimerWidget final : public JObject {
public:
    JTimerWidget(JScene* scene, FontAsset* font, ImageAsset* background)
        : JObject(scene, kObjectTimerWidget), font_(font), background_(background) {}
    void OnChildBoxChanged(JObject*) override {}
    FontAsset* GetFont() const { return font_; }
    ImageAsset* GetBackgroundImage() const { return background_; }

private:
    FontAsset* font_;
    ImageAsset* background_;
};

class JSlide final : public JObject {
public:
    JSlide(JScene* scene, int32_t id) : JObject(scene, kObjectSlide), id_(id) {}
    ~JSlide() override;

    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    void SetVisual(JObject* visual) { Attach(visual_, visual); }
    void SetTitle(JText* title) { Attach(title_, title); }
    JObject* TakeVisual() { return Take(visual_); }
    JText* TakeTitle() { return Take(title_); }
    JObject* GetVisual() const { return visual_; }
    JText* GetTitle() const { return title_; }

protected:
    void ForgetChild(JObject* child) override {
        Forget(visual_, child);
        Forget(title_, child);
    }

private:
    friend class JRootObject;
    ObjectHook slideHook_{this};
    int32_t id_;
    JObject* visual_ = nullptr;
    JText* title_ = nullptr;
};

class JLogo final : public JObject {
public:
    explicit JLogo(JScene* scene) : JObject(scene, kObjectLogo) {}
    void SetImage(JImage* image) { Attach(image_, image); }
    JImage* TakeImage() { return Take(image_); }
    JImage* GetImage() const { return image_; }

protected:
    void ForgetChild(JObject* child) override { Forget(image_, child); }

private:
    JImage* image_ = nullptr;
};

class JNameTag final : public JObject {
public:
    explicit JNameTag(JScene* scene) : JObject(scene, kObjectNameTag) {}
    void SetTitle(JText* text) { Attach(title_, text); }
    void SetSubtitle(JText* text) { Attach(subtitle_, text); }
    void SetBackground(JImage* image) { Attach(background_, image); }
    JText* TakeTitle() { return Take(title_); }
    JText* TakeSubtitle() { return Take(subtitle_); }
    JImage* TakeBackground() { return Take(background_); }
    JText* GetTitle() const { return title_; }
    JText* GetSubtitle() const { return subtitle_; }
    JImage* GetBackground() const { return background_; }

protected:
    void ForgetChild(JObject* child) override {
        Forget(title_, child);
        Forget(subtitle_, child);
        Forget(background_, child);
    }

private:
    JText* title_ = nullptr;
    JText* subtitle_ = nullptr;
    JImage* background_ = nullptr;
};

class JRootObject final : public JObject {
public:
    explicit JRootObject(JScene* scene) : JObject(scene, kObjectRoot) {}
    ~JRootObject() override;

    // Attaches the slide and links it at the end of the slides.
    void AppendSlide(JSlide* slide);
    // Attaches the slide and links it in front of the slide at `index` (a negative index counts
    // back from the end: -1 is after the last slide). An index outside the slides is a logged no-op.
    void InsertSlide(int index, JSlide* slide);
    // The same counting; null (logged) outside the slides.
    JSlide* GetSlideAt(int index) const;
    JSlide* FindSlideById(int32_t id) const;
    int GetSlideCount() const;
    std::vector<JSlide*> GetSlides() const;

    void SetPresenterStream(JVideoStream* s) { Attach(presenterStream_, s); }
    void SetScreenShareStream(JVideoStream* s) { Attach(screenShareStream_, s); }
    void SetWatermarkStream(JVideoStream* s) { Attach(watermarkStream_, s); }
    void SetSpace(JSpace* space) { Attach(space_, space); }
    void SetLogo(JLogo* logo) { Attach(logo_, logo); }
    void SetNameTag(JNameTag* nameTag) { Attach(nameTag_, nameTag); }
    void SetTimerWidget(JTimerWidget* timer) { Attach(timerWidget_, timer); }
    JVideoStream* TakePresenterStream() { return Take(presenterStream_); }
    JVideoStream* TakeScreenShareStream() { return Take(screenShareStream_); }
    JVideoStream* TakeWatermarkStream() { return Take(watermarkStream_); }
    JSpace* TakeSpace() { return Take(space_); }
    JLogo* TakeLogo() { return Take(logo_); }
    JNameTag* TakeNameTag() { return Take(nameTag_); }
    JTimerWidget* TakeTimerWidget() { return Take(timerWidget_); }
    JVideoStream* GetPresenterStream() const { return presenterStream_; }
    JVideoStream* GetScreenShareStream() const { return screenShareStream_; }
    JVideoStream* GetWatermarkStream() const { return watermarkStream_; }
    JSpace* GetSpace() const { return space_; }
    JLogo* GetLogo() const { return logo_; }
    JNameTag* GetNameTag() const { return nameTag_; }
    JTimerWidget* GetTimerWidget() const { return timerWidget_; }

protected:
    void ForgetChild(JObject* child) override;

private:
    // The position (0..count) an index stands for, or -1 outside the slides.
    int Position(int index) const;

    IntrusiveListHook slides_;
    JVideoStream* presenterStream_ = nullptr;
    JVideoStream* screenShareStream_ = nullptr;
    JVideoStream* watermarkStream_ = nullptr;
    JSpace* space_ = nullptr;
    JLogo* logo_ = nullptr;
    JNameTag* nameTag_ = nullptr;
    JTimerWidget* timerWidget_ = nullptr;
};

// Told of objects as they come and go (the scene view).
class JSceneChangeEvents {
public:
    virtual ~JSceneChangeEvents() = default;
    virtual void OnObjectCreated(JObject* object) = 0;
    virtual void OnObjectDestroyed(JObject* object) = 0;
    virtual void OnSceneCleared() = 0;
};

class JScene {
public:
    explicit JScene(const glm::ivec4& contentRect);
    ~JScene();
    JScene(const JScene&) = delete;
    JScene& operator=(const JScene&) = delete;

    // Creates the root and frames the world rectangle with the camera.
    void CreateRoot();

    // A new object, not attached to any parent; every listener hears of it.
    template <class T, class... Args>
    T* Create(Args&&... args) {
        auto object = std::unique_ptr<T>(new T(this, std::forward<Args>(args)...));
        T* created = object.get();
        Adopt(std::move(object));
        return created;
    }
    // Destroys the object's children first, then the object (after telling every listener). The
    // object leaves any child slot of its parent that held it.
    void DestroyObject(JObject* object);

    void AddListener(JSceneChangeEvents* listener);
    void RemoveListener(JSceneChangeEvents* listener);
    void SetBoxChangedCallback(std::function<void(JObject*)> callback) { boxChangedCallback_ = std::move(callback); }

    JRootObject* GetRoot() const { return root_; }
    viewer::Camera& GetCamera() { return *camera_; }
    anim::ClipPlayer& GetAnimationPlayer() { return player_; }
    const std::vector<JObject*>& GetObjects() const { return allObjects_; }
    std::vector<JObject*> GetTrackedObjects() const;
    // True while any clip plays.
    bool UpdateAnimations(double now) { return player_.Update(now); }

    void SetContentRect(const glm::ivec4& rect) { contentRect_ = rect; }
    const glm::ivec4& GetContentRect() const { return contentRect_; }
    // The largest rectangle of the camera's aspect ratio centred in the content rectangle.
    glm::ivec4 GetViewportRect() const;
    glm::vec2 WorldToViewport(double x, double y) const;
    glm::dvec2 ViewportToWorld(float x, float y) const;

private:
    friend class JObject;
    void Adopt(std::unique_ptr<JObject> object);
    void ReportBoxChanged(JObject* object) {
        if (boxChangedCallback_)
            boxChangedCallback_(object);
    }

    anim::ClipPlayer player_;
    std::vector<std::unique_ptr<JObject>> objects_;
    std::vector<JObject*> allObjects_;
    IntrusiveListHook trackedObjects_;
    glm::vec2 origin_{0.0f, 0.0f};
    glm::vec2 size_{1920.0f, 1080.0f};
    std::unique_ptr<viewer::Camera> camera_;
    JRootObject* root_ = nullptr;
    std::vector<JSceneChangeEvents*> listeners_;
    std::function<void(JObject*)> boxChangedCallback_;
    glm::ivec4 contentRect_;
};

}  // namespace lorimo::nimbo::internal
