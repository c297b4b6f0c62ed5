#include <cstddef>
#include <cstdint>

#include "engine/image/PNG.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const auto count = static_cast<int64_t>(size);
    ImageFileInfo info;
    MemoryReader header(data, count);
    PNG::GetImageInfo(header, info);
    ImageFile file;
    PNG::LoadImage(data, count, ImageAllocPadding::Even, file);
    MemoryReader rows(data, count);
    PNG::ProgressiveRead(rows, [](const ImageFileInfo&) { return true; }, [](int, int, const uint8_t*) { return true; });
    // The file-like path checks chunk layout by seeking, as files and streams do.
    fuzz::SlowReader fileLike(data, count);
    PNG::ProgressiveRead(fileLike, [](const ImageFileInfo&) { return true; }, [](int, int, const uint8_t*) { return true; });
    return 0;
}
