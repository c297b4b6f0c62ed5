// Zip archives from outside (bundles, downloads): listing, reading and extracting any archive ends
// with a result and never writes outside the destination or beyond the size limit.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Path.h"
#include "foundation/Zip.h"
#include "foundation/fuzz/FuzzQuiet.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    SetZipMaxUncompressedSize(uint64_t{16} << 20);
    static const std::string work = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lorimo-fuzz-zip-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()) ? pattern : std::string("/tmp"));
    }();
    const std::string archive = work + "/input.zip";
    const std::string destination = work + "/out";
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
        reader.ExtractAll(Path(PathLocation::NONE, destination), false);
    }
    std::error_code ec;
    // Nothing may land beside the destination: only the archive and the destination folder exist.
    for (const auto& entry : std::filesystem::directory_iterator(work, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "input.zip" && name != "out") __builtin_trap();
    }
    std::filesystem::remove_all(destination, ec);
    return 0;
}
