// libFuzzer target over reading prefab descriptions from their stream form (make fuzz): any
// bytes either read into a description that writes again, or are refused, without a crash, a
// hang, a leak, undefined behaviour or an allocation larger than the bytes justify.
// Seeds: the descriptions of the prefab stream tests, written by
//   LORIMO_PREFAB_CORPUS=engine/render/scene/tests/fuzz/corpus render_tests --gtest_filter='PrefabStream*'

#include <cstddef>
#include <cstdint>

#include "engine/render/scene/PrefabStream.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    MemoryStream input(data, int64_t(size));
    render::PrefabData prefab;
    if (!render::ReadPrefabData(input, prefab)) return 0;
    MemoryStream output(256, 256);
    render::WritePrefabData(output, prefab);
    return 0;
}
