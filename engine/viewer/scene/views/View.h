#pragma once
// The base of everything the viewer draws: one view per scene object, per background layer and
// for the logo. A view owns the render entities that show its object and tells its observer when
// loading starts and when it has finished.

#include <cstdint>

#include "foundation/Bounds.h"
#include "foundation/IntrusiveList.h"

namespace lorimo::render {
class Entity;
}

namespace lorimo::viewer {

class View;

// What the viewer session hands to the views when they load; the scene only passes it on.
class ViewLoadContext {
public:
    virtual ~ViewLoadContext() = default;
};

// Told when a view starts loading and when it has loaded (the scene view keeps its loading list).
class IViewObserver {
public:
    virtual void OnViewLoadStarted(View& view) = 0;
    virtual void OnViewLoaded(View& view) = 0;

protected:
    ~IViewObserver() = default;
};

class View {
public:
    explicit View(IViewObserver* observer = nullptr) : observer_(observer) {}
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() { loadingHook.Unlink(); }

    // Once a frame.
    virtual void Update() {}
    // In the render entity's local coordinates.
    virtual Box2f GetBounds() const = 0;
    virtual render::Entity* GetRenderEntity() const { return renderEntity_; }
    // May be shown while it is still loading.
    virtual bool IsProgressive() const { return false; }
    virtual bool IsLoaded() const { return loaded_; }
    virtual bool IsReadyToShow() const { return loaded_; }
    // A view without anything to fetch is loaded at once.
    virtual void Load(ViewLoadContext& context);
    virtual void UpdateLoading() {}
    // Border included.
    virtual bool HitTest(float x, float y);
    virtual void SetLoadPriority(int32_t priority) { (void)priority; }
    virtual void SetRenderEntity(render::Entity* entity) { renderEntity_ = entity; }

    IViewObserver* GetObserver() const { return observer_; }

    // Links the view into its observer's list of loading views.
    IntrusiveListHook loadingHook;

protected:
    // Clears the loaded flag, then tells the observer.
    void NotifyLoadStarted();
    // Sets the loaded flag, then tells the observer.
    void NotifyLoaded();

private:
    render::Entity* renderEntity_ = nullptr;
    IViewObserver* observer_;
    bool loaded_ = false;
};

}  // namespace lorimo::viewer
