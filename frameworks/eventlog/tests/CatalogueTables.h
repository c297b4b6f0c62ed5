#pragma once
// The catalogue's table files, read independently of the generator, and the naming rules that
// tie case names, raw values, class names and keys together.

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

namespace lorimo::eventlog::testing {

struct TableEnumeration {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cases;  // case name, raw value
};

struct TableBodyMember {
    std::string key;
    std::string label;
    std::string type;  // String, Int, Int64, Float, Bool or an enumeration
    bool optional = false;
};

struct TableEvent {
    std::string className;  // with its namespace
    std::string eventType;
    int64_t schemaID = 0;
    std::vector<TableBodyMember> body;
};

struct Tables {
    std::vector<TableEnumeration> enumerations;
    std::vector<TableEvent> events;

    const TableEnumeration* enumeration(const std::string& name) const;
};

// Every table file of the catalogue folder, merged in file-name order.
const Tables& CatalogueTables();

// Upper snake case: "_" between a lower-case letter and a capital and before the last capital of a
// run that a lower-case letter follows, then all capitals ("visualSlidePPTTime" VISUAL_SLIDE_PPT_TIME).
std::string UpperSnakeCase(const std::string& name);
// The same words in lower case ("draftOID" draft_oid).
std::string SnakeCase(const std::string& name);
// First letter capitalised and every run of capitals inside cut to its first capital, the capital
// that starts a following word not counted ("navigatePPTDesktop" NavigatePptDesktop).
std::string CapitalisedWithoutAcronyms(const std::string& name);
// First letter, or a leading run of capitals but the one that starts the next word, in lower
// case ("PPTNavigationType" pptNavigationType).
std::string LowerCamelCase(const std::string& name);

// A strictly parsed JSON text; fails the test when it is no valid JSON.
Json::Value ParseStrictJson(const std::string& text);
// The member names of each object of the event text's top level object, in writing order.
std::vector<std::string> MemberOrder(const std::string& eventText, const std::string& section);

}  // namespace lorimo::eventlog::testing
