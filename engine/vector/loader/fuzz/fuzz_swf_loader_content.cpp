// SWF loading over outside bytes as the loader job runs it: with content (shape and glyph
// conversion, embedded images written to a scratch folder, glyph runs), under the budget with the
// default limits, then the merge and the prefab data with their baked copies.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFLoaderJob.h"
#include "engine/vector/swf/SWFBudget.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

using namespace lorimo;
using namespace lorimo::xvg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Path folder = [] {
        SetMinLogLevel(LOG_ERROR + 1);
        // The scratch folder of the exported images goes when the run ends.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all("/tmp/lorimo-fuzz-swf-content-" + std::to_string(getpid()), ignored);
        });
        return Path(PathLocation::NONE, "/tmp/lorimo-fuzz-swf-content-" + std::to_string(getpid()));
    }();
    swf::SWFBudget budget{swf::SWFLimits()};
    SWFLoadOptions options{folder, true};
    SWFLoader loader(options, &budget);
    MemoryStream stream(data, int64_t(size));
    CoreReaderAdapter<Stream> adapter(&stream);
    CoroutineContext<SWFLoaderJobResult> run = SWFLoaderJob::Finish("fuzz", loader.LoadFromReader(adapter), &budget);
    const SWFLoaderJobResult result = WaitForCoroutine(run);
    volatile size_t sink = result.prefabData.nodes.size() + size_t(result.error);
    (void)sink;
    return 0;
}
