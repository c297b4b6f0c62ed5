#pragma once
// Prefabs: renderable content loaded once and shown any number of times. A loader (SWF files)
// describes the content on a worker thread as PrefabData: a tree of entity nodes whose leaves
// name model descriptions (vector shapes, images, texts), plus image records and glyph outlines.
// On the main thread BuildPrefabContent turns the description into PrefabContent (models and
// images made, glyph outlines registered as one font); a PrefabLoader owns that content and its
// loading state, and every PrefabInstance shows it in one scene, with the loader's loading
// placeholder until the content is ready.
//
// Node children are listed newest first (AddChild puts the child in front); instances create
// them in the order they were added. Everything except building PrefabData runs on the main
// thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResource.h"
#include "engine/render/models/RenderModel.h"
#include "engine/render/scene/Entity.h"
#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/Path.h"
#include "foundation/Size.h"
#include "foundation/VectorPath.h"

namespace lorimo::render {

class MipImage;
class Scene;

// One entity of the tree.
struct PrefabNode {
    float opacity = 1;
    Affine2D transform;
    Cxform colorTransform;
    std::string name;
    int32_t modelIndex = -1;  // -1: a group
    int32_t maskIndex = -1;   // the node whose entity masks this one
    int32_t firstChild = -1;
    int32_t followingSibling = -1;

    void SetTransform(const Affine2D& t) { transform = t; }
    void SetColorTransform(const Cxform& c) { colorTransform = c; }
    void SetOpacity(float o) { opacity = o; }
    void SetMaskIndex(int32_t index) { maskIndex = index; }
    // The child (at childIndex) becomes the first child; the former first child follows it.
    void AddChild(PrefabNode& child, int32_t childIndex) {
        child.followingSibling = firstChild;
        firstChild = childIndex;
    }
    bool operator==(const PrefabNode&) const = default;
};

// A vector shape; each fill style's bitmap image is named by an index into the prefab's images
// (bitmapImages[i] for fill style i, -1 where none) until the content is built.
struct PrefabShapeDesc {
    Shape2DBuilder shape;
    std::vector<int32_t> bitmapImages;
};

struct PrefabImageDesc {
    int32_t imageIndex = -1;
    TSize<int> nominalSize;
    bool operator==(const PrefabImageDesc&) const = default;
};

// One glyph of a text: its position, text size and colour (red, green, blue, alpha bytes from the
// lowest) and its glyph number in the prefab's glyph outlines. Stored as the 20 bytes it has.
struct PrefabGlyphPlacement {
    float x = 0;
    float y = 0;
    float size = 0;
    uint32_t color = 0;
    int32_t glyph = 0;
    bool operator==(const PrefabGlyphPlacement&) const = default;
};
static_assert(sizeof(PrefabGlyphPlacement) == 20);

struct PrefabTextDesc {
    std::vector<PrefabGlyphPlacement> glyphs;
    Box2f bounds;
    bool operator==(const PrefabTextDesc&) const = default;
};

// Tag: -1 empty, 0 shape, 1 image, 2 text.
struct PrefabModelDesc {
    std::variant<std::monostate, PrefabShapeDesc, PrefabImageDesc, PrefabTextDesc> value;

    PrefabModelDesc() = default;
    PrefabModelDesc(PrefabShapeDesc shape) : value(std::move(shape)) {}  // NOLINT
    PrefabModelDesc(PrefabImageDesc image) : value(image) {}             // NOLINT
    PrefabModelDesc(PrefabTextDesc text) : value(std::move(text)) {}     // NOLINT
    int32_t GetTag() const { return int32_t(value.index()) - 1; }
};

// An image file the prefab uses; empty (tag -1) or filled (tag 0).
struct PrefabImageRecord {
    int32_t tag = -1;
    std::string name;
    Path file;
    bool flag = false;  // handed to image creation: power-of-two mip levels
    std::optional<TSize<int>> nominalSize;

    static PrefabImageRecord Make(std::string name, Path file, bool flag,
                                  std::optional<TSize<int>> size = std::nullopt) {
        return {0, std::move(name), std::move(file), flag, size};
    }
    bool operator==(const PrefabImageRecord&) const = default;
};

// A glyph outline: commands, points, bounds (empty when new) and a flag byte.
using PrefabGlyph = VectorPathData;

class PrefabData;

// A node addressed by its index; index -1 names no node.
struct PrefabNodeHandle {
    int32_t index = -1;
    PrefabData* data = nullptr;
};

class PrefabData {
public:
    std::vector<PrefabNode> nodes;
    std::vector<PrefabModelDesc> modelDescs;
    std::vector<std::vector<uint32_t>> valueLists;  // kept and serialised; content does not use them
    std::vector<PrefabImageRecord> images;
    std::vector<PrefabGlyph> glyphs;

