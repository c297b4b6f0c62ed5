#pragma once
// What the engine view and the debug interface need of the renderer: render contexts for
// windows, UI models and static images, reached through the render system that the renderer
// installs (EngineServices.h). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/EngineServices.h"
#include "foundation/Bounds.h"

namespace lorimo {

// One vertex of a UI model: position, texture coordinate, colour packed RGBA with red lowest.
struct UIVertex {
    float x, y, u, v;
    uint32_t color;
};
static_assert(sizeof(UIVertex) == 20);

// Copied bytewise.
struct UIPrimitive {
    int32_t elementCount = 0;
    int32_t indexOffset = 0;   // into the model's index list
    int32_t vertexOffset = 0;  // added to every index
    int32_t reserved = 0;
    void* texture = nullptr;   // the render image to sample; null becomes the model's default image
    int32_t scissor[4] = {0, 0, 0, 0};  // x, y, width, height in framebuffer pixels
    double transform[6] = {1, 0, 0, 1, 0, 0};  // 2 x 3 affine, column-major
};
static_assert(sizeof(UIPrimitive) == 88);

// Immediate-mode triangles (the debug interface, viewer overlays) in the owner's screen
// coordinates: the owner clears and refills it every frame. Indices are not checked here.
class UIModel {
public:
    // `defaultTexture` (a render image, opaque here) replaces primitives' null textures.
    explicit UIModel(void* defaultTexture = nullptr) : defaultTexture_(defaultTexture) {}

    // Empties the lists; without a clip rectangle the bounds become (0, 0)-(1, 1).
    void Clear();
    void AddVertices(int32_t count, const UIVertex* vertices);
    void AddIndices(int32_t count, const uint16_t* indices);
    // Without a clip rectangle the bounds first grow by each primitive's scissor box.
    void AddPrimitives(int32_t count, const UIPrimitive* primitives);

    bool IsEmpty() const { return primitives_.empty(); }
    const std::vector<UIVertex>& GetVertices() const { return vertices_; }
    const std::vector<uint16_t>& GetIndices() const { return indices_; }
    const std::vector<UIPrimitive>& GetPrimitives() const { return primitives_; }
    // Empty until the first Clear or primitive.
    const Box2f& GetBounds() const { return bounds_; }

    // Fixes the bounds to the box for good: later Clear and AddPrimitives leave them.
    void SetClipRect(const Box2f& rect);
    bool HasClipRect() const { return clipped_; }

private:
    void* defaultTexture_;
    std::vector<UIVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<UIPrimitive> primitives_;
    Box2f bounds_;
    bool clipped_ = false;
};

class IModelManager {
public:
    virtual UIModel* CreateUIModel() = 0;
    virtual void ReleaseModel(UIModel* model) = 0;

protected:
    ~IModelManager() = default;
};

class IImageResource {
public:
    virtual ~IImageResource() = default;
    // What UI primitives take as their texture.
    virtual void* GetRenderImage() = 0;
};

class IImageResourceManager {
public:
    // Pixel format 3: four bytes a pixel, R, G, B, A.
    virtual IImageResource* CreateStaticImage(const std::string& name, const uint8_t* pixels, int width, int height,
                                              int pixelFormat, int flags) = 0;
    virtual void ReleaseImageResource(IImageResource* resource) = 0;

protected:
    ~IImageResourceManager() = default;
};

class IRenderContext {
public:
    virtual ~IRenderContext() = default;
    virtual void GetSize(int32_t& width, int32_t& height) = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    virtual float GetContentScale() = 0;
    virtual void SetContentScale(float scale) = 0;
    // Draws the model over what was rendered; nothing when it is empty.
    virtual void DrawUIModel(const UIModel& model) = 0;
    // After drawing: finish the frame's commands, submit them, present.
    virtual void FinishFrame() = 0;
    virtual void Submit() = 0;
    virtual void Present() = 0;
};

// The installed render system; null when the renderer installed none.
inline IRenderSystem* GetRenderSystem() { return GetInstalledRenderSystem(); }

}  // namespace lorimo
