#include <cstddef>
#include <cstdint>

#include "engine/image/JPEG.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const auto count = static_cast<int64_t>(size);
    ImageFileInfo info;
    MemoryReader header(data, count);
    JPEG::Reader(header, JPEG::kInfoBufferLimit).GetImageInfo(info);
    MemoryReader whole(data, count);
    ImageFile file;
    JPEG::Reader(whole, JPEG::kDecodeBufferLimit).LoadImage(file, ImageAllocPadding::None);
    JPEG::ReadExifOrientation(data, count, Orientation::None);
    return 0;
}
