// A copy of the TGA target with a crash planted behind the input "CRASH": built only with
// LORIMO_FUZZ_PLANTED_CRASH, so that the fuzz run's own test can show that a finding fails the run
// and names its reproducer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/image/TGA.h"
#include "engine/image/fuzz/FuzzCommon.h"

using namespace lorimo::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    if (size >= 5 && std::memcmp(data, "CRASH", 5) == 0) __builtin_trap();
    ImageFileInfo info;
    TGAReadImage(data, static_cast<int64_t>(size), ImageAllocPadding::None, info);
    return 0;
}
