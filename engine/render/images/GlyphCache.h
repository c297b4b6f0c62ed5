#pragma once
// Glyph caches of the render system. GlyphTextureCache rasterises glyphs at five fixed pixel sizes
// (size classes) into 8-bit coverage and packs them shelf by shelf into single-channel atlas
// textures. Atlas rows reach the GPU incrementally through the image streamer's upload step, and
// atlases of classes 1-4 are evicted oldest first once they hold more than 22 MiB; class-0
// atlases live while text models use them. GlyphShapeCache turns glyph outlines into filled shape
// models, once per glyph, for text drawn as geometry. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/images/ImageStreamer.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/models/RenderModel.h"
#include "engine/text/fonts/FontId.h"

namespace lorimo {
class FontManager;
}

namespace lorimo::render {

class ModelManager;

// One glyph at one size class. Atlas id -1: the glyph has no pixels (spaces) or was refused.
struct GlyphTextureEntry {
    float atlasX = 0;
    float atlasY = 0;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    float placement[4] = {0, 0, 0, 0};  // left bearing, top bearing, width, height (pixels)
    int32_t atlasId = -1;
};

class GlyphTextureCache {
public:
    static constexpr int32_t kSizeClassCount = 5;
    static constexpr int64_t kDefaultAtlasBudget = 23068672;  // 22 MiB of class 1-4 atlases

    // A packing position: shelf cursor x, shelf y, shelf height.
    struct ShelfState {
        int32_t x = 2;
        int32_t y = 2;
        int32_t height = 0;
        bool operator==(const ShelfState&) const = default;
    };

    // An atlas that still has pixels in CPU memory.
    class SubResource final : public IImageUploadCallback {
    public:
        SubResource(Image* image, int32_t side, int32_t id, ImageStreamer* streamer);
        // Cancels a queued upload; the image is not touched.
        ~SubResource();
        SubResource(const SubResource&) = delete;
        SubResource& operator=(const SubResource&) = delete;

        // False when the bitmap does not fit; else copies it in and answers its position.
        bool Pack(int32_t w, int32_t h, const uint8_t* pixels, int32_t stride, int32_t& x, int32_t& y);
        // Queues (or updates the queued) upload of the rows changed since the last completed one;
        // true when nothing is left to upload.
        bool UploadStep();
        // Uploads the changed rows now, cancelling a queued upload.
        void UploadNow();
        void OnUploadDone(Image& image, bool success) override;

        Image* GetImage() const { return image_; }
        int32_t GetId() const { return id_; }
        const ShelfState& GetPacking() const { return packing_; }
        const ShelfState& GetUploaded() const { return uploaded_; }
        bool IsUploadQueued() const { return upload_ != nullptr; }
        // Coverage, one byte a pixel, rows of the atlas side.
        const std::vector<uint8_t>& GetPixels() const { return pixels_; }

    private:
        void ChangedRegion(int32_t rect[4], const uint8_t*& pixels) const;

        Image* image_;
        int32_t side_;
        std::vector<uint8_t> pixels_;
        ShelfState uploaded_{2, 2, 0};
        ShelfState packing_{2, 2, 0};
        ShelfState pending_{2, 2, 0};
        int32_t id_;
        ImageUpload* upload_ = nullptr;
        ImageStreamer* streamer_;
    };

    GlyphTextureCache(RenderImageCache* images, ImageStreamer* streamer, FontManager* fonts,
                      int64_t atlasBudget = kDefaultAtlasBudget);
    ~GlyphTextureCache();
    GlyphTextureCache(const GlyphTextureCache&) = delete;
    GlyphTextureCache& operator=(const GlyphTextureCache&) = delete;

    // Up to 6 pixels class 0, 12 class 1, 24 class 2, 48 class 3, above class 4.
    static int32_t GetSizeClass(float pixelSize);
    // 128 << class, at most 1024.
    static int32_t GetAtlasSize(int32_t sizeClass);
    // The raster size of a class: 6, 12, 24, 48, 96.
    static float GetClassGlyphSize(int32_t sizeClass);
    static float GetMaxGlyphSize() { return 96; }

