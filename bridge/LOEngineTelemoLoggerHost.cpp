#include "bridge/LOEngineTelemoLoggerHost.h"

namespace lorimo::bridge {

void LOEngineTelemoLoggerHost::logUsedScriptWithUnicodeScriptCode(const std::string& script, bool isFallbackFont,
                                                                  bool isMissingGlyphs) {
    logDispatcher_->logUsedScriptUnicodeScript(script, isFallbackFont, isMissingGlyphs);
}

void LOEngineTelemoLoggerHost::logControlPlaybackVideoAsset(LOVideoAssetControl control) {
    logDispatcher_->logControlPlayback(control);
}

void LOEngineTelemoLoggerHost::logVideoAssetError() { logDispatcher_->logVideoAssetErrorNotPlayable(); }

void LOEngineTelemoLoggerHost::logVbgInferenceLatency(float mean, float std, float min, float max, int32_t count,
                                                      int32_t cpus) {
    logDispatcher_->logVbgInferenceLatency(mean, std, min, max, count, cpus);
}

void LOEngineTelemoLoggerHost::logRenderingFps(float mean, float std, float min, float max, int32_t count) {
    logDispatcher_->logRenderingFps(mean, std, min, max, count);
}

void EngineTelemoLoggerImpl::LogUsedScript(const std::string& script, bool isFallbackFont, bool isMissingGlyphs) {
    // The engine's bytes are text in the process's encoding (UTF-8 here) and pass as they are.
    if (auto logger = logger_.lock()) logger->logUsedScriptWithUnicodeScriptCode(script, isFallbackFont, isMissingGlyphs);
}

void EngineTelemoLoggerImpl::LogControlPlaybackVideoAsset(int32_t kind) {
    const LOVideoAssetControl control =
        kind == 1 ? LOVideoAssetControlPause : kind == 2 ? LOVideoAssetControlSeek : LOVideoAssetControlPlay;
    if (auto logger = logger_.lock()) logger->logControlPlaybackVideoAsset(control);
}

void EngineTelemoLoggerImpl::LogVideoAssetError() {
    if (auto logger = logger_.lock()) logger->logVideoAssetError();
}

void EngineTelemoLoggerImpl::LogVbgInferenceLatency(nimbo::VbgInferenceLatencyStats stats) {
    if (auto logger = logger_.lock())
        logger->logVbgInferenceLatency(stats.mean, stats.standardDeviation, stats.minimum, stats.maximum, stats.count,
                                       stats.threadCount);
}

void EngineTelemoLoggerImpl::LogRenderingFps(nimbo::RenderingFpsStats stats) {
    if (auto logger = logger_.lock())
        logger->logRenderingFps(stats.mean, stats.standardDeviation, stats.minimum, stats.maximum, stats.count);
}

}  // namespace lorimo::bridge
