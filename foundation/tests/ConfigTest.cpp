#include "foundation/Config.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/JsonSchema.h"
#include "foundation/Log.h"
#include "foundation/Path.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

using namespace lorimo;

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(ParseConfigText(v, text)) << text;
    return v;
}

}  // namespace

TEST(Config, ParsesCommentsAndAnyRoot) {
    test::LogCapture capture;
    const Json::Value config = Parse(
        "{ \"a.b\": 1, // first\n"
        "  /* block */ \"c\": \"x\" }");
    EXPECT_EQ(GetJsonMember<int32_t>(config, "a.b"), 1);
    EXPECT_EQ(GetJsonMember<std::string>(config, "c"), "x");

    // An array root parses, but has no keys; neither reading nor merging into it throws.
    Json::Value array = Parse("[1, 2, 3]");
    EXPECT_FALSE(GetJsonMember<int32_t>(array, "a").has_value());
    EXPECT_FALSE(GetJsonMember<int32_t>(Json::Value(), "a").has_value());
    EXPECT_TRUE(capture.empty());
}

TEST(Config, ParseFailuresAreReportedNotThrown) {
    test::LogCapture capture;
    Json::Value config;
    EXPECT_FALSE(ParseConfigText(config, "{\"a\": "));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "ERROR Config file parsing failed");

    // Nesting deeper than the reader's limit is a parse failure, not an exception or a crash.
    capture.clear();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Json::Value deepValue;
    EXPECT_FALSE(ParseConfigText(deepValue, deep));
    EXPECT_EQ(capture.size(), 1u);
}

using FloatPair = std::pair<float, float>;
using DoublePair = std::pair<double, double>;