    // The glyph's entry, rasterised and packed when missing or when its atlas is gone. The
    // reference stays valid until the glyph map is emptied (Clear).
    const GlyphTextureEntry& GetGlyph(const GlyphKey& key, int32_t sizeClass);
    // An atlas image by id, from the queue (classes 1-4) or from the class-0 list; null when gone.
    Image* FindAtlasImage(bool inQueue, int32_t atlasId) const;
    // 2 when the atlas rows up to the furthest used position (right edge x, row y, row height)
    // are on the GPU, 1 while some are not, 0 when the atlas is gone.
    int32_t GetUploadState(int32_t sizeClass, int32_t atlasId, int32_t rightX, int32_t rowY, int32_t rowHeight) const;
    // Use counts of class-0 atlases; other ids are ignored.
    void AddAtlasUse(int32_t atlasId);
    void RemoveAtlasUse(int32_t atlasId);
    // Every changed atlas row on the GPU now.
    void FlushUploads();
    // Once a frame: frees unused class-0 atlases, then queues the uploads of changed rows.
    void Update();
    // Destroys every atlas and empties the glyph map (suspend, shutdown).
    void Clear();

    int64_t GetAtlasBytes() const { return totalBytes_; }
    size_t GetQueuedAtlasCount() const { return queue_.size(); }
    size_t GetClassZeroAtlasCount() const { return classZero_.size(); }
    size_t GetFullAtlasCount() const { return full_.size(); }
    const SubResource* GetCurrentAtlas(int32_t sizeClass) const { return current_[size_t(sizeClass)].get(); }

private:
    struct EntryKey {
        GlyphKey glyph;
        int32_t sizeClass;
        bool operator==(const EntryKey&) const = default;
    };
    struct EntryKeyHash {
        size_t operator()(const EntryKey& k) const { return GlyphKeyHash()(k.glyph) * 5 + size_t(k.sizeClass); }
    };
    struct QueuedAtlas {
        Image* image;
        int32_t id;
        int64_t bytes;
    };
    struct ClassZeroAtlas {
        Image* image;
        int32_t id;
        int32_t uses;
    };

    GlyphTextureEntry& AddGlyph(const EntryKey& key, GlyphTextureEntry& entry);
    bool AtlasExists(int32_t sizeClass, int32_t atlasId) const;
    std::unique_ptr<SubResource> CreateAtlas(int32_t sizeClass);
    void Evict();
    void DropFull(int32_t atlasId);
    const SubResource* FindPacking(int32_t sizeClass, int32_t atlasId) const;

    std::unordered_map<EntryKey, GlyphTextureEntry, EntryKeyHash> glyphs_;
    std::unique_ptr<SubResource> current_[kSizeClassCount];
    std::deque<QueuedAtlas> queue_;
    std::vector<ClassZeroAtlas> classZero_;
    std::vector<std::unique_ptr<SubResource>> full_;
    int32_t nextAtlasId_ = 0;
    int64_t totalBytes_ = 0;
    int64_t budget_;
    RenderImageCache* images_;
    ImageStreamer* streamer_;
    FontManager* fonts_;
};

// Glyph outlines as filled shape models (solid opaque black, no stroke, in em units), made once
// per glyph through the model manager and kept for the cache's life.
class GlyphShapeCache {
public:
    GlyphShapeCache(ModelManager* models, FontManager* fonts) : models_(models), fonts_(fonts) {}
    GlyphShapeCache(const GlyphShapeCache&) = delete;
    GlyphShapeCache& operator=(const GlyphShapeCache&) = delete;

    // The glyph's shape model; null (with a warning, tried again next time) when the font has no
    // outline for it.
    RenderModel* GetShape(const GlyphKey& key);
    size_t GetShapeCount() const { return shapes_.size(); }

private:
    ModelManager* models_;
    FontManager* fonts_;
    std::unordered_map<GlyphKey, RenderModelPtr, GlyphKeyHash> shapes_;
};

}  // namespace lorimo::render
