#include <cstddef>
#include <cstdint>

#include "engine/image/TGA.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    ImageFileInfo info;
    TGAReadImage(data, static_cast<int64_t>(size), ImageAllocPadding::Even, info);
    return 0;
}
