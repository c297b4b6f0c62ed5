// Every event class of the catalogue against its table row: names, schema id, core type and the
// body members in the row's order, parsed by an independent JSON reader.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "frameworks/eventlog/CatalogueRegistry.h"
#include "frameworks/eventlog/tests/CatalogueTables.h"
#include "frameworks/eventlog/tests/EventTesting.h"

namespace lorimo::eventlog {
namespace {

using testing::CatalogueTables;
using testing::TableEvent;

std::map<std::string, const testing::EventEntry*> RegisteredEvents() {
    std::map<std::string, const testing::EventEntry*> out;
    for (const auto& e : testing::AllEvents()) out[std::string(e.className)] = &e;
    return out;
}

// The first case's raw value, which the registry passes for enumeration parameters.
std::string FirstRawValue(const std::string& enumeration) {
    const auto* e = CatalogueTables().enumeration(enumeration);
    return e && !e->cases.empty() ? e->cases.front().second : std::string();
}

void CheckMember(const TableEvent& row, const testing::TableBodyMember& m, const Json::Value& v, bool present) {
    SCOPED_TRACE(row.className + " " + m.key);
    if (!present) {
        EXPECT_TRUE(v.isNull());
        return;
    }
    if (m.type == "String") {
        EXPECT_EQ(v, Json::Value("sample"));
    } else if (m.type == "Int") {
        EXPECT_TRUE(v.isIntegral() && v.asInt64() == 42);
    } else if (m.type == "Int64") {
        EXPECT_TRUE(v.isIntegral() && v.asInt64() == 1718017200123);
    } else if (m.type == "Float") {
        EXPECT_TRUE(v.isDouble() && v.asDouble() == 2.5);
    } else if (m.type == "Bool") {
        EXPECT_EQ(v, Json::Value(true));
    } else {
        EXPECT_EQ(v, Json::Value(FirstRawValue(m.type)));
    }
}

TEST(CatalogueTest, EveryRowIsGeneratedAndWritesWhatItsRowSays) {
    const auto& tables = CatalogueTables();
    const auto registered = RegisteredEvents();
    EXPECT_EQ(registered.size(), tables.events.size());
    for (const TableEvent& row : tables.events) {
        SCOPED_TRACE(row.className);
        const auto it = registered.find(row.className);
        ASSERT_NE(it, registered.end());
        const bool analytics = row.className.rfind("Analytics.", 0) == 0;
        for (const bool withOptionals : {false, true}) {
            const auto event = it->second->make(std::make_shared<testing::TestProvider>(), withOptionals);
            const std::string text = event->jsonRepresentation();
            const Json::Value json = testing::ParseStrictJson(text);
            EXPECT_EQ(json.getMemberNames().size(), 4u);
            const Json::Value& core = json["core"];
            EXPECT_EQ(core["schema_id"], Json::Value(Json::Int64(row.schemaID)));
            EXPECT_EQ(core["event_type"], Json::Value(row.eventType));
            EXPECT_EQ(core["event_source"], Json::Value("LorimoNimboMac"));
            EXPECT_EQ(core["type"], Json::Value(analytics ? "LorimoNimboAnalytics" : "DevDeveloper"));
            EXPECT_EQ(json["platform"]["type"], Json::Value("Desktop"));
            EXPECT_EQ(event->isAnalyticsLog(), analytics);

            std::vector<std::string> keys{"event_name"};
            for (const auto& m : row.body) keys.push_back(m.key);
            EXPECT_EQ(testing::MemberOrder(text, "body"), keys);
            EXPECT_EQ(event->bodyFields().size(), keys.size());
            const Json::Value& body = json["body"];
            EXPECT_EQ(body["event_name"], Json::Value(row.eventType + "DesktopLorimoNimboMac"));
            for (const auto& m : row.body) CheckMember(row, m, body[m.key], withOptionals || !m.optional);
        }
    }
}

TEST(CatalogueTest, RowsFollowTheNamingRules) {
    const auto& tables = CatalogueTables();
    const auto* types = tables.enumeration("CoreEventTypeValue");
    ASSERT_NE(types, nullptr);
    std::map<std::string, std::string> caseOfType;
    for (const auto& [caseName, raw] : types->cases) caseOfType[raw] = caseName;

    std::set<int64_t> schemaIDs;
    std::set<std::string> eventTypes;
    for (const TableEvent& row : tables.events) {
        SCOPED_TRACE(row.className);
        EXPECT_TRUE(schemaIDs.insert(row.schemaID).second) << "schema id " << row.schemaID << " repeats";
        const size_t dot = row.className.find('.');
        const std::string ns = row.className.substr(0, dot);
        std::string stem = row.className.substr(dot + 1);
        ASSERT_TRUE(stem.size() > 7 && stem.ends_with("Desktop"));
        stem.resize(stem.size() - 7);
        // "NavigatePPTDesktop" writes "NavigatePpt"; "ChangedVideoTitleDesktopDesktop" "ChangedVideoTitleDesktop".
        EXPECT_EQ(row.eventType, testing::CapitalisedWithoutAcronyms(stem));
        ASSERT_EQ(caseOfType.count(row.eventType), 1u);
        EXPECT_TRUE(eventTypes.insert(row.eventType).second) << row.eventType << " has two classes";
        std::string caseName = stem;
        caseName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(caseName[0])));
        EXPECT_EQ(caseOfType[row.eventType], caseName);  // the class name keeps the acronyms of the case
        const bool developer = row.eventType.starts_with("Native") || row.eventType.starts_with("Product");
        EXPECT_EQ(ns, developer ? "Developer" : "Analytics");

        for (const auto& m : row.body) {
            EXPECT_EQ(testing::SnakeCase(m.label), m.key);
            if (m.type.starts_with("Body")) {
                // An enumeration parameter is labelled with the enumeration's stem.
                EXPECT_EQ(m.label, testing::LowerCamelCase(m.type.substr(4, m.type.size() - 9)));
                EXPECT_NE(tables.enumeration(m.type), nullptr) << m.type;
            }
        }
    }
    // The catalogue is complete: one class for every event type.
    EXPECT_EQ(eventTypes.size(), caseOfType.size());
}

}  // namespace
}  // namespace lorimo::eventlog
