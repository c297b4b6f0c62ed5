#pragma once
// Render models: the drawable content of scene entities (images, shapes, texts, UI meshes,
// scaled images, loading placeholders, zoom-area frames). Every model is a RenderModelImpl made
// by the ModelManager; callers see its embedded RenderModel handle and keep it in a
// RenderModelPtr, whose deleter gives the model back to its manager. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/render/CallbackList.h"
#include "foundation/Bounds.h"
#include "foundation/IntrusiveList.h"
#include "foundation/ObjectId.h"

namespace lorimo::render {

enum class ModelType : int32_t {
    Image = 0,
    Shape = 1,
    Text = 2,
    UI = 3,
    ScaledImage = 4,
    LoadingProxy = 5,
    ZoomAreaDecorator = 6,
    Unknown = 7,
};

// "Image" ... "ZoomAreaDecorator", "?" for 7, "" above 7 (and below 0).
const char* GetModelTypeName(int32_t type);
inline const char* GetModelTypeName(ModelType type) { return GetModelTypeName(int32_t(type)); }

class RenderModelImpl;
class ModelManager;

// The public face of a model; it lives inside its implementation.
class RenderModel {
public:
    explicit RenderModel(RenderModelImpl* impl) : impl_(impl) {}
    RenderModel(const RenderModel&) = delete;
    RenderModel& operator=(const RenderModel&) = delete;

    ModelType GetType() const;
    Box2f GetBounds() const;
    bool IsReady() const;
    bool HasFailed() const;
    // A ready (failed) model calls back at once with true (false) and answers no id; otherwise
    // the callback waits for the model's one ready notification.
    ObjectId WhenReady(std::function<void(bool)> callback);
    void CancelWhenReady(ObjectId id);

    RenderModelImpl* GetImpl() const { return impl_; }

private:
    RenderModelImpl* impl_;
};

class RenderModelImpl {
public:
    RenderModelImpl(const RenderModelImpl&) = delete;
    RenderModelImpl& operator=(const RenderModelImpl&) = delete;
    // Leaves the manager's list; pending callbacks are dropped without being called.
    virtual ~RenderModelImpl();

    virtual RenderModel* GetRenderModel() { return &renderModel_; }
    virtual Box2f GetBounds() const = 0;
    virtual bool IsReady() const = 0;
    virtual bool HasFailed() const = 0;
    // Drop GPU-side data; rebuild it.
    virtual void OnGraphicsSuspended() = 0;
    virtual void OnGraphicsResumed() = 0;
    // Models whose bounds change after creation tell their bounds listeners.
    virtual bool HasDynamicBounds() const { return false; }

    ObjectId AddBoundsListener(std::function<void(const Box2f&)> listener) {
        return boundsListeners_.Add(std::move(listener));
    }
    void RemoveBoundsListener(ObjectId id) { boundsListeners_.Remove(id); }

    ModelType GetType() const { return type_; }
    CallbackList<bool>& GetReadyCallbacks() { return readyCallbacks_; }

    IntrusiveListHook managerHook;

protected:
    explicit RenderModelImpl(ModelType type) : type_(type) {}

    void NotifyBoundsChanged(const Box2f& bounds) { boundsListeners_.Notify(bounds); }
    // Ready callbacks are one-shot: all are called with the flag, then dropped.
    void NotifyReady(bool success) {
        readyCallbacks_.Notify(success);
        readyCallbacks_.Clear();
    }

private:
    ModelType type_;
    CallbackList<bool> readyCallbacks_;
    CallbackList<const Box2f&> boundsListeners_;
    RenderModel renderModel_{this};
};

// Gives a model back to the manager that made it.
struct ModelDeleter {
    ModelManager* manager = nullptr;
    void operator()(RenderModel* model) const;
};
using RenderModelPtr = std::unique_ptr<RenderModel, ModelDeleter>;

}  // namespace lorimo::render
