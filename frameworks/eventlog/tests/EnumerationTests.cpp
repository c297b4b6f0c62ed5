// The value enumerations against their tables: every case, its raw value and the naming rules.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <unordered_set>

#include "frameworks/eventlog/CatalogueRegistry.h"
#include "frameworks/eventlog/tests/CatalogueTables.h"

namespace lorimo::eventlog {
namespace {

using testing::AllEnumerations;
using testing::CatalogueTables;

// The raw value that a case name gives under the rule of its enumeration.
std::string RawValueByRule(const std::string& enumeration, const std::string& caseName) {
    if (enumeration == "PlatformNetworkStatusValue") return testing::UpperSnakeCase(caseName);  // one word each
    if (enumeration.rfind("Core", 0) == 0 || enumeration == "PlatformTypeValue" ||
        enumeration == "BodyEventNameValue") {
        return testing::CapitalisedWithoutAcronyms(caseName);
    }
    return testing::UpperSnakeCase(caseName);
}

const testing::EnumerationEntry* Registered(const std::string& name) {
    for (const auto& e : AllEnumerations()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

TEST(EnumerationTest, TablesFollowTheNamingRules) {
    const auto& tables = CatalogueTables();
    EXPECT_EQ(tables.enumerations.size(), 89u);  // the event name enumeration is derived from the event types
    for (const auto& e : tables.enumerations) {
        std::set<std::string> raws;
        for (const auto& [caseName, raw] : e.cases) {
            EXPECT_EQ(raw, RawValueByRule(e.name, caseName)) << e.name << "." << caseName;
            EXPECT_TRUE(raws.insert(raw).second) << e.name << " repeats " << raw;
            EXPECT_FALSE(raw.empty());
            EXPECT_EQ(raw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"), std::string::npos)
                << raw;
        }
    }
}

TEST(EnumerationTest, EveryCaseOfTheTablesIsGeneratedInOrderAndRoundTrips) {
    const auto& tables = CatalogueTables();
    std::set<std::string> tableNames;
    for (const auto& e : tables.enumerations) {
        tableNames.insert(e.name);
        const auto* reg = Registered(e.name);
        ASSERT_NE(reg, nullptr) << e.name;
        ASSERT_EQ(reg->caseCount, e.cases.size()) << e.name;
        for (size_t i = 0; i < e.cases.size(); ++i) {
            const std::string& raw = e.cases[i].second;
            EXPECT_EQ(reg->rawValueOf(i), raw) << e.name;
            EXPECT_EQ(reg->ordinalOf(raw), i) << e.name << " " << raw;
            EXPECT_EQ(reg->hashOf(i), std::hash<std::string_view>{}(raw)) << e.name << " " << raw;
        }
    }
    tableNames.insert("BodyEventNameValue");
    std::set<std::string> generated;
    for (const auto& e : AllEnumerations()) generated.insert(std::string(e.name));
    EXPECT_EQ(generated, tableNames);
    EXPECT_EQ(generated.size(), 90u);
}

TEST(EnumerationTest, LookupIsExactWholeText) {
    for (const auto& e : AllEnumerations()) {
        EXPECT_FALSE(e.ordinalOf("")) << e.name;
        for (size_t i = 0; i < e.caseCount; ++i) {
            const std::string raw(e.rawValueOf(i));
            std::string lower = raw, upper = raw;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (const std::string& variant : {" " + raw, raw + " ", raw + "\n", raw.substr(0, raw.size() - 1),
                                               raw + "X", lower, upper}) {
                if (variant == raw) continue;
                const auto found = e.ordinalOf(variant);
                // A variant may only find a different case that really has that text.
                if (found) {
                    EXPECT_EQ(e.rawValueOf(*found), variant) << e.name;
                }
            }
        }
    }
}

TEST(EnumerationTest, SpotChecksAcrossEnumerations) {
    struct Case {
        const char* enumeration;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"PlatformNetworkStatusValue", "ONLINE", true},
        {"PlatformNetworkStatusValue", "online", false},
        {"CoreComponentValue", "Native", true},
        {"CoreComponentValue", "native", false},
        {"CoreTypeValue", "Desktop", false},
        {"CoreEventTypeValue", "OpenApp", true},
        {"CoreEventTypeValue", "openApp", false},
        {"CoreEventTypeValue", "OpenAppDesktop", false},
        {"CoreEventTypeValue", "NavigatePpt", true},
        {"CoreEventTypeValue", "NavigatePPT", false},
        {"CoreEventTypeValue", "ChangedVideoTitleDesktop", true},
        {"CoreEventTypeValue", "ChangedVideoTitle", false},
        {"BodyEventNameValue", "OpenAppDesktopLorimoNimboMac", true},
        {"BodyEventNameValue", "ChangedVideoTitleDesktopDesktopLorimoNimboMac", true},
        {"BodyEventNameValue", "NavigatePPTDesktopLorimoNimboMac", false},
        {"BodyAddTimeTriggerValue", "PRESET_ONE_MIN", true},
        {"BodyAddTimeTriggerValue", "PRESETONEMIN", false},
        {"BodyAddTimeTriggerValue", "preset_one_min", false},
        {"BodyEditorMenuActionTriggerValue", "CORVINHAMBURGERMENU", true},
        {"BodyImportSlideTriggerValue", "CORVIN_HAMBURGER_MENU", false},
        {"BodyBackgroundFileMimeTypeValue", "MP_FOUR", true},
        {"BodyBackgroundFileMimeTypeValue", "MPFOUR", false},
        {"BodyCancelImportTypeValue", "MPFOUR", true},
        {"BodyCancelImportTypeValue", "MP_FOUR", false},
        {"BodyLiveSessionStatisticNameValue", "MAIN_PANEL_AND_SIDE_PANEL_AND_PRESENTER_NOTES_TIME", true},
        {"BodyNavigationTypeValue", "CORVIN_HAMBURGER_MENU_FORWARD", true},
        {"BodyPPTNavigationTypeValue", "CORVIN_HAMBURGER_MENU_FORWARD", false},
        {"BodyReplacedImageValue", "yes", false},
    };
    for (const Case& c : cases) {
        const auto* e = Registered(c.enumeration);
        ASSERT_NE(e, nullptr) << c.enumeration;
        EXPECT_EQ(e->ordinalOf(c.text).has_value(), c.found) << c.enumeration << " " << c.text;
    }
}

TEST(EnumerationTest, TypedValuesCompareAndHashByRawValue) {
    const auto yesAsset = BodyReplacedAssetValue::fromRawValue("YES");
    const auto yesImage = BodyReplacedImageValue::fromRawValue("YES");
    ASSERT_TRUE(yesAsset && yesImage);
    EXPECT_EQ(*yesAsset, BodyReplacedAssetValue::yes);
    EXPECT_EQ(*yesImage, BodyReplacedImageValue::yes);
    EXPECT_NE(BodyReplacedAssetValue(BodyReplacedAssetValue::yes), BodyReplacedAssetValue::no);
    EXPECT_EQ(std::hash<BodyReplacedAssetValue>{}(*yesAsset), std::hash<BodyReplacedImageValue>{}(*yesImage));

    EXPECT_NE(CoreTypeValue(CoreTypeValue::devDeveloper), CoreTypeValue::lorimoNimboAnalytics);
    EXPECT_EQ(std::hash<CoreTypeValue>{}(CoreTypeValue::devDeveloper), std::hash<std::string_view>{}("DevDeveloper"));
    EXPECT_EQ(CoreEventSourceValue::fromRawValue("LorimoNimboMac"), CoreEventSourceValue::lorimoNimboMac);

    EXPECT_EQ(CoreEventTypeValue::fromRawValue("NavigatePpt"), CoreEventTypeValue::navigatePPT);
    EXPECT_EQ(BodyEventNameValue(BodyEventNameValue::navigatePPTDesktopLorimoNimboMac).rawValue(),
              "NavigatePptDesktopLorimoNimboMac");
    EXPECT_EQ(BodyAssetProviderListValue(BodyAssetProviderListValue::default_).rawValue(), "DEFAULT");

    std::unordered_set<BodyTimerToggleValue> seen{BodyTimerToggleValue::start, BodyTimerToggleValue::pause};
    EXPECT_EQ(seen.count(*BodyTimerToggleValue::fromRawValue("PAUSE")), 1u);
    EXPECT_FALSE(BodyTimerToggleValue::fromRawValue("PAUSE "));
}

TEST(EnumerationTest, EventNamesAreTheEventTypesWithTheSuffix) {
    const auto* types = Registered("CoreEventTypeValue");
    const auto* names = Registered("BodyEventNameValue");
    ASSERT_TRUE(types && names);
    ASSERT_EQ(types->caseCount, 241u);
    ASSERT_EQ(names->caseCount, types->caseCount);
    std::set<std::string> fromTypes, fromNames;
    for (size_t i = 0; i < types->caseCount; ++i) {
        fromTypes.insert(std::string(types->rawValueOf(i)) + "DesktopLorimoNimboMac");
    }
    for (size_t i = 0; i < names->caseCount; ++i) fromNames.insert(std::string(names->rawValueOf(i)));
    EXPECT_EQ(fromNames, fromTypes);

    // Both lists are declared in ascending byte order of their raw values.
    for (const auto* e : {types, names}) {
        for (size_t i = 1; i < e->caseCount; ++i) EXPECT_LT(e->rawValueOf(i - 1), e->rawValueOf(i)) << e->name;
    }
    // The suffix takes part in the order: "...VideoAsset..." before "...VideoDesktop...".
    EXPECT_LT(*names->ordinalOf("UploadedVideoAssetDesktopLorimoNimboMac"),
              *names->ordinalOf("UploadedVideoDesktopLorimoNimboMac"));
    EXPECT_LT(*types->ordinalOf("UploadedVideo"), *types->ordinalOf("UploadedVideoAsset"));
}

}  // namespace
}  // namespace lorimo::eventlog
