// libFuzzer target over the mipmap service's answers (make fuzz): any body is read as an answer to
// two outstanding requests, without a crash, a hang, a leak or undefined behaviour, and every
// cached item's layout stays within the bounds an image accepts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/viewer/assets/MipmapServiceClient.h"
#include "foundation/Log.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    static const viewer::MipmapServiceClient client("https://mipmaps.example/api/");
    bool ok = false;
    const viewer::MipmapServiceResponse response = client.GetCacheInfo(
        200, std::string(reinterpret_cast<const char*>(data), size), {{"a", false}, {"b", true}}, ok);
    int64_t tiles = 0;
    for (const viewer::PackagedMipmapData& item : response.cached) {
        if (item.levels.empty() || item.levels.size() > size_t(viewer::MipmapLimits::kMaxLevels)) std::abort();
        if (item.level_packages.size() != item.levels.size()) std::abort();
        for (size_t level = 0; level < item.levels.size(); ++level) {
            const image::TileGrid& grid = item.levels[level];
            if (grid.tilesAcross < 1 || grid.tilesDown < 1 || grid.GetStep() < 1) std::abort();
            tiles += int64_t(grid.tilesAcross) * grid.tilesDown;
            const int32_t package = item.level_packages[level];
            if (package < 0 || size_t(package) >= item.packages.size()) std::abort();
        }
        if (tiles > viewer::MipmapLimits::kMaxTiles) std::abort();
        tiles = 0;
    }
    if (response.cached.size() + response.misses.size() != 2) std::abort();
    return 0;
}
