#pragma once
// The presenter's background as the host sets it up: how the person is separated from the room
// (segmentation mode) and what is shown behind them (background mode), the chroma key colour and
// filter, the replacement picture or video, and the segmentation's timing. The engine application
// owns the controller and hands it to the host; the camera pipeline implements it.
// Main thread only; completions run on the main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/model/NimboError.h"
#include "foundation/Path.h"

namespace lorimo::nimbo {

enum SegmentationMode : int32_t { kSegmentationNone = 0, kSegmentationChroma = 1, kSegmentationPortraitSeg = 2 };
enum VirtualBgMode : int32_t { kVirtualBgNone = 0, kVirtualBgAsset = 1, kVirtualBgBlur = 2 };

struct VirtualBgTelemetry {
    float inferenceTimeAverage = 0;            // milliseconds
    float inferenceTimeStandardDeviation = 0;  // milliseconds
    int32_t sampleCount = 0;
    int32_t utilizedCpuCoreCount = -1;  // -1 while no inference engine runs
};

struct RGBColorPack {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const RGBColorPack&) const = default;
};

// Encoded picture bytes handed over whole.
using Blob = std::vector<uint8_t>;

class IVirtualBgController {
public:
    virtual ~IVirtualBgController() = default;
    virtual VirtualBgTelemetry GetTelemetry() = 0;
    virtual bool IsSegmentationModeAvailable(SegmentationMode mode) = 0;
    virtual SegmentationMode GetSegmentationMode() = 0;
    virtual void SetSegmentationErrorCallback(std::function<void(internal::NimboError)> callback) = 0;
    virtual void SetChromaKeyColor(RGBColorPack color) = 0;
    virtual RGBColorPack GetChromaKeyColor() = 0;
    // Logs "VirtualBgController::SetVirtualBgMode %s %s" (INFO) with both names; a background
    // mode other than Asset and Blur counts as None.
    virtual void SetVirtualBgMode(SegmentationMode segmentation, VirtualBgMode background) = 0;
    virtual VirtualBgMode GetVirtualBgMode() = 0;
    virtual void SetImageFromPath(const Path& path, std::function<void(internal::NimboError)> completion) = 0;
    virtual void SetImageFromBlob(Blob blob, std::function<void(internal::NimboError)> completion) = 0;
    virtual void SetImageFromURL(std::string url, std::function<void(internal::NimboError)> completion) = 0;
    virtual void SetVideoFromPath(const Path& path, std::function<void(internal::NimboError)> completion) = 0;
    virtual float GetChromaFilterSpill() = 0;
    virtual void SetChromaFilterSpill(float value) = 0;
    virtual float GetChromaFilterRadius() = 0;
    virtual void SetChromaFilterRadius(float value) = 0;
    virtual float GetChromaFilterDampening() = 0;
    virtual void SetChromaFilterDampening(float value) = 0;
    virtual std::vector<std::string> GetInferenceEngineNames() = 0;
    virtual int GetActiveInferenceEngine() = 0;
    virtual void SetActiveInferenceEngine(int index) = 0;
    virtual int64_t GetLastFrameTimestamp() = 0;
};

}  // namespace lorimo::nimbo
