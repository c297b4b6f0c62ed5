// The band-wise deinterlacers, which decode a file once per band of rows and write a plain PNG:
// any input ends with a result, in time and memory bounded by the budget and the file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/GIF.h"
#include "engine/image/PNG.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const auto count = static_cast<int64_t>(size);
    std::vector<uint8_t> out;
    VectorWriter writer(out);
    MemoryReader png(data, count);
    DeinterlacePNG(png, writer, 4096, true);
    out.clear();
    MemoryReader gif(data, count);
    GIFDeinterlacer().Run(gif, writer, 4096, true);
    return 0;
}
