#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/LOEngineTelemoLoggerHost.h"

namespace lorimo::bridge {
namespace {

// The application's log dispatcher, writing each report as a line.
class FakeDispatcher final : public LOLogDispatcherEngineLogsProtocol {
public:
    void logUsedScriptUnicodeScript(const std::string& script, bool fallback, bool missing) override {
        lines.push_back("script '" + script + "' " + std::to_string(fallback) + std::to_string(missing));
    }
    void logControlPlayback(LOVideoAssetControl control) override {
        lines.push_back("control " + std::to_string(control));
    }
    void logVideoAssetErrorNotPlayable() override { lines.push_back("not playable"); }
    void logVbgInferenceLatency(float mean, float std, float min, float max, int32_t count, int32_t cpus) override {
        lines.push_back(testing::PrintToString(std::vector<double>{mean, std, min, max, double(count), double(cpus)}));
    }
    void logRenderingFps(float mean, float std, float min, float max, int32_t count) override {
        lines.push_back(testing::PrintToString(std::vector<double>{mean, std, min, max, double(count)}));
    }
    std::vector<std::string> lines;
};

TEST(EngineTelemoLoggerTest, TheFiveReportsReachTheDispatcherUnchanged) {
    auto dispatcher = std::make_shared<FakeDispatcher>();
    auto host = std::make_shared<LOEngineTelemoLoggerHost>(dispatcher);
    EXPECT_EQ(host->logDispatcher(), dispatcher);
    EngineTelemoLoggerImpl engine(host);
    nimbo::ITelemoLogger& logger = engine;

    logger.LogUsedScript("Cyrl", true, false);
    logger.LogUsedScript("", false, true);
    for (int32_t kind : {0, 1, 2, 7, -3}) logger.LogControlPlaybackVideoAsset(kind);
    logger.LogVideoAssetError();
    logger.LogVbgInferenceLatency({8.5f, 1.25f, 4, 16, 90, 3});
    logger.LogRenderingFps({29.5f, 0.5f, 24, 31, 512});
    EXPECT_EQ(dispatcher->lines, (std::vector<std::string>{
                                     "script 'Cyrl' 10", "script '' 01",
                                     // kinds 0 and 7 (and any other) are a play; 1 a pause; 2 a seek
                                     "control 2", "control 0", "control 1", "control 2", "control 2",
                                     "not playable",
                                     "{ 8.5, 1.25, 4, 16, 90, 3 }",
                                     "{ 29.5, 0.5, 24, 31, 512 }"}));
}

TEST(EngineTelemoLoggerTest, ReportsAfterTheHostIsGoneAreDropped) {
    auto dispatcher = std::make_shared<FakeDispatcher>();
    auto host = std::make_shared<LOEngineTelemoLoggerHost>(dispatcher);
    EngineTelemoLoggerImpl engine(host);
    host.reset();
    engine.LogUsedScript("Latn", false, false);
    engine.LogControlPlaybackVideoAsset(1);
    engine.LogVideoAssetError();
    engine.LogVbgInferenceLatency({});
    engine.LogRenderingFps({});
    EXPECT_TRUE(dispatcher->lines.empty());
}

}  // namespace
}  // namespace lorimo::bridge
