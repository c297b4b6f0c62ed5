#include "engine/vector/loader/SWFLoaderJob.h"

#include <utility>

#include "engine/runtime/JobSystem.h"
#include "engine/vector/loader/SWFEntityFactory.h"
#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFUnits.h"
#include "engine/vector/loader/XVGMerger.h"
#include "foundation/FileSystem.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"
#include "foundation/StreamValues.h"
#include "engine/render/scene/PrefabStream.h"

namespace lorimo::xvg {

namespace {

constexpr const char* kChannel = "lorimo_log:default";

}  // namespace

CoroutineContext<SWFLoaderJobResult> SWFLoaderJob::Finish(std::string resourceName,
                                                          CoroutineContext<SWFLoadResult> load, swf::SWFBudget* budget) {
    // Everything is built in a local result and handed over only at the end: an exception on
    // the way leaves the job's result at its initial, failed value.
    SWFLoadResult loaded = co_await load;
    SWFLoaderJobResult result;
    result.error = int32_t(loaded.error);
    if (loaded.error == SWFLoadError::None) {
        // The bounds come from the content as loaded, before merging changes it.
        const Box2f bounds = CalculateSWFBounds(loaded.content);
        XVGMerger merger(loaded.content, kMaxMergedPathCommands, budget);
        merger.Merge();
        if (budget && budget->IsStopped()) {
            result.error = int32_t(StoppedLoadError(*budget, "XVGMerger::Merge"));
            co_return result;
        }
        SWFPrefabData prefab = SWFEntityFactory::CreatePrefabData(resourceName, std::move(loaded.content), budget);
        if (budget && budget->IsStopped()) {
            result.error = int32_t(StoppedLoadError(*budget, "SWFEntityFactory::CreatePrefabData"));
            co_return result;
        }
        result.prefabData = std::move(prefab.data);
        result.size = prefab.size;
        result.bounds = bounds;
    }
    co_return result;
}

namespace {

// The job's whole run; the budget lives in this frame for as long as the stages use it.
CoroutineContext<SWFLoaderJobResult> RunLoad(std::string resourceName, Path swfFile, Path imageFolder,
                                             const std::atomic<bool>* cancel) {
    swf::SWFBudget budget(swf::SWFLimits::FromConfig());
    budget.SetCancelFlag(cancel);
    // Named stages: GCC destroys temporaries of a co_await expression twice.
    const SWFLoadOptions options{std::move(imageFolder), true};
    CoroutineContext<SWFLoadResult> load = SWFLoader::Load(options, std::move(swfFile), &budget);
    CoroutineContext<SWFLoaderJobResult> finish = SWFLoaderJob::Finish(std::move(resourceName), std::move(load), &budget);
    SWFLoaderJobResult result = co_await finish;
    co_return result;
}

}  // namespace

CoroutineContext<SWFLoaderJobResult> SWFLoaderJob::Execute(SWFLoaderJob& input, const std::atomic<bool>& cancel) {
    return RunLoad(input.resourceName, input.swfFilePath, input.imageFolder, &cancel);
}

void SWFLoaderJob::DrawDebugUI(IJobDebugUI& ui) const {
    ui.ReadOnlyTextField("swfFilePath", GetFileSystem().GetFullPath(swfFilePath));
}

bool WriteSWFLoaderJobInput(Stream& stream, const SWFLoaderJob& input) {
    return stream.WriteString(input.resourceName) > 0 && WritePath(stream, input.swfFilePath) > 0 &&
           WritePath(stream, input.imageFolder) > 0;
}

bool ReadSWFLoaderJobInput(Stream& stream, SWFLoaderJob& input) {
    SWFLoaderJob read;
    int32_t length = 0;
    const int64_t start = stream.Tell();
    if (stream.ReadInt32LE(length) != 4 || length < 0) return false;
    stream.Seek(start, SEEK_SET);
    if (stream.ReadString(read.resourceName) != 4 + length) return false;
    for (Path* path : {&read.swfFilePath, &read.imageFolder}) {
        const int64_t before = stream.Tell();
        *path = ReadPath(stream);
        if (stream.Tell() - before < 8) return false;
    }
    input = std::move(read);
    return true;
}

bool WriteSWFLoaderJobResult(Stream& stream, const SWFLoaderJobResult& result) {
    return stream.WriteInt32LE(result.error) == 4 && render::WritePrefabData(stream, result.prefabData) &&
           WriteBox2f(stream, result.bounds) == 4 && stream.WriteFloatLE(result.size.width) == 4 &&
           stream.WriteFloatLE(result.size.height) == 4;
}

bool ReadSWFLoaderJobResult(Stream& stream, SWFLoaderJobResult& result) {
    SWFLoaderJobResult read;
    float box[4] = {};
    bool ok = stream.ReadInt32LE(read.error) == 4 && render::ReadPrefabData(stream, read.prefabData);
    for (float& v : box) ok = ok && stream.ReadFloatLE(v) == 4;
    ok = ok && stream.ReadFloatLE(read.size.width) == 4 && stream.ReadFloatLE(read.size.height) == 4;
    if (!ok) {
        result = SWFLoaderJobResult();
        return false;
    }
    read.bounds = Box2f(box[0], box[1], box[2], box[3]);
    result = std::move(read);
    return true;
}

SWFObjectLoader::SWFObjectLoader(const std::string& name, const Path& swfFile, const Path& folder,
                                 const Box2f& bounds, int32_t impostorParameter, bool impostorFlag)
    : PrefabLoader(bounds, impostorParameter, impostorFlag), name_(name), folder_(folder) {
    IJobSystem* system = GetJobSystem();
    JobQueue* queue = system ? system->GetDefaultQueue(1) : nullptr;
    if (!queue) {
        Log(LOG_ERROR, kChannel, FormatString("Failed to load SWF %s (%s)", swfFile, int32_t(SWFLoadError::Pending)));
        OnLoadFailed();
        return;
    }
    SWFLoaderJob input;
    input.resourceName = name;
    input.swfFilePath = swfFile;
    input.imageFolder = folder;
    input.imageFolder.Append(name).Append("bitmaps");
    job_ = system->AddJob(queue, MakeJob<SWFLoaderJob>(std::move(input), [this, swfFile](int32_t, SWFLoaderJobResult r) {
        OnJobComplete(swfFile, std::move(r));
    }));
}

SWFObjectLoader::~SWFObjectLoader() { job_.Reset(); }

void SWFObjectLoader::OnJobComplete(const Path& swfFile, SWFLoaderJobResult result) {
    // The job has left its handle; prioritising does nothing from now on.
    job_.Detach();
    if (result.error != 0) {
        Log(LOG_ERROR, kChannel, FormatString("Failed to load SWF %s (%s)", swfFile, result.error));
        OnLoadFailed();
        return;
    }
    size_ = result.size;
    render::PrefabContent content = render::BuildPrefabContent(std::move(result.prefabData), folder_);
    OnLoadSucceeded(std::move(content), result.bounds);
}

}  // namespace lorimo::xvg
