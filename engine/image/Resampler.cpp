#include "engine/image/Resampler.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace lorimo::image {

float ResamplerMagicFilter::Evaluate(float x) const {
    x = std::fabs(x);
    if (x <= 0.5f) return 0.75f - x * x;
    if (x <= 1.5f) {
        const float t = x - 1.5f;
        return 0.5f * t * t;
    }
    return 0.0f;
}

namespace {

void BuildContributions(int32_t sourceSize, int32_t outputSize, const ResamplerFilter& filter,
                        std::vector<Resampler::Contribution>& table, std::vector<float>& store) {
    const float scale = static_cast<float>(outputSize) / static_cast<float>(sourceSize);
    const float radius = scale < 1.0f ? filter.GetSupport() / scale : filter.GetSupport();
    const float factor = std::min(scale, 1.0f);
    const auto perEntry = static_cast<size_t>(std::ceil(2.0f * radius)) + 2;
    table.assign(static_cast<size_t>(outputSize), {});
    store.assign(perEntry * static_cast<size_t>(outputSize), 0.0f);
    for (int32_t i = 0; i < outputSize; ++i) {
        const float centre = (static_cast<float>(i) + 0.5f) / scale;
        const int32_t first = std::clamp(static_cast<int32_t>(centre - radius), 0, sourceSize - 1);
        const int32_t last = std::clamp(static_cast<int32_t>(centre + radius), 0, sourceSize - 1);
        float* w = store.data() + perEntry * static_cast<size_t>(i);
        const int32_t count = std::min(last - first + 1, static_cast<int32_t>(perEntry));
        float sum = 0.0f;
        for (int32_t k = 0; k < count; ++k) {
            w[k] = filter.Evaluate((centre - static_cast<float>(first + k) - 0.5f) * factor);
            sum += w[k];
        }
        for (int32_t k = 0; k < count; ++k) w[k] = sum > 0.0f ? w[k] / sum : 1.0f / static_cast<float>(count);
        table[static_cast<size_t>(i)] = {first, first + count - 1, count, w};
    }
}

inline uint8_t ToByte(float v) { return v > 255.0f ? 255 : static_cast<uint8_t>(v + 0.5f); }

}  // namespace

bool Resampler::Init(int32_t sourceWidth, int32_t sourceHeight, int32_t outWidth, int32_t outHeight) {
    outputWidth = outputHeight = 0;
    horizontal_.clear();
    vertical_.clear();
    if (sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0) return false;
    const ResamplerMagicFilter filter;
    outputWidth = outWidth;
    outputHeight = outHeight;
    blockSize = 256;
    BuildContributions(sourceWidth, outWidth, filter, horizontal_, horizontalWeights_);
    BuildContributions(sourceHeight, outHeight, filter, vertical_, verticalWeights_);
    // One block's worth of buffers; Process grows them if a block needs more.
    const float vScale = static_cast<float>(outHeight) / static_cast<float>(sourceHeight);
    const float hScale = static_cast<float>(outWidth) / static_cast<float>(sourceWidth);
    const float vRadius = vScale < 1.0f ? 1.5f / vScale : 1.5f;
    const float hRadius = hScale < 1.0f ? 1.5f / hScale : 1.5f;
    const auto rows = static_cast<size_t>(std::ceil(vRadius) * 2 + std::ceil(256.0f / vScale));
    const auto pixels = static_cast<size_t>(std::ceil(hRadius) * 2 + std::ceil(256.0f / hScale));
    intermediate_.assign(static_cast<size_t>(blockSize) * rows * 4, 0.0f);
    rowBuffer_.assign(pixels * 4, 0.0f);
    return true;
}

