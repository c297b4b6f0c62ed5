// The free-form JSON codec: objects keep integers, arrays read numbers as doubles and keep null,
// and the writer refuses what is no JSON value with the path of the element.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/services/JSONCoding.h"
#include "foundation/Config.h"

namespace lorimo::services {
namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), value)) << text;
    return value;
}

TEST(JSONCodingKeys, AnIntegerKeyCarriesItsDecimalText) {
    const JSONCodingKeys seven(int64_t{7});
    EXPECT_EQ(seven.stringValue, "7");
    EXPECT_EQ(seven.intValue, 7);
    const JSONCodingKeys text(std::string("7"));
    EXPECT_EQ(text.stringValue, "7");
    EXPECT_FALSE(text.intValue);
}

TEST(FreeFormJSON, AnArrayReadsEveryElementWithNumbersAsDoublesAndNullKept) {
    const Json::Value list = DecodeJSONArray(Parse(R"([true, 1, 2.5, "t", {"i":1}, [1,[2]], null])"));
    ASSERT_EQ(list.size(), 7u);
    EXPECT_TRUE(list[0].isBool() && list[0].asBool());
    EXPECT_EQ(list[1].type(), Json::realValue);
    EXPECT_EQ(list[1].asDouble(), 1.0);
    EXPECT_EQ(list[2].asDouble(), 2.5);
    EXPECT_EQ(list[3].asString(), "t");
    EXPECT_EQ(list[4]["i"].type(), Json::intValue);  // objects keep integers
    EXPECT_EQ(list[4]["i"].asInt64(), 1);
    EXPECT_EQ(list[5][0].type(), Json::realValue);
    EXPECT_EQ(list[5][1][0].type(), Json::realValue);
    EXPECT_EQ(list[5][1][0].asDouble(), 2.0);
    EXPECT_TRUE(list[6].isNull());

    EXPECT_EQ(DecodeJSONArray(Parse("[]")).size(), 0u);
    EXPECT_TRUE(DecodeJSONArray(Parse("[]")).isArray());
    EXPECT_TRUE(DecodeJSONDictionary(Parse("{}")).isObject());
}

TEST(FreeFormJSON, AnObjectKeepsEachKind) {
    const Json::Value map = DecodeJSONDictionary(
        Parse(R"({"b": true, "s": "true", "i": 7, "d": 7.5, "big": 1e20, "huge": 18446744073709551615,
                  "n": null, "o": {"x": [3]}})"));
    EXPECT_EQ(map["b"].type(), Json::booleanValue);
    EXPECT_EQ(map["s"].type(), Json::stringValue);
    EXPECT_EQ(map["i"].type(), Json::intValue);
    EXPECT_EQ(map["d"].type(), Json::realValue);
    EXPECT_EQ(map["big"].type(), Json::realValue);
    EXPECT_EQ(map["huge"].type(), Json::realValue);  // beyond signed 64 bits
    EXPECT_TRUE(map.isMember("n"));
    EXPECT_TRUE(map["n"].isNull());
    EXPECT_EQ(map["o"]["x"][0].type(), Json::realValue);
}

TEST(FreeFormJSON, WritingStopsAtAValueOfNoJSONKindWithItsPath) {
    Json::Value list(Json::arrayValue);
    list.append(1);
    list.append(Json::Value());
    Json::Value nested(Json::arrayValue);
    nested.append("a");
    nested.append(std::numeric_limits<double>::quiet_NaN());
    list.append(nested);
    list.append("never written");

    Json::Value out;
    EncodingError error;
    EXPECT_FALSE(EncodeJSONArray(list, out, &error, {JSONCodingKeys(std::string("list"))}));
    EXPECT_EQ(error.debugDescription, "Invalid JSON value");
    EXPECT_EQ(CodingPathText(error.codingPath), "list.2.1");
    EXPECT_EQ(error.codingPath.back().intValue, 1);
    // What was written before the failure stays, null included.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[1].isNull());
    EXPECT_EQ(out[2].size(), 1u);

    Json::Value good;
    EXPECT_TRUE(EncodeJSONArray(DecodeJSONArray(Parse(R"([1,{"a":[null]}])")), good, &error));
    EXPECT_EQ(WriteCompactJSON(good), R"([1.0,{"a":[null]}])");
}

TEST(URLReference, StrictParsingRefusesSpaces) {
    EXPECT_TRUE(IsURLReference("https://lorimo.com/p?q=1"));
    EXPECT_TRUE(IsURLReference("relative/path"));
    EXPECT_FALSE(IsURLReference("not a url"));
    EXPECT_FALSE(IsURLReference("https://lorimo.com/a b"));
}

}  // namespace
}  // namespace lorimo::services
