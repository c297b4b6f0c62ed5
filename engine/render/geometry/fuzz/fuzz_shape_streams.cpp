// The shape stream readers over arbitrary bytes: the first byte picks the form, the rest is the
// stream. What reads back is written again and read once more, so the writers see odd values too.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/geometry/ShapeModel.h"
#include "engine/render/geometry/ShapeStreams.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

using namespace lorimo;
using namespace lorimo::render;

namespace {

template <class Read, class Write>
void RoundTrip(const uint8_t* data, size_t size, Read read, Write write) {
    MemoryStream in(data, int64_t(size));
    bool ok = true;
    auto value = read(in, &ok);
    std::vector<uint8_t> bytes;
    VectorStreamWrapper out(bytes);
    write(out, value);
    MemoryStream again(bytes.data(), int64_t(bytes.size()));
    bool okAgain = true;
    read(again, &okAgain);
    if (!okAgain) __builtin_trap();  // whatever was read must write a well-formed stream
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t form = data[0] % 8;
    ++data;
    --size;
    switch (form) {
        case 0: RoundTrip(data, size, ReadShape2D, WriteShape2D); break;
        case 1: RoundTrip(data, size, ReadTessellatorJobInput, WriteTessellatorJobInput); break;
        case 2: RoundTrip(data, size, ReadTessJobResult, WriteTessJobResult); break;
        case 3: RoundTrip(data, size, ReadMesh, WriteMesh); break;
        case 4: RoundTrip(data, size, ReadLineStyle, WriteLineStyle); break;
        case 5: RoundTrip(data, size, ReadFillStyle, WriteFillStyle); break;
        case 6: RoundTrip(data, size, ReadPath2D, WritePath2D); break;
        default: RoundTrip(data, size, ReadDashPattern, WriteDashPattern); break;
    }
    return 0;
}
