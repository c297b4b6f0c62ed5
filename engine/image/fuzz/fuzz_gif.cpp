#include <cstddef>
#include <cstdint>

#include "engine/image/GIF.h"
#include "engine/image/ImageLoaderCallbacks.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const auto count = static_cast<int64_t>(size);
    MemoryReader reader(data, count);
    ImageFile file;
    GIF::LoadImage(reader, ImageAllocPadding::PowerOfTwo, file);
    InlineImageLoaderCallbacks rows([](const ImageFileInfo&) { return true; }, [](const uint8_t*) { return true; });
    MemoryReader progressive(data, count);
    GIF::ProgressiveLoad(progressive, rows);
    return 0;
}
