#pragma once
// What one drawing pass found missing: filled while drawing, processed right after it, which
// starts or hurries the background work for exactly what the frame needed, then emptied.
// Entries keep insertion order and may repeat. Main thread only.

#include <cstdint>
#include <vector>

#include "foundation/Bounds.h"

namespace lorimo::render {

class EntityImpl;
class Impostor;
class ImageResourceImpl;
class LoadingProxyModelImpl;

// A mip image that loads the tiles of a level covering a region.
class ITileLoader {
public:
    virtual void LoadTiles(int32_t level, const Box2f& region, bool flag) = 0;

protected:
    ~ITileLoader() = default;
};

// A model with levels of detail that are built on request (shape tessellations).
class ILevelBuilder {
public:
    virtual bool IsLevelBuilt(int32_t level) = 0;
    // Builds now or starts a background build.
    virtual void BuildLevel(int32_t level) = 0;

protected:
    ~ILevelBuilder() = default;
};

// A model whose glyph levels the render system rebuilds (texts); each level remembers the frame
// of its last request.
class ITextLevels {
public:
    virtual int32_t& LevelRequestFrame(int32_t level) = 0;
    // Starts building the requested level (the render system drains its queue into this).
    virtual void QueueLevelBuild(int32_t level) = 0;

protected:
    ~ITextLevels() = default;
};

struct TextLevelRequest {
    ITextLevels* model;
    int32_t level;
};

// Appends {model, level} to the queue unless that level was already asked for in this frame.
void QueueTextLevel(std::vector<TextLevelRequest>& queue, int32_t frameNumber, ITextLevels* model, int32_t level);

// An animated image that was drawn: it notes the frame and resumes or starts its decoding.
class IAnimatedImageRequest {
public:
    virtual void OnDrawn(int32_t frameNumber) = 0;

protected:
    ~IAnimatedImageRequest() = default;
};

class FrameRequestList {
public:
    struct TileRequest {
        ITileLoader* image;
        int32_t level;
        Box2f region;
        bool flag;
    };
    struct LevelRequest {
        ILevelBuilder* model;
        int32_t level;
    };

    void AddImage(ImageResourceImpl* image) { images.push_back(image); }
    void AddTiles(ITileLoader* image, int32_t level, const Box2f& region, bool flag) {
        tiles.push_back({image, level, region, flag});
    }
    void AddShapeLevel(ILevelBuilder* model, int32_t level) { shapeLevels.push_back({model, level}); }
    void AddTextLevel(ITextLevels* model, int32_t level) { textLevels.push_back({model, level}); }
    void AddImpostor(Impostor* impostor) { impostors.push_back(impostor); }
    void AddLoadingProxy(LoadingProxyModelImpl* proxy) { proxies.push_back(proxy); }
    void AddVIGImage(IAnimatedImageRequest* image) { vigImages.push_back(image); }
    void AddGIFImage(IAnimatedImageRequest* image) { gifImages.push_back(image); }
    void AddShadow(EntityImpl* entity) { shadows.push_back(entity); }

    // Lists 0 to 8 in order, each in insertion order. Text levels go to `textQueue` at most once
    // per frame each.
    void Process(int32_t frameNumber, std::vector<TextLevelRequest>& textQueue);
    // Empties every list, keeping the storage.
    void Clear();
    bool IsEmpty() const;

    std::vector<ImageResourceImpl*> images;
    std::vector<TileRequest> tiles;
    std::vector<LevelRequest> shapeLevels;
    std::vector<TextLevelRequest> textLevels;
    std::vector<Impostor*> impostors;
    std::vector<LoadingProxyModelImpl*> proxies;
    std::vector<IAnimatedImageRequest*> vigImages;
    std::vector<IAnimatedImageRequest*> gifImages;
    std::vector<EntityImpl*> shadows;
};

}  // namespace lorimo::render
