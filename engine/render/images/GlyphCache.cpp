#include "engine/render/images/GlyphCache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "engine/render/backend/RenderTypes.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/models/ModelManager.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

constexpr float kClassGlyphSizes[GlyphTextureCache::kSizeClassCount] = {6, 12, 24, 48, 96};

// Glyphs keep 2 pixels from each other and from the atlas edges, so an atlas of side S takes
// bitmaps of at most S - 7 pixels a side.
bool FitsEmptyAtlas(int32_t w, int32_t h, int32_t side) { return 2 + w + 2 < side - 2 && 2 + h + 2 < side - 2; }

}  // namespace

// ---- SubResource ----

GlyphTextureCache::SubResource::SubResource(Image* image, int32_t side, int32_t id, ImageStreamer* streamer)
    : image_(image), side_(side), pixels_(size_t(side) * size_t(side), 0), id_(id), streamer_(streamer) {}

GlyphTextureCache::SubResource::~SubResource() {
    if (upload_ && streamer_) streamer_->FreeUpload(upload_);
}

bool GlyphTextureCache::SubResource::Pack(int32_t w, int32_t h, const uint8_t* pixels, int32_t stride, int32_t& x,
                                          int32_t& y) {
    // The bitmap must fit an empty atlas; then every placement below stays inside this one.
    if (!FitsEmptyAtlas(w, h, side_)) return false;
    ShelfState& s = packing_;
    if (s.x + w + 2 < side_ - 2 && s.y + h + 2 < side_ - 2) {
        x = s.x, y = s.y;
        s.x += w + 2;
        s.height = std::max(s.height, h);
    } else {
        if (s.y + s.height + h + 2 >= side_ - 2) return false;
        s.y += s.height + 2;
        s.height = h;
        x = 2, y = s.y;
        s.x = w + 4;
    }
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(&pixels_[size_t(y + row) * size_t(side_) + size_t(x)], pixels + size_t(row) * size_t(stride),
                    size_t(w));
    return true;
}

void GlyphTextureCache::SubResource::ChangedRegion(int32_t rect[4], const uint8_t*& pixels) const {
    const int32_t top = uploaded_.y;
    const int32_t bottom = std::min(packing_.y + packing_.height + 2, side_);
    rect[0] = 0, rect[1] = top, rect[2] = side_, rect[3] = bottom - top;
    pixels = &pixels_[size_t(top) * size_t(side_)];
}

bool GlyphTextureCache::SubResource::UploadStep() {
    if (uploaded_ == packing_) return true;
    pending_ = packing_;
    int32_t rect[4];
    const uint8_t* pixels = nullptr;
    ChangedRegion(rect, pixels);
    if (!streamer_ || !image_) return false;
    if (upload_)
        streamer_->SetUploadData(upload_, rect, pixels);
    else
        upload_ = streamer_->AddUpload(*image_, rect, pixels, this);
    return false;
}

void GlyphTextureCache::SubResource::UploadNow() {
    if (upload_) {
        if (streamer_) streamer_->FreeUpload(upload_);
        upload_ = nullptr;
    }
    if (uploaded_ == packing_) return;
    int32_t rect[4];
    const uint8_t* pixels = nullptr;
    ChangedRegion(rect, pixels);
    if (image_) image_->UploadRegion(rect[0], rect[1], rect[2], rect[3], pixels);
    uploaded_ = pending_ = packing_;
}

void GlyphTextureCache::SubResource::OnUploadDone(Image&, bool success) {
    upload_ = nullptr;
    if (success) uploaded_ = pending_;
}

// ---- GlyphTextureCache ----

GlyphTextureCache::GlyphTextureCache(RenderImageCache* images, ImageStreamer* streamer, FontManager* fonts,
                                     int64_t atlasBudget)
    : budget_(atlasBudget), images_(images), streamer_(streamer), fonts_(fonts) {}

GlyphTextureCache::~GlyphTextureCache() { Clear(); }

int32_t GlyphTextureCache::GetSizeClass(float pixelSize) {
    if (pixelSize <= 6) return 0;
    if (pixelSize <= 12) return 1;
    if (pixelSize <= 24) return 2;
    if (pixelSize <= 48) return 3;
    return 4;
}

int32_t GlyphTextureCache::GetAtlasSize(int32_t sizeClass) {
    const int32_t side = 128 << std::clamp(sizeClass, 0, kSizeClassCount - 1);
    return side > 896 ? 1024 : side;
}