    // Appends a node with the initial values (the second form names its model).
    PrefabNodeHandle AddEntityNode();
    PrefabNodeHandle AddEntityNode(int32_t modelIndex);
    // Null for index -1, out of range, or another prefab's handle.
    PrefabNode* GetEntityNode(const PrefabNodeHandle& handle);
    // Links the child node into the parent's child list (in front).
    void AddChild(int32_t parent, int32_t child);
    int32_t AddModelDesc(PrefabModelDesc desc);
    int32_t AddImage(PrefabImageRecord record);
    // Null when the index is negative, out of range, or names another kind.
    PrefabShapeDesc* GetShapeDesc(int32_t index);
    PrefabImageRecord* GetImageRecord(int32_t index);
};

// What instances show: the nodes, one model per description and one image per record (each may
// be null where it could not be made). Bitmap fills of shapes show their image through image
// models of their own. Models go before the images they show.
struct PrefabContent {
    std::vector<PrefabNode> nodes;
    std::vector<RenderModelPtr> models;
    std::vector<RenderModelPtr> bitmapModels;
    std::vector<UniqueImageResource> images;

    PrefabContent() = default;
    PrefabContent(PrefabContent&&) = default;
    PrefabContent& operator=(PrefabContent&&) = default;
    ~PrefabContent() {
        models.clear();
        bitmapModels.clear();
        images.clear();
    }

    // The image at the index when it is a mip image, else null.
    MipImage* GetMipImage(int32_t index) const;
    bool IsEmpty() const { return nodes.empty(); }
};

// Makes the models and images of the description through the installed render system; the
// glyph outlines become one font of the font manager. Main thread.
PrefabContent BuildPrefabContent(PrefabData data, const std::optional<Path>& imageCacheDirectory);

// The owner of one prefab's content and its loading state. A derived loader loads the
// description and reports with OnLoadSucceeded or OnLoadFailed.
class PrefabLoader {
public:
    enum State : int32_t { kLoading = 0, kFailed = 1, kReady = 2 };

    // Loading starts when a drawing pass first meets the placeholder (the proxy asks for it).
    PrefabLoader(const Box2f& proxyBounds, int32_t impostorParameter, bool impostorFlag);
    virtual ~PrefabLoader();
    PrefabLoader(const PrefabLoader&) = delete;
    PrefabLoader& operator=(const PrefabLoader&) = delete;

    // Starts or resumes loading; called again while loading or after the end it does nothing.
    virtual void StartLoading() = 0;

    // Not loading: calls back at once with (ready) and answers 0; else the registration id.
    uint64_t WhenLoaded(std::function<void(bool)> callback);
    // 0 does nothing.
    void RemoveInstance(uint64_t id);
    void OnLoadSucceeded(PrefabContent content, const Box2f& bounds);
    void OnLoadFailed();

    int32_t GetState() const { return state_; }
    RenderModel* GetProxyModel() const { return proxyModel_.get(); }
    const PrefabContent& GetContent() const { return content_; }
    const Box2f& GetBounds() const { return bounds_; }
    Impostor* GetImpostor() const { return impostor_.get(); }
    size_t GetWaitingCount() const { return loadedCallbacks_.Size(); }

private:
    void NotifyLoaded(bool success);

    int32_t impostorParameter_;
    bool impostorFlag_;
    int32_t state_ = kLoading;
    RenderModelPtr proxyModel_;
    PrefabContent content_;
    Box2f bounds_;
    ImpostorPtr impostor_;
    CallbackList<bool> loadedCallbacks_;
};

// The content of a loader shown in a scene under one root group; must go before its loader and
// its scene.
class PrefabInstance {
public:
    using ReadyCallback = std::function<void(PrefabInstance&, bool)>;

    PrefabInstance(PrefabLoader& loader, Scene& scene);
    ~PrefabInstance();
    PrefabInstance(const PrefabInstance&) = delete;
    PrefabInstance& operator=(const PrefabInstance&) = delete;

    // Replaces the callback; when the loader is no longer loading it is called at once.
    void SetOnReady(ReadyCallback callback);

    EntityGroup* GetRoot() const { return root_; }
    Entity* GetPlaceholder() const { return placeholder_; }
    PrefabLoader& GetLoader() const { return loader_; }

private:
    void AddContent();
    void OnLoaded(bool success);

    PrefabLoader& loader_;
    uint64_t registration_ = 0;  // the loader's callback id (ObjectId value), 0 for none
    Scene& scene_;
    EntityGroup* root_ = nullptr;
    Entity* placeholder_ = nullptr;
    ReadyCallback onReady_;
};

}  // namespace lorimo::render
