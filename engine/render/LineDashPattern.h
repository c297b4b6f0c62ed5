#pragma once
// Dash patterns of dashed non-scaling strokes: one texture image per distinct dash array, named
// "dash_" and the pattern's id, 512 x 1 RGBA texels that are on (255 in every channel) along the
// dashes and off along the gaps of one period. The render system keeps one cache; ids are given in
// creation order and never reused. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/render/images/ImageStreamer.h"

namespace lorimo::render {

class Image;
struct ImageUpload;

class LineDashPattern : public IImageUploadCallback {
public:
    static constexpr int32_t kTextureWidth = 512;

    LineDashPattern(uint32_t id, std::vector<float> dashes);
    // A pending upload is dropped and the texture image destroyed.
    ~LineDashPattern();
    LineDashPattern(const LineDashPattern&) = delete;
    LineDashPattern& operator=(const LineDashPattern&) = delete;

    // Creates the texture image and uploads the pattern.
    void Init();
    // Builds the texels and queues their upload (only when the image exists).
    void Upload();
    // Graphics resumed: uploads again, or starts over when the image is gone.
    void Restore();
    void OnUploadDone(Image& image, bool success) override;

    // The texels of one period: for each (dash, gap) pair of the pattern (an odd pattern repeats
    // once), the texels from the dash's start to its end are set. A pattern without a positive,
    // finite total length sets none.
    static image::ImageDataPtr BuildPixels(const std::vector<float>& dashes);

    uint32_t GetId() const { return id_; }
    Image* GetImage() const { return image_; }
    // The float sum of the entries, doubled for an odd count (the canvas renderer's dash period).
    float GetTotalLength() const { return totalLength_; }
    const std::vector<float>& GetDashes() const { return dashes_; }
    bool IsUploadPending() const { return upload_ != nullptr; }

private:
    uint32_t id_;
    float totalLength_ = 0;
    std::vector<float> dashes_;
    image::ImageDataPtr pixels_;
    Image* image_ = nullptr;
    ImageUpload* upload_ = nullptr;
};

struct DashArrayHash {
    size_t operator()(const std::vector<float>& dashes) const;
};
// Element by element as floats: -0 equals 0, and an array holding NaN equals nothing.
struct DashArrayEqual {
    bool operator()(const std::vector<float>& a, const std::vector<float>& b) const;
};

class LineDashPatternCache {
public:
    // The pattern of the array, made (id = the counter, then counted up) and initialised on first use.
    LineDashPattern* FindOrCreate(const std::vector<float>& dashes);
    // Every pattern uploads its texture again (graphics resumed).
    void RestoreTextures();
    // Every pattern is destroyed and the cache emptied (render system shutdown).
    void Clear();
    size_t GetSize() const { return patterns_.size(); }

private:
    uint32_t idCounter_ = 0;
    std::unordered_map<std::vector<float>, std::unique_ptr<LineDashPattern>, DashArrayHash, DashArrayEqual> patterns_;
};

}  // namespace lorimo::render
