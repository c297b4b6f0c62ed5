#pragma once
// SWF files as prefabs: an SWFObjectLoader queues one SWFLoaderJob when it is made. On a worker
// the job loads the file (writing its embedded images under the loader's folder), computes the
// bounds, merges and builds the prefab data; back on the main thread the loader builds its
// content and reports itself loaded, or logs the failure and reports itself failed. Destroying the
// loader cancels a pending job, whose completion is then never delivered.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/render/scene/Prefab.h"
#include "engine/runtime/Coroutine.h"
#include "engine/runtime/Job.h"
#include "engine/vector/loader/SWFContent.h"
#include "foundation/Bounds.h"
#include "foundation/Path.h"
#include "foundation/Size.h"

namespace lorimo::xvg {

struct SWFLoaderJobResult {
    // An SWFLoadError; stays Pending unless the job ran to its end, so a load cut short by an
    // exception reports a failure rather than an empty picture.
    int32_t error = int32_t(SWFLoadError::Pending);
    render::PrefabData prefabData;  // empty unless error is 0
    Box2f bounds;                   // pixels
    TSize<float> size;              // stage size in pixels
};

struct SWFLoaderJob {
    using Result = SWFLoaderJobResult;
    static constexpr const char* kName = "SWFLoaderJob";
    static constexpr bool kSuspendable = true;

    std::string resourceName;
    Path swfFilePath;
    Path imageFolder;

    // Loads under a budget with the engine configuration's limits and the job's cancel flag: a
    // cancelled job stops at the loader's next tag, shape record or style array, or at the
    // merger's or entity factory's next placement.
    static CoroutineContext<Result> Execute(SWFLoaderJob& input, const std::atomic<bool>& cancel);
    // What follows a load: its error, and on success the bounds, the merge and the prefab data.
    // With a budget (the one the load counted against) the merge and the prefab count their
    // points against it too, and a budget that stops on the way fails the job.
    static CoroutineContext<Result> Finish(std::string resourceName, CoroutineContext<SWFLoadResult> load,
                                           swf::SWFBudget* budget = nullptr);
    void DrawDebugUI(IJobDebugUI& ui) const;
};

// Stream forms, in field order: the input as its name and two paths; the result as its error, the
// prefab data's own form, the bounds (four floats) and the size (two floats). Reads give false,
// and leave the value empty, when the data ends early; a result with a shape cannot be written yet
// (the prefab data's form refuses it).
bool WriteSWFLoaderJobInput(Stream& stream, const SWFLoaderJob& input);
bool ReadSWFLoaderJobInput(Stream& stream, SWFLoaderJob& input);
bool WriteSWFLoaderJobResult(Stream& stream, const SWFLoaderJobResult& result);
bool ReadSWFLoaderJobResult(Stream& stream, SWFLoaderJobResult& result);

class SWFObjectLoader final : public render::PrefabLoader {
public:
    // Queues the load of swfFile on the job system's default queue of priority 1; the images go
    // to folder/name/bitmaps. The bounds, integer and flag go to the prefab loader.
    SWFObjectLoader(const std::string& name, const Path& swfFile, const Path& folder, const Box2f& bounds,
                    int32_t impostorParameter, bool impostorFlag);
    ~SWFObjectLoader() override;

    // The loading placeholder is in use: the job moves to the front of its queue.
    void StartLoading() override { Prioritize(); }
    void Prioritize() { job_.Prioritize(); }

    const std::string& GetName() const { return name_; }
    const Path& GetFolder() const { return folder_; }
    // The stage size in pixels, (0, 0) until loaded.
    const TSize<float>& GetSize() const { return size_; }
    bool HasPendingJob() const { return !job_.IsEmpty(); }

    // Main thread: the job's outcome.
    void OnJobComplete(const Path& swfFile, SWFLoaderJobResult result);

private:
    std::string name_;
    Path folder_;
    JobHandle job_;
    TSize<float> size_;
};

}  // namespace lorimo::xvg
