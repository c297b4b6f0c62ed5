#pragma once
// The analytics call-outs that the host implements and installs on the engine application.

#include <cstdint>
#include <string>

namespace lorimo::nimbo {

// Summary of the segmentation inference times, with the inference's CPU thread count.
struct VbgInferenceLatencyStats {
    float mean = 0;
    float standardDeviation = 0;
    float minimum = 0;
    float maximum = 0;
    int32_t count = 0;
    int32_t threadCount = 0;
};

// Summary of the output frame rate samples.
struct RenderingFpsStats {
    float mean = 0;
    float standardDeviation = 0;
    float minimum = 0;
    float maximum = 0;
    int32_t count = 0;
};

class ITelemoLogger {
public:
    virtual ~ITelemoLogger() = default;
    virtual void LogUsedScript(const std::string& script, bool isFallbackFont, bool isMissingGlyphs) = 0;
    virtual void LogControlPlaybackVideoAsset(int32_t kind) = 0;
    virtual void LogVideoAssetError() = 0;
    virtual void LogVbgInferenceLatency(VbgInferenceLatencyStats stats) = 0;
    // Every 512 frame-rate samples.
    virtual void LogRenderingFps(RenderingFpsStats stats) = 0;
};

}  // namespace lorimo::nimbo
