// Engine configuration files and JSON texts: any text parses to a result, and typed reads of
// whatever it holds never throw.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/Config.h"
#include "foundation/fuzz/FuzzQuiet.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value config;
    if (!ParseConfigText(config, text)) return 0;
    Json::Value base = ParseConfigData("{\"core\": {\"engine\": {\"workers\": 4}}}");
    MergeConfigOverrides(base, config);
    if (!config.isObject()) return 0;
    for (const std::string& key : config.getMemberNames()) {
        const Json::Value& value = config[key];
        bool b;
        int32_t i;
        float f;
        double d;
        std::string s;
        std::pair<double, double> pair;
        std::map<std::string, int32_t> ints;
        std::map<std::string, std::string> strings;
        ReadJsonValue(value, b);
        ReadJsonValue(value, i);
        ReadJsonValue(value, f);
        ReadJsonValue(value, d);
        ReadJsonValue(value, s);
        ReadJsonValue(value, pair);
        ReadJsonValue(value, ints);
        ReadJsonValue(value, strings);
    }
    return 0;
}
