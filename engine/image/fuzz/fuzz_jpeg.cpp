#include <cstddef>
#include <cstdint>

#include "engine/image/JPEG.h"
#include "engine/image/ImageLoaderCallbacks.h"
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
    // Row by row, as image resources stream it, through the memory source and the file-like one.
    InlineImageLoaderCallbacks rows([](const ImageFileInfo&) { return true; }, [](const uint8_t*) { return true; });
    MemoryReader inMemory(data, count);
    JPEG::Reader(inMemory, JPEG::kDecodeBufferLimit).Read(rows);
    fuzz::SlowReader fileLike(data, count);
    JPEG::Reader(fileLike, 512).Read(rows);
    JPEG::ReadExifOrientation(data, count, Orientation::None);
    return 0;
}