TEST(Config, TypedReaders) {
    const Json::Value config = Parse(R"({
        "int": 7, "real_int": 2.0, "real": 2.5, "digit_string": "2", "big": 5000000000, "neg": -3,
        "true": true, "one": 1, "float": 0.25, "text": "hello", "null": null,
        "pair": [1, 2.5], "pair1": [1], "pair_mixed": [1, "x"], "pair3": [1, 2, 3],
        "imap": {"a": 1, "b": 2}, "imap_bad": {"a": 1, "b": "2"},
        "smap": {"a": "x"}, "smap_bad": {"a": 1}
    })");
    // Integers: integral numbers that fit in 32 bits.
    EXPECT_EQ(GetJsonMember<int32_t>(config, "int"), 7);
    EXPECT_EQ(GetJsonMember<int32_t>(config, "real_int"), 2);
    EXPECT_EQ(GetJsonMember<int32_t>(config, "neg"), -3);
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "real"));
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "digit_string"));
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "big"));  // JsonCpp would throw converting it
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "true"));
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "missing"));
    EXPECT_FALSE(GetJsonMember<int32_t>(config, "null"));
    // Booleans only from booleans.
    EXPECT_EQ(GetJsonMember<bool>(config, "true"), true);
    EXPECT_FALSE(GetJsonMember<bool>(config, "one"));
    // Floating point from any number.
    EXPECT_EQ(GetJsonMember<float>(config, "float"), 0.25f);
    EXPECT_EQ(GetJsonMember<double>(config, "int"), 7.0);
    EXPECT_EQ(GetJsonMember<double>(config, "big"), 5e9);
    EXPECT_FALSE(GetJsonMember<float>(config, "digit_string"));
    EXPECT_FALSE(GetJsonMember<double>(config, "true"));
    // Strings only from strings.
    EXPECT_EQ(GetJsonMember<std::string>(config, "text"), "hello");
    EXPECT_FALSE(GetJsonMember<std::string>(config, "int"));
    // Pairs: exactly two numbers.
    EXPECT_EQ(GetJsonMember<FloatPair>(config, "pair"), std::make_pair(1.0f, 2.5f));
    EXPECT_EQ(GetJsonMember<DoublePair>(config, "pair"), std::make_pair(1.0, 2.5));
    for (const char* key : {"pair1", "pair_mixed", "pair3", "int"})
        EXPECT_FALSE(GetJsonMember<FloatPair>(config, key)) << key;
    // Maps: every value must have the element type, else the whole key is absent.
    const auto imap = GetJsonMember<std::map<std::string, int32_t>>(config, "imap");
    ASSERT_TRUE(imap);
    EXPECT_EQ(*imap, (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE((GetJsonMember<std::map<std::string, int32_t>>(config, "imap_bad")));
    EXPECT_EQ((GetJsonMember<std::map<std::string, std::string>>(config, "smap")),
              (std::map<std::string, std::string>{{"a", "x"}}));
    EXPECT_FALSE((GetJsonMember<std::map<std::string, std::string>>(config, "smap_bad")));

    // A refused value leaves the output untouched.
    int32_t kept = 42;
    EXPECT_FALSE(ReadJsonValue(config["real"], kept));
    EXPECT_EQ(kept, 42);
}

TEST(Config, NumbersParseInTheCLocaleWhateverTheProcessLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    Json::Value config;
    const bool ok = ParseConfigText(config, "{\"f\": 1.5, \"p\": [0.25, 2.75]}");
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(GetJsonMember<double>(config, "f"), 1.5);
    EXPECT_EQ(GetJsonMember<FloatPair>(config, "p"), std::make_pair(0.25f, 2.75f));
}

TEST(Config, MergeOverridesReplacesWholeMembers) {
    Json::Value config = Parse(R"({"keep": 1, "obj": {"a": 1, "b": 2}, "x": "old"})");
    const Json::Value overrides = Parse(R"({"obj": {"a": 5}, "x": "new", "added": true})");
    ASSERT_TRUE(MergeConfigOverrides(config, overrides));
    EXPECT_EQ(config["keep"].asInt(), 1);
    EXPECT_EQ(config["x"].asString(), "new");
    EXPECT_TRUE(config["added"].asBool());
    EXPECT_EQ(config["obj"], Parse(R"({"a": 5})"));  // "b" is gone

    EXPECT_FALSE(MergeConfigOverrides(config, Json::Value(3)));
    EXPECT_FALSE(MergeConfigOverrides(config, Parse("[1]")));

    Json::Value null;
    ASSERT_TRUE(MergeConfigOverrides(null, overrides));
    EXPECT_TRUE(null.isObject());
    EXPECT_EQ(null["x"].asString(), "new");

    // A configuration whose root is not an object has no keys; it becomes the overrides.
    Json::Value array = Parse("[1, 2]");
    ASSERT_TRUE(MergeConfigOverrides(array, overrides));
    EXPECT_EQ(array, overrides);
}

TEST(Config, ParseConfigData) {
    test::LogCapture capture;
    EXPECT_EQ(ParseConfigData(""), Json::Value(Json::objectValue));
    EXPECT_TRUE(capture.empty());

    EXPECT_EQ(ParseConfigData("{"), Json::Value(Json::objectValue));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "WARN Couldn't parse config_data string '{'");

    const Json::Value data = ParseConfigData(
        R"({"viewer.navigation.enable_video_playback": true, "viewer.view.video.on_canvas_playback": true})");
    EXPECT_EQ(GetJsonMember<bool>(data, "viewer.navigation.enable_video_playback"), true);
    EXPECT_EQ(ParseConfigData("42"), Json::Value(42));  // any JSON type comes back as it is
}

TEST(Config, EngineConfigIsOneProcessWideValue) {
    Json::Value& config = GetEngineConfig();
    EXPECT_EQ(&config, &GetEngineConfig());
    config["test.key"] = 3;
    EXPECT_EQ(GetJsonMember<int32_t>(GetEngineConfig(), "test.key"), 3);
    config = Json::Value();
}