float GlyphTextureCache::GetClassGlyphSize(int32_t sizeClass) {
    return kClassGlyphSizes[std::clamp(sizeClass, 0, kSizeClassCount - 1)];
}

const GlyphTextureEntry& GlyphTextureCache::GetGlyph(const GlyphKey& key, int32_t sizeClass) {
    sizeClass = std::clamp(sizeClass, 0, kSizeClassCount - 1);
    const EntryKey entryKey{key, sizeClass};
    auto found = glyphs_.find(entryKey);
    if (found == glyphs_.end()) return AddGlyph(entryKey, glyphs_[entryKey]);
    GlyphTextureEntry& entry = found->second;
    if (entry.atlasId >= 0 && !AtlasExists(sizeClass, entry.atlasId)) return AddGlyph(entryKey, entry);
    return entry;
}

bool GlyphTextureCache::AtlasExists(int32_t sizeClass, int32_t atlasId) const {
    return FindAtlasImage(sizeClass != 0, atlasId) != nullptr;
}

GlyphTextureEntry& GlyphTextureCache::AddGlyph(const EntryKey& key, GlyphTextureEntry& entry) {
    entry = GlyphTextureEntry{};
    GlyphBitmap bitmap;
    if (!fonts_ || !fonts_->RenderGlyph(key.glyph, bitmap, GetClassGlyphSize(key.sizeClass)) || !bitmap.pixels ||
        bitmap.columns == 0 || bitmap.rows == 0)
        return entry;
    const int32_t w = int32_t(bitmap.columns), h = int32_t(bitmap.rows);
    const int32_t side = GetAtlasSize(key.sizeClass);
    if (!FitsEmptyAtlas(w, h, side)) {
        static bool warned = false;
        if (!std::exchange(warned, true))
            LogFormat(LOG_WARN, "GlyphTextureCache::AddGlyph: a %s x %s glyph bitmap does not fit a %s-pixel atlas",
                      std::to_string(w), std::to_string(h), std::to_string(side));
        return entry;
    }
    std::unique_ptr<SubResource>& current = current_[size_t(key.sizeClass)];
    int32_t x = 0, y = 0;
    if (!current || !current->Pack(w, h, bitmap.pixels, w, x, y)) {
        if (current) full_.push_back(std::move(current));
        current = CreateAtlas(key.sizeClass);
        if (!current || !current->Pack(w, h, bitmap.pixels, w, x, y)) return entry;
    }
    entry.atlasX = float(x);
    entry.atlasY = float(y);
    entry.atlasWidth = w;
    entry.atlasHeight = h;
    entry.placement[0] = bitmap.left;
    entry.placement[1] = bitmap.top;
    entry.placement[2] = std::min(bitmap.width, float(w));
    entry.placement[3] = std::min(bitmap.height, float(h));
    entry.atlasId = current->GetId();
    return entry;
}

std::unique_ptr<GlyphTextureCache::SubResource> GlyphTextureCache::CreateAtlas(int32_t sizeClass) {
    const int32_t side = GetAtlasSize(sizeClass);
    const int32_t id = nextAtlasId_++;
    const std::string name = std::to_string(id) + "_atlas_" + std::to_string(side) + "x" + std::to_string(side);
    Image* image = images_ ? images_->CreateImage(name, false, false) : nullptr;
    if (!image) return nullptr;
    image->CreateTexture(side, side, kTextureFormatR8);
    auto atlas = std::make_unique<SubResource>(image, side, id, streamer_);
    if (sizeClass == 0) {
        classZero_.push_back({image, id, 0});
    } else {
        const int64_t bytes = int64_t(side) * side;
        queue_.push_back({image, id, bytes});
        totalBytes_ += bytes;
    }
    // The new atlas is not current yet, so eviction cannot drop it.
    Evict();
    return atlas;
}

void GlyphTextureCache::DropFull(int32_t atlasId) {
    full_.erase(std::remove_if(full_.begin(), full_.end(), [atlasId](const auto& a) { return a->GetId() == atlasId; }),
                full_.end());
}

void GlyphTextureCache::Evict() {
    // The newest atlas is about to become current and always stays.
    while (totalBytes_ > budget_ && queue_.size() > 1) {
        const QueuedAtlas oldest = queue_.front();
        totalBytes_ -= oldest.bytes;
        DropFull(oldest.id);
        for (int32_t c = 1; c < kSizeClassCount; ++c)
            if (current_[c] && current_[c]->GetId() == oldest.id) current_[c].reset();
        if (images_) images_->DestroyImage(oldest.image);
        queue_.pop_front();
    }
}

