// Writing one analytics event line: building the event from its provider and writing its JSON
// text, and writing an already built event, beside JsonCpp writing the same object compactly.

#include <benchmark/benchmark.h>

#include <json/json.h>

#include <memory>
#include <string>

#include "frameworks/eventlog/Analytics.h"

namespace {

using namespace lorimo::eventlog;

class Provider : public LorimoNimboMacLogEnvironmentProvider {
public:
    std::optional<std::string> sessionID() override { return "6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33"; }
    std::optional<std::string> userName() override { return "Ada Lovelace"; }
    int64_t clientTime() override { return 1718017200123; }
    std::optional<CoreComponentValue> coreComponent() override { return CoreComponentValue::native; }
    int64_t serverTime() override { return 0; }
    std::string appLanguage() override { return "en"; }
    std::string appVersion() override { return "2.1.0"; }
    std::string deviceID() override { return "1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10"; }
    PlatformNetworkStatusValue platformNetworkStatus() override { return PlatformNetworkStatusValue::online; }
    std::string os() override { return "Debian GNU/Linux"; }
    std::string osVersion() override { return "12"; }
};

// An event with texts, integers, floats, an absent value and an enumeration.
std::unique_ptr<LogLineBase> MakeEvent(const std::shared_ptr<Provider>& provider) {
    return std::make_unique<Analytics::StopRecordingDesktop>("draft-4711", 29.97f, 60.0f, 12.5f, 93, "1920x1080",
                                                             std::nullopt, BodyStopModeValue::clickStop, provider);
}

void BM_BuildAndWriteEvent(benchmark::State& state) {
    const auto provider = std::make_shared<Provider>();
    for (auto _ : state) {
        const auto event = MakeEvent(provider);
        std::string text = event->jsonRepresentation();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_BuildAndWriteEvent);

void BM_WriteBuiltEvent(benchmark::State& state) {
    const auto event = MakeEvent(std::make_shared<Provider>());
    for (auto _ : state) {
        std::string text = event->jsonRepresentation();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteBuiltEvent);

// The same members as a JsonCpp value (which sorts keys and writes floats its own way).
void BM_JsonCppWriteSameObject(benchmark::State& state) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    for (auto _ : state) {
        Json::Value root(Json::objectValue);
        Json::Value& user = root["user"];
        user["session_id"] = "6E0C7B52-3F1A-4C9D-8B20-5D4A1E9F7C33";
        user["user_name"] = "Ada Lovelace";
        Json::Value& core = root["core"];
        core["event_source"] = "LorimoNimboMac";
        core["client_time"] = Json::Int64(1718017200123);
        core["schema_id"] = 21670;
        core["event_type"] = "StopRecording";
        core["type"] = "LorimoNimboAnalytics";
        core["server_time"] = 0;
        core["component"] = "Native";
        Json::Value& platform = root["platform"];
        platform["type"] = "Desktop";
        platform["os_version"] = "12";
        platform["device_id"] = "1F7A9C3E-2B64-4D8E-A051-7C2E9B4D6F10";
        platform["os"] = "Debian GNU/Linux";
        platform["app_language"] = "en";
        platform["network_status"] = "ONLINE";
        platform["app_version"] = "2.1.0";
        Json::Value& body = root["body"];
        body["event_name"] = "StopRecordingDesktopLorimoNimboMac";
        body["draft_oid"] = "draft-4711";
        body["fps_average"] = 29.97f;
        body["fps_max"] = 60.0f;
        body["fps_min"] = 12.5f;
        body["recorded_length"] = 93;
        body["resolution"] = "1920x1080";
        body["source_lorimo_oid"] = Json::Value();
        body["stop_mode"] = "CLICK_STOP";
        std::string text = Json::writeString(builder, root);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_JsonCppWriteSameObject);

}  // namespace