void Resampler::Process(int32_t firstRow, int32_t lastRow, const uint8_t* source, int32_t sourceStride,
                        uint8_t* output, int32_t outputStride) {
    if (outputWidth <= 0 || firstRow < 0 || lastRow >= outputHeight || firstRow > lastRow) return;
    const int32_t sourceBase = vertical_[firstRow].first;  // the row `source` points at
    for (int32_t rowStart = firstRow; rowStart <= lastRow; rowStart += blockSize) {
        const int32_t rowEnd = std::min(lastRow, rowStart + blockSize - 1);
        const int32_t srcFirst = vertical_[rowStart].first;
        const int32_t srcLast = vertical_[rowEnd].last;
        const auto srcRows = static_cast<size_t>(srcLast - srcFirst + 1);
        for (int32_t colStart = 0; colStart < outputWidth; colStart += blockSize) {
            const int32_t colEnd = std::min(outputWidth - 1, colStart + blockSize - 1);
            const int32_t colCount = colEnd - colStart + 1;
            const int32_t pixFirst = horizontal_[colStart].first;
            const int32_t pixLast = horizontal_[colEnd].last;
            const auto pixCount = static_cast<size_t>(pixLast - pixFirst + 1);
            if (intermediate_.size() < srcRows * static_cast<size_t>(blockSize) * 4)
                intermediate_.resize(srcRows * static_cast<size_t>(blockSize) * 4);
            if (rowBuffer_.size() < pixCount * 4) rowBuffer_.resize(pixCount * 4);

            // Horizontal pass into the intermediate buffer, premultiplied by alpha.
            for (int32_t sy = srcFirst; sy <= srcLast; ++sy) {
                const uint8_t* src = source + static_cast<int64_t>(sy - sourceBase) * sourceStride + int64_t{pixFirst} * 4;
                float* rb = rowBuffer_.data();
                for (size_t p = 0; p < pixCount; ++p) {
                    const float a = src[4 * p + 3];
                    rb[4 * p] = src[4 * p] * a / 255.0f;
                    rb[4 * p + 1] = src[4 * p + 1] * a / 255.0f;
                    rb[4 * p + 2] = src[4 * p + 2] * a / 255.0f;
                    rb[4 * p + 3] = a;
                }
                float* out = intermediate_.data() + (static_cast<size_t>(sy - srcFirst) * blockSize) * 4;
                for (int32_t c = 0; c < colCount; ++c) {
                    const Contribution& h = horizontal_[colStart + c];
                    float acc[4] = {0, 0, 0, 0};
                    const float* px = rb + static_cast<size_t>(h.first - pixFirst) * 4;
                    for (int32_t k = 0; k < h.count; ++k) {
                        acc[0] += h.weights[k] * px[4 * k];
                        acc[1] += h.weights[k] * px[4 * k + 1];
                        acc[2] += h.weights[k] * px[4 * k + 2];
                        acc[3] += h.weights[k] * px[4 * k + 3];
                    }
                    std::copy(acc, acc + 4, out + 4 * c);
                }
            }
            // Vertical pass, then back from premultiplied values.
            for (int32_t r = rowStart; r <= rowEnd; ++r) {
                const Contribution& v = vertical_[r];
                uint8_t* dst = output + static_cast<int64_t>(r - firstRow) * outputStride + int64_t{colStart} * 4;
                for (int32_t c = 0; c < colCount; ++c) {
                    float acc[4] = {0, 0, 0, 0};
                    for (int32_t k = 0; k < v.count; ++k) {
                        const float* in =
                            intermediate_.data() + (static_cast<size_t>(v.first + k - srcFirst) * blockSize + c) * 4;
                        acc[0] += v.weights[k] * in[0];
                        acc[1] += v.weights[k] * in[1];
                        acc[2] += v.weights[k] * in[2];
                        acc[3] += v.weights[k] * in[3];
                    }
                    const float s = acc[3];
                    for (int ch = 0; ch < 3; ++ch) acc[ch] = s != 0.0f ? acc[ch] * 255.0f / s : acc[ch] * 255.0f;
                    dst[4 * c] = ToByte(acc[0]);
                    dst[4 * c + 1] = ToByte(acc[1]);
                    dst[4 * c + 2] = ToByte(acc[2]);
                    dst[4 * c + 3] = ToByte(acc[3]);
                }
            }
        }
    }
}

ImageDataPtr Resample(Resampler& resampler, const ImageData& source, int32_t outputWidth, int32_t outputHeight,
                      ImageAllocPadding padding) {
    ImageDataPtr out = AllocateImage(outputWidth, outputHeight, source.GetPixelFormat(), padding);
    if (!out) return nullptr;
    if (!resampler.Init(source.width, source.height, outputWidth, outputHeight)) {
        if (outputWidth > 0 && outputHeight > 0) {
            LogFormat(LOG_ERROR, "image::Resample: cannot resample a %d x %d image", source.width, source.height);
            return nullptr;
        }
        return out;
    }
    resampler.Process(0, outputHeight - 1, source.Row(resampler.GetFirstSourceRow(0)), source.stride, out->Pixels(),
                      out->stride);
    return out;
}

ImageDataPtr ResizeImage(const ImageData& source, int32_t outputWidth, int32_t outputHeight) {
    Resampler resampler;
    return Resample(resampler, source, outputWidth, outputHeight, ImageAllocPadding::Even);
}

}  // namespace lorimo::image
