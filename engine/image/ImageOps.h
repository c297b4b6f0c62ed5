#pragma once
// Pixel operations on RGBA image blocks: alpha premultiplication, 2×2 mip reduction, edge
// extension into padding, rectangle fills and copies.

#include <cstdint>

#include "engine/image/ImageData.h"

namespace lorimo::image {

// Copy with premultiplied colour (GrayAlpha and RGBA; other formats are copied as they are).
void PremultiplyAlpha(const ImageData& source, ImageData& target);
// In place, GrayAlpha and RGBA only.
void PremultiplyAlpha(ImageData& image);
// In place, every pixel format.
void UnpremultiplyAlpha(ImageData& image);

// 2×2 exact-floor box reduction into an existing image of at least ((w + 1) / 2, (h + 1) / 2).
void MipmapSimple(const ImageData& source, ImageData& target);
// The same into a new image padded Even.
ImageDataPtr MipmapSimple(const ImageData& source);
// 2×2 reduction weighting colour by alpha, into a new image padded Even.
ImageDataPtr MipmapAlphaWeighted(const ImageData& source);
// MipmapSimple for RGB sources, else MipmapAlphaWeighted.
ImageDataPtr GenerateMipmap(const ImageData& source);
// Repeats the last column and row into up to count columns and rows of padding.
void ExtendImageEdges(ImageData& image, int32_t count);

// Stores value as a little-endian word (lowest byte in R) into every pixel of the rectangle.
void FillImageRect(ImageData& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value);
void CopyImageRect(const ImageData& source, int32_t x, int32_t y, int32_t width, int32_t height, ImageData& target,
                   int32_t targetX, int32_t targetY);
ImageDataPtr CopyToPowerOfTwo(const ImageData& source);
void FlipRowsVertically(uint8_t* pixels, int32_t width, int32_t height);
void SwapRedBlue(ImageData& image);
uint32_t GetPixel(const ImageData& image, int32_t x, int32_t y);

}  // namespace lorimo::image
