#pragma once
// Dash patterns of dashed strokes: one texture image per distinct dash array, named "dash_" and
// the pattern's id, whose red channel is on along the dashes and off along the gaps of one period.
// The render system keeps one cache; ids are never reused. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lorimo::render {

class Image;

class LineDashPattern {
public:
    static constexpr int32_t kTextureWidth = 256;

    LineDashPattern(uint32_t id, std::vector<float> dashes);
    ~LineDashPattern();
    LineDashPattern(const LineDashPattern&) = delete;
    LineDashPattern& operator=(const LineDashPattern&) = delete;

    // Makes the texture image when it is missing and uploads the pattern.
    void Prepare();
    // Removes the texture image from the render image cache.
    void Destroy();

    uint32_t GetId() const { return id_; }
    Image* GetImage() const { return image_; }
    // One period, in the units of the dash array (an odd array repeats once to pair dashes and gaps).
    float GetPatternLength() const { return length_; }
    const std::vector<float>& GetDashes() const { return dashes_; }

private:
    uint32_t id_;
    std::vector<float> dashes_;
    float length_ = 0;
    Image* image_ = nullptr;
};

struct DashArrayHash {
    size_t operator()(const std::vector<float>& dashes) const;
};
// Element by element as floats: -0 equals 0, and an array holding NaN equals nothing.
struct DashArrayEqual {
    bool operator()(const std::vector<float>& a, const std::vector<float>& b) const;
};

class DashPatternCache {
public:
    // The pattern of the array, made and prepared on first use.
    LineDashPattern* GetLineDashPattern(const std::vector<float>& dashes);
    // Every pattern uploads its texture again (graphics resumed).
    void PrepareAll();
    // Every pattern is destroyed and the cache emptied (render system shutdown).
    void Clear();
    size_t GetSize() const { return patterns_.size(); }

private:
    uint32_t idCounter_ = 0;
    std::unordered_map<std::vector<float>, std::unique_ptr<LineDashPattern>, DashArrayHash, DashArrayEqual> patterns_;
};

}  // namespace lorimo::render
