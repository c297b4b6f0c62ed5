// libFuzzer target over reading "asset-library.json" (make fuzz): any text either fails or fills
// a library, without a crash, a hang, a leak or undefined behaviour.

#include <cstddef>
#include <cstdint>

#include "engine/assets/AssetLibrary.h"
#include "foundation/Log.h"

using namespace lorimo;
using namespace lorimo::nimbo::internal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    AssetLibrary library;
    const char* text = reinterpret_cast<const char*>(data);
    const bool ok = AssetLibraryLoader::LoadFromText(text, text + size, "fuzz", library);
    (void)ok;
    return 0;
}
