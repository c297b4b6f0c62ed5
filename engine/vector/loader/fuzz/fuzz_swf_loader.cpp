// SWF loading over outside bytes: the load without content (definitions, placements, sprites,
// buttons, texts, image sizes; nothing written), the bounds, the merge and the prefab data with its
// node tree. Loading with content is fuzz_swf_loader_content's.

#include <cstddef>
#include <cstdint>

#include "engine/vector/loader/SWFEntityFactory.h"
#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFUnits.h"
#include "engine/vector/loader/XVGMerger.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

using namespace lorimo;
using namespace lorimo::xvg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetMinLogLevel(LOG_ERROR + 1);
        return true;
    }();
    (void)quiet;
    MemoryStream stream(data, int64_t(size));
    SWFLoadResult r = SWFLoader::Load(SWFLoadOptions{Path(PathLocation::DEFAULT), false}, &stream);
    if (r.error != SWFLoadError::None) return 0;
    const Box2f bounds = CalculateSWFBounds(r.content);
    XVGMerger merger(r.content, kMaxMergedPathCommands);
    merger.Merge();
    SWFPrefabData prefab = SWFEntityFactory::CreatePrefabData("fuzz", std::move(r.content));
    volatile size_t sink = prefab.data.nodes.size() + (bounds.IsEmpty() ? 1 : 0);
    (void)sink;
    return 0;
}
