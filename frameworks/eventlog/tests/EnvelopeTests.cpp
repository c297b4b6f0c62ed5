// Fields and the four-section event text, with hand-made sections.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "frameworks/eventlog/Common/LogLineBase.h"
#include "frameworks/eventlog/LogFields.h"

namespace lorimo::eventlog {
namespace {

// A line whose sections are whatever the test puts in, counting how often each is read.
class FixedLine : public LogLineBase {
public:
    std::vector<LogFieldPtr> user, core, platform, body;
    mutable std::vector<const char*> reads;

    std::vector<LogFieldPtr> userFields() const override { return read("user", user); }
    std::vector<LogFieldPtr> coreFields() const override { return read("core", core); }
    std::vector<LogFieldPtr> platformFields() const override { return read("platform", platform); }
    std::vector<LogFieldPtr> bodyFields() const override { return read("body", body); }

private:
    std::vector<LogFieldPtr> read(const char* name, const std::vector<LogFieldPtr>& fields) const {
        reads.push_back(name);
        return fields;
    }
};

TEST(LogFieldTest, MemberTextAndTypeOfEachKind) {
    struct Case {
        LogFieldPtr field;
        const char* text;
        LogFieldType type;
    };
    const Case cases[] = {
        {LogFieldBase::makeString("name", "Ada"), R"("name":"Ada")", LogFieldType::string},
        {LogFieldBase::makeString("name", std::nullopt), R"("name":null)", LogFieldType::string},
        {LogFieldBase::makeString("a/b", "x"), R"("a\/b":"x")", LogFieldType::string},
        {LogFieldBase::makeInt("count", -5), R"("count":-5)", LogFieldType::integer},
        {LogFieldBase::makeInt("count", std::nullopt), R"("count":null)", LogFieldType::integer},
        {LogFieldBase::makeFloat("fps", 30.0f), R"("fps":30.0)", LogFieldType::float_},
        {LogFieldBase::makeFloat("fps", std::nullopt), R"("fps":null)", LogFieldType::float_},
        {LogFieldBase::makeBool("on", false), R"("on":false)", LogFieldType::boolean},
        {LogFieldBase::makeBool("on", std::nullopt), R"("on":null)", LogFieldType::boolean},
        {LogFieldBase::makeTimestampMillis("at", 1718017200123), R"("at":1718017200123)", LogFieldType::long_},
        {LogFieldBase::makeTimestampMillis("at", std::nullopt), R"("at":null)", LogFieldType::long_},
        {LogField::Body::VideoLength::make(12.0f), R"("video_length":12.0)", LogFieldType::float_},
        {LogField::Body::TimestampStart::make(-1), R"("timestamp_start":-1)", LogFieldType::long_},
        {LogField::Body::BodyAppLaunchTriggered::make(BodyAppLaunchTriggeredValue::manual),
         R"("app_launch_triggered":"MANUAL")", LogFieldType::string},
        {LogField::Body::BodyActionSource::make(std::nullopt), R"("action_source":null)", LogFieldType::string},
        {LogField::Core::CoreComponent::make(CoreComponentValue::native), R"("component":"Native")",
         LogFieldType::string},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field->jsonRepresentation(), c.text);
        EXPECT_EQ(c.field->type(), c.type) << c.text;
    }
}

TEST(LogLineTest, BareLineWritesFourEmptySectionsAndIsNoAnalyticsLog) {
    const LogLineBase line;
    EXPECT_EQ(line.jsonRepresentation(), R"({"user":{},"core":{},"platform":{},"body":{}})");
    EXPECT_FALSE(line.isAnalyticsLog());
}

TEST(LogLineTest, SectionsAreReadOnceInOrderAndWrittenAsGiven) {
    FixedLine line;
    line.user = {LogFieldBase::makeString("session_id", std::nullopt)};
    line.core = {LogFieldBase::makeInt("schema_id", 7), LogFieldBase::makeTimestampMillis("client_time", 5)};
    line.body = {LogFieldBase::makeString("k", "first"), LogFieldBase::makeString("k", "second"),
                 LogFieldBase::makeFloat("f", 0.00001f)};
    EXPECT_EQ(line.jsonRepresentation(),
              R"({"user":{"session_id":null},"core":{"schema_id":7,"client_time":5},"platform":{},)"
              R"("body":{"k":"first","k":"second","f":1e-05}})");
    EXPECT_EQ(line.reads, (std::vector<const char*>{"user", "core", "platform", "body"}));
    EXPECT_EQ(line.jsonRepresentation(), line.jsonRepresentation());
}

TEST(LogLineTest, OnlyTheFirstCoreTypeFieldDecidesTheAnalyticsRoute) {
    using CoreType = LogField::Core::CoreType;
    const auto analytics = std::make_shared<const CoreType>(CoreTypeValue::lorimoNimboAnalytics);
    const auto developer = std::make_shared<const CoreType>(CoreTypeValue::devDeveloper);
    struct Case {
        const char* name;
        std::vector<LogFieldPtr> core;
        bool expected;
    };
    const Case cases[] = {
        {"analytics", {LogFieldBase::makeInt("schema_id", 1), analytics}, true},
        {"developer", {developer}, false},
        {"no core type", {LogFieldBase::makeInt("schema_id", 1)}, false},
        {"developer, then analytics", {developer, analytics}, false},
        {"analytics, then developer", {analytics, developer}, true},
        // Only the class counts, not the key: a plain field keyed "type" is no core type field.
        {"plain type field", {LogFieldBase::makeString("type", "LorimoNimboAnalytics")}, false},
        {"plain type field before the real one", {LogFieldBase::makeString("type", "DevDeveloper"), analytics}, true},
        {"platform type", {std::make_shared<const LogField::Platform::PlatformType>(PlatformTypeValue::desktop)},
         false},
    };
    for (const Case& c : cases) {
        FixedLine line;
        line.core = c.core;
        EXPECT_EQ(line.isAnalyticsLog(), c.expected) << c.name;
        EXPECT_EQ(line.reads, std::vector<const char*>{"core"}) << c.name;
    }
}

}  // namespace
}  // namespace lorimo::eventlog
