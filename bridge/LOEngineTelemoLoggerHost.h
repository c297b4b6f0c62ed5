#pragma once
// The engine's five analytics reports on their way to the application's log dispatcher: the
// engine calls EngineTelemoLoggerImpl (on the thread it reports from), which passes each report
// to the host it holds weakly; the host forwards it unchanged to the dispatcher, which builds the
// event. Nothing is dispatched, locked or filtered on the way.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/application/TelemoLogger.h"

namespace lorimo::bridge {

// A playback control on a video asset, as the analytics values "PAUSE", "SEEK" and "PLAY".
enum LOVideoAssetControl : uint64_t { LOVideoAssetControlPause = 0, LOVideoAssetControlSeek = 1, LOVideoAssetControlPlay = 2 };

// What the application's log dispatcher does with the engine's reports.
class LOLogDispatcherEngineLogsProtocol {
public:
    virtual ~LOLogDispatcherEngineLogsProtocol() = default;
    virtual void logUsedScriptUnicodeScript(const std::string& script, bool isFallbackFont, bool isMissingGlyphs) = 0;
    virtual void logControlPlayback(LOVideoAssetControl control) = 0;
    virtual void logVideoAssetErrorNotPlayable() = 0;
    virtual void logVbgInferenceLatency(float mean, float std, float min, float max, int32_t count, int32_t cpus) = 0;
    virtual void logRenderingFps(float mean, float std, float min, float max, int32_t count) = 0;
};

class LOEngineTelemoLoggerProtocol {
public:
    virtual ~LOEngineTelemoLoggerProtocol() = default;
    virtual void logUsedScriptWithUnicodeScriptCode(const std::string& script, bool isFallbackFont,
                                                    bool isMissingGlyphs) = 0;
    virtual void logControlPlaybackVideoAsset(LOVideoAssetControl control) = 0;
    virtual void logVideoAssetError() = 0;
    virtual void logVbgInferenceLatency(float mean, float std, float min, float max, int32_t count, int32_t cpus) = 0;
    virtual void logRenderingFps(float mean, float std, float min, float max, int32_t count) = 0;
};

class LOEngineTelemoLoggerHost final : public LOEngineTelemoLoggerProtocol {
public:
    // initWithLogDispatcher:
    explicit LOEngineTelemoLoggerHost(std::shared_ptr<LOLogDispatcherEngineLogsProtocol> logDispatcher)
        : logDispatcher_(std::move(logDispatcher)) {}
    const std::shared_ptr<LOLogDispatcherEngineLogsProtocol>& logDispatcher() const { return logDispatcher_; }

    void logUsedScriptWithUnicodeScriptCode(const std::string& script, bool isFallbackFont, bool isMissingGlyphs) override;
    void logControlPlaybackVideoAsset(LOVideoAssetControl control) override;
    void logVideoAssetError() override;
    void logVbgInferenceLatency(float mean, float std, float min, float max, int32_t count, int32_t cpus) override;
    void logRenderingFps(float mean, float std, float min, float max, int32_t count) override;

private:
    std::shared_ptr<LOLogDispatcherEngineLogsProtocol> logDispatcher_;
};

// The engine's logger: installed with LorimoNimboApplication::SetTelemoLogger after a successful
// start. Reports made after the host is gone go nowhere.
class EngineTelemoLoggerImpl final : public nimbo::ITelemoLogger {
public:
    explicit EngineTelemoLoggerImpl(std::weak_ptr<LOEngineTelemoLoggerProtocol> logger) : logger_(std::move(logger)) {}

    void LogUsedScript(const std::string& script, bool isFallbackFont, bool isMissingGlyphs) override;
    // Kind 1 is a pause, 2 a seek, every other kind a play.
    void LogControlPlaybackVideoAsset(int32_t kind) override;
    void LogVideoAssetError() override;
    void LogVbgInferenceLatency(nimbo::VbgInferenceLatencyStats stats) override;
    void LogRenderingFps(nimbo::RenderingFpsStats stats) override;

private:
    std::weak_ptr<LOEngineTelemoLoggerProtocol> logger_;
};

}  // namespace lorimo::bridge
