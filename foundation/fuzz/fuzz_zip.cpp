// Zip archives from outside (bundles, downloads): listing, reading and extracting any archive ends
// with a result and never writes outside the destination or beyond the size limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Path.h"
#include "foundation/Zip.h"
#include "foundation/fuzz/FuzzQuiet.h"
#include "foundation/fuzz/ScratchRoot.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    SetZipMaxUncompressedSize(uint64_t{16} << 20);
    static const fuzz::ScratchRoot scratch("lorimo-fuzz-zip");
    const std::string archive = scratch.Root() + "/input.zip";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        ZipReader reader(Path(PathLocation::NONE, archive));
        std::vector<ZipEntry> entries;
        if (reader.ListEntries(entries)) {
            for (size_t i = 0; i < entries.size() && i < 16; ++i) {
                uint64_t length = 0;
                reader.ReadEntryData(entries[i], length);
            }
        }
        reader.ExtractAll(Path(PathLocation::NONE, scratch.Destination()), false);
    }
    // Nothing may appear anywhere in the scratch root outside the destination: an entry escaping by
    // "../../" lands folders above it, not only beside it.
    if (!scratch.StrayEntries({archive}).empty()) __builtin_trap();
    scratch.ClearDestination();
    return 0;
}