Image* GlyphTextureCache::FindAtlasImage(bool inQueue, int32_t atlasId) const {
    if (atlasId < 0) return nullptr;
    if (inQueue) {
        for (const QueuedAtlas& a : queue_)
            if (a.id == atlasId) return a.image;
    } else {
        for (const ClassZeroAtlas& a : classZero_)
            if (a.id == atlasId) return a.image;
    }
    return nullptr;
}

const GlyphTextureCache::SubResource* GlyphTextureCache::FindPacking(int32_t sizeClass, int32_t atlasId) const {
    if (sizeClass >= 0 && sizeClass < kSizeClassCount && current_[sizeClass] &&
        current_[sizeClass]->GetId() == atlasId)
        return current_[sizeClass].get();
    for (const auto& a : full_)
        if (a->GetId() == atlasId) return a.get();
    return nullptr;
}

int32_t GlyphTextureCache::GetUploadState(int32_t sizeClass, int32_t atlasId, int32_t rightX, int32_t rowY,
                                          int32_t rowHeight) const {
    const SubResource* atlas = FindPacking(sizeClass, atlasId);
    if (!atlas) return AtlasExists(sizeClass, atlasId) ? 2 : 0;
    const ShelfState& up = atlas->GetUploaded();
    if (rowY < up.y || (rowY + rowHeight <= up.y + up.height && rightX <= up.x)) return 2;
    return 1;
}

void GlyphTextureCache::AddAtlasUse(int32_t atlasId) {
    if (atlasId < 0) return;
    for (ClassZeroAtlas& a : classZero_)
        if (a.id == atlasId) ++a.uses;
}

void GlyphTextureCache::RemoveAtlasUse(int32_t atlasId) {
    if (atlasId < 0) return;
    for (ClassZeroAtlas& a : classZero_)
        if (a.id == atlasId) --a.uses;
}

void GlyphTextureCache::FlushUploads() {
    for (auto& a : full_) a->UploadNow();
    for (auto& a : current_)
        if (a) a->UploadNow();
    full_.clear();
}

void GlyphTextureCache::Update() {
    for (size_t i = 0; i < classZero_.size();) {
        const ClassZeroAtlas atlas = classZero_[i];
        if (atlas.uses > 0) {
            ++i;
            continue;
        }
        if (current_[0] && current_[0]->GetId() == atlas.id) current_[0].reset();
        DropFull(atlas.id);
        if (images_) images_->DestroyImage(atlas.image);
        classZero_[i] = classZero_.back();
        classZero_.pop_back();
    }
    full_.erase(std::remove_if(full_.begin(), full_.end(), [](const auto& a) { return a->UploadStep(); }),
                full_.end());
    for (auto& a : current_)
        if (a) a->UploadStep();
}

void GlyphTextureCache::Clear() {
    // Atlases with pixels go first: they cancel their queued uploads while their images exist.
    full_.clear();
    for (auto& a : current_) a.reset();
    if (images_) {
        for (const QueuedAtlas& a : queue_) images_->DestroyImage(a.image);
        for (const ClassZeroAtlas& a : classZero_) images_->DestroyImage(a.image);
    }
    queue_.clear();
    classZero_.clear();
    totalBytes_ = 0;
    glyphs_.clear();
}

// ---- GlyphShapeCache ----

RenderModel* GlyphShapeCache::GetShape(const GlyphKey& key) {
    if (auto found = shapes_.find(key); found != shapes_.end()) return found->second.get();
    std::optional<VectorPath> outline = fonts_ ? fonts_->GetGlyphPath(key) : std::nullopt;
    if (!outline || !models_) {
        std::ostringstream text;
        text << key;
        LogFormat(LOG_WARN, "GlyphShapeCache: could not get outline for %s", text.str());
        return nullptr;
    }
    const uint8_t rule = outline->flag ? kFillRuleNonZero : kFillRuleEvenOdd;
    Shape2DBuilder shape = MakeSinglePathShape(Path2D(std::move(*outline), rule), FillStyle(Color(0, 0, 0, 1)), LineStyle());
    RenderModel* model = models_->CreateShapeModel(std::move(shape), false, true);
    if (!model) return nullptr;
    shapes_.emplace(key, models_->MakeHandle(model));
    return model;
}

}  // namespace lorimo::render