TEST(JsonSchema, MatchesAndReportsTheFirstFailingRow) {
    static const SchemaField kFields[] = {
        {"name", Json::stringValue},
        {"count", Json::intValue},
        {nullptr, Json::nullValue},
    };
    struct Case {
        const char* json;
        bool match;
        const char* log;  // nullptr: no log line
    };
    const Case cases[] = {
        {R"({"name": "a", "count": 3, "other": []})", true, nullptr},
        {R"({"name": "a"})", false, "ERROR MatchObjectSchema: failed to match field: count (missing key)"},
        {R"({"name": [], "count": "x"})", false,
         "ERROR MatchObjectSchema: failed to match field: name (invalid key)"},
        // A number converts to string and null to every type.
        {R"({"name": 12, "count": null})", true, nullptr},
        {R"({"name": true, "count": 2.0})", true, nullptr},
        // Reals convert to int by range alone, fraction or not.
        {R"({"name": "a", "count": 2.5})", true, nullptr},
        {R"({"name": "a", "count": 3000000000})", false,
         "ERROR MatchObjectSchema: failed to match field: count (invalid key)"},
        // Values that are not objects have no members; they never throw.
        {"[1, 2]", false, "ERROR MatchObjectSchema: failed to match field: name (missing key)"},
        {"null", false, "ERROR MatchObjectSchema: failed to match field: name (missing key)"},
        {"\"text\"", false, "ERROR MatchObjectSchema: failed to match field: name (missing key)"},
    };
    for (const Case& c : cases) {
        test::LogCapture capture;
        Json::Value value;
        ASSERT_TRUE(ParseConfigText(value, c.json)) << c.json;
        EXPECT_EQ(MatchObjectSchema(value, kFields), c.match) << c.json;
        if (c.log) {
            ASSERT_EQ(capture.size(), 1u) << c.json;
            EXPECT_EQ(capture.All()[0], c.log) << c.json;
        } else {
            EXPECT_TRUE(capture.empty()) << c.json;
        }
    }
}

TEST(JsonSchema, ContainerAndNullRows) {
    static const SchemaField kFields[] = {
        {"list", Json::arrayValue},
        {"obj", Json::objectValue},
        {"nothing", Json::nullValue},
        {nullptr, Json::nullValue},
    };
    test::LogCapture capture;
    EXPECT_TRUE(MatchObjectSchema(Parse(R"({"list": [], "obj": {}, "nothing": 0})"), kFields));
    EXPECT_FALSE(MatchObjectSchema(Parse(R"({"list": {}, "obj": {}, "nothing": 0})"), kFields));
    EXPECT_FALSE(MatchObjectSchema(Parse(R"({"list": [], "obj": [], "nothing": 0})"), kFields));
    EXPECT_FALSE(MatchObjectSchema(Parse(R"({"list": [], "obj": {}, "nothing": 1})"), kFields));
    EXPECT_EQ(capture.size(), 3u);

    static const SchemaField kEmpty[] = {{nullptr, Json::nullValue}};
    EXPECT_TRUE(MatchObjectSchema(Json::Value(5), kEmpty));
}

class ConfigFileTest : public ::testing::Test {
protected:
    Path Write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
        return Path(PathLocation::NONE, dir_ + "/" + name);
    }
    test::TempDir tmp_;
    std::string dir_ = tmp_.path();
};

TEST_F(ConfigFileTest, ReadsFilesWithComments) {
    test::LogCapture capture;
    Json::Value config;
    ASSERT_TRUE(
        ReadConfigFile(config, Write("c.json",
                                     "{\n  \"core.engine.job_system.number_of_workers\": 3, // workers\n"
                                     "  \"core.engine.request_dedicated_gpu\": true\n}\n")));
    EXPECT_EQ(GetJsonMember<int32_t>(config, "core.engine.job_system.number_of_workers"), 3);
    EXPECT_EQ(GetJsonMember<bool>(config, "core.engine.request_dedicated_gpu"), true);

    // The text ends at its first zero byte.
    Json::Value cut;
    ASSERT_TRUE(ReadConfigFile(cut, Write("z.json", std::string("{\"a\": 1}\0garbage", 16))));
    EXPECT_EQ(GetJsonMember<int32_t>(cut, "a"), 1);
    EXPECT_TRUE(capture.empty());
}

TEST_F(ConfigFileTest, ReportsMissingUnreadableAndBrokenFiles) {
    test::LogCapture capture;
    Json::Value config(Json::objectValue);
    config["kept"] = 1;
    const Path missing(PathLocation::NONE, dir_ + "/none.json");
    EXPECT_FALSE(ReadConfigFile(config, missing));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "ERROR Config file doesn't exist (" + dir_ + "/none.json)");
    EXPECT_EQ(GetJsonMember<int32_t>(config, "kept"), 1);

    capture.clear();
    EXPECT_FALSE(ReadConfigFile(config, Write("bad.json", "{\"a\": ")));
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture.All()[0], "ERROR Config file parsing failed");
}
