#pragma once
// The side of a view that its scene object talks to. A view binds itself to one object and hears
// of every change of what it draws: a moved or faded object only marks it dirty (it reads the new
// world matrix and alpha when it syncs), the other properties name what changed.

#include "foundation/Color.h"

namespace lorimo {
struct InputEvent;
}

namespace lorimo::nimbo::internal {

class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    // The object's world matrix or world alpha became invalid.
    void MarkDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

    virtual bool HandleInput(const InputEvent&) { return false; }

    // Each view overrides what it draws; the rest is ignored.
    virtual void OnTintChanged(const Color& /*tint*/) {}
    virtual void OnCornerRadiusChanged(float /*radius*/, float /*previous*/) {}
    virtual void OnShadowChanged() {}
    virtual void OnBackgroundShadowChanged() {}
    virtual void OnCropBoxChanged() {}
    virtual void OnBackgroundAlphaChanged() {}
    virtual void OnMirroredChanged() {}
    virtual void OnTextChanged() {}
    virtual void OnFontChanged() {}

private:
    bool dirty_ = true;
};

}  // namespace lorimo::nimbo::internal
