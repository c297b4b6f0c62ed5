#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/VIGFile.h"
#include "engine/image/fuzz/FuzzCommon.h"
#include "foundation/FileSystem.h"
#include "foundation/Stream.h"

using namespace lorimo;
using namespace lorimo::image;

// The bytes as a VIG file (full and header-only reads, the first image entries) and as the stream
// form of the VIG job results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::vector<uint8_t> bytes(data, data + size);
    MemoryFile file(&bytes, FS_READ);
    VIGFile::Read(file, false);
    VIGFile::Read(file, true);
    for (int32_t index = -1; index < 4; ++index) VIGFile::ReadImage(file, index);

    MemoryStream stream(data, static_cast<int64_t>(size));
    VIGFile::ReadInfo(stream);
    stream.Seek(0, SEEK_SET);
    VIGFile::ReadImageResult(stream);
    return 0;
}
