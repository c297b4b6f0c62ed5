#include "engine/vector/loader/SWFBoundsJob.h"

#include <utility>

#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFUnits.h"

namespace lorimo::xvg {

SWFLoadOutcome SWFLoadOutcome::FromResult(SWFLoadResult result) {
    SWFLoadOutcome outcome;
    outcome.code = static_cast<int32_t>(result.error);
    outcome.result = std::move(result);
    return outcome;
}

SWFBoundsCalcJobResult SWFBoundsCalcJob::Execute(SWFBoundsCalcJob input) {
    const SWFLoadOptions options{Path(PathLocation::DEFAULT), false};
    SWFBoundsCalcJobResult result;
    {
        CoroutineContext<SWFLoadResult> load = SWFLoader::Load(options, input.path);
        SWFLoadOutcome outcome = SWFLoadOutcome::FromResult(SWFLoader::Wait(load));
        load.Destroy();
        result.error = outcome.code;
        // The content bounds are pixels already.
        if (outcome.HasValue()) result.bounds = CalculateSWFBounds(outcome.result.content);
    }
    return result;
}

}  // namespace lorimo::xvg
