// The structure pass of animated GIFs and the decoding of each frame from its recorded offset.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/image/GIF.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const auto count = static_cast<int64_t>(size);
    fuzz::SlowReader reader(data, count);
    GIFHandle gif = OpenGIF(reader);
    if (!gif) return 0;
    const std::atomic<bool> cancel{false};
    GIFFileStructure structure;
    ReadGIFStructure(gif.get(), reader, cancel, structure);
    // Frames read before a failure still have their offsets; each decodes on a decoder of its own.
    size_t decoded = 0;
    for (const GIFFrameInfo& frame : structure.frames) {
        if (++decoded > 16) break;
        fuzz::SlowReader frameReader(data, count);
        GIFHandle frameGIF = OpenGIF(frameReader);
        if (frameGIF) DecodeGIFFrameIndices(frameGIF.get(), frameReader, frame.fileOffset);
    }
    return 0;
}
