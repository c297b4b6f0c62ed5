#pragma once
// Separable resampling with a quadratic B-spline filter, in 256 × 256 output blocks, so that a
// streaming caller can feed it only the window of source rows each output row needs.

#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"

namespace lorimo::image {

class ResamplerFilter {
public:
    explicit ResamplerFilter(float support) : support_(support) {}
    virtual ~ResamplerFilter() = default;
    virtual float Evaluate(float distance) const = 0;
    float GetSupport() const { return support_; }

private:
    float support_;
};

// The quadratic B-spline: 0.75 − x² up to 0.5, 0.5 × (|x| − 1.5)² up to 1.5, then 0.
class ResamplerMagicFilter final : public ResamplerFilter {
public:
    ResamplerMagicFilter() : ResamplerFilter(1.5f) {}
    float Evaluate(float distance) const override;
};

class Resampler {
public:
    struct Contribution {
        int32_t first = 0;
        int32_t last = -1;
        int32_t count = 0;
        const float* weights = nullptr;
    };

    // False (and nothing to process) when a size is not positive.
    bool Init(int32_t sourceWidth, int32_t sourceHeight, int32_t outputWidth, int32_t outputHeight);
    // Produces output rows firstRow to lastRow. source points at the row GetFirstSourceRow(firstRow).
    void Process(int32_t firstRow, int32_t lastRow, const uint8_t* source, int32_t sourceStride, uint8_t* output,
                 int32_t outputStride);
    int32_t GetFirstSourceRow(int32_t outputRow) const { return vertical_[outputRow].first; }
    int32_t GetLastSourceRow(int32_t outputRow) const { return vertical_[outputRow].last; }

    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t blockSize = 256;

private:
    std::vector<Contribution> horizontal_;
    std::vector<float> horizontalWeights_;
    std::vector<Contribution> vertical_;
    std::vector<float> verticalWeights_;
    std::vector<float> intermediate_;
    std::vector<float> rowBuffer_;
};

// A new image of the output size with the source's pixel format; null when the allocation fails.
ImageDataPtr Resample(Resampler& resampler, const ImageData& source, int32_t outputWidth, int32_t outputHeight,
                      ImageAllocPadding padding);
// Resample with a temporary resampler and padding Even.
ImageDataPtr ResizeImage(const ImageData& source, int32_t outputWidth, int32_t outputHeight);

}  // namespace lorimo::image
