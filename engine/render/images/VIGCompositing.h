#pragma once
// How one frame of a VIG level turns into colours, shared by the GPU program "VIG frame compositing"
// and a CPU reference of the same rule.
//
// The rule. A frame shows a reference image R, optionally overlaid by a smaller delta image D placed
// at (x, y) in R. Each image holds pixel indices: one byte, or with index format 3 two bytes whose
// value is low + 256 * high. An index i of an image with palette index p stands for colour-table
// entry e = paletteOffsets[p] + i; the colour table lives in the palette image, entry e at column
// e mod pw and row e / pw (pw x ph its size), as straight RGBA. An entry past the table is fully
// transparent. An index equal to the image's value A is see-through: in R it gives a transparent
// pixel, in D it lets R show. Value B is carried to the program but does not change the colour.
// Output pixels are premultiplied by alpha.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/VIGFile.h"

namespace lorimo::render {

// The palette image of n colours: at most 4096 wide, as many full rows as fit, plus one for a
// remainder past the first row.
struct VIGPaletteSize {
    int32_t width = 0;
    int32_t height = 0;
};
VIGPaletteSize GetVIGPaletteSize(int64_t colorCount);

// The two uniform blocks of the compositing pipeline: 80 bytes for the vertex program (identity
// transform, delta UV scale and offset), 64 for the fragment program.
struct VIGFrameUniforms {
    std::array<float, 20> vertex{};
    std::array<float, 16> fragment{};
};
// delta null for a frame without delta image; an image's palette index past the list counts as
// offset 0.
VIGFrameUniforms MakeVIGFrameUniforms(const image::VIGImageHeader& reference, const image::VIGImageHeader* delta,
                                      const std::vector<uint32_t>& paletteOffsets, VIGPaletteSize palette);

struct VIGIndexImage {
    image::VIGImageHeader header;
    const std::vector<uint8_t>* pixels = nullptr;  // width x height indices, top row first
};

// The frame composited on the CPU: reference width x height premultiplied RGBA pixels, top row first.
std::vector<uint8_t> CompositeVIGFrame(const VIGIndexImage& reference, const VIGIndexImage* delta,
                                       const std::vector<uint32_t>& paletteOffsets,
                                       const std::vector<uint32_t>& colors);

}  // namespace lorimo::render
