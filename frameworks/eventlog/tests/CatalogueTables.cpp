#include "frameworks/eventlog/tests/CatalogueTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace lorimo::eventlog::testing {

namespace {

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Indexes where a new word begins (never 0).
std::vector<size_t> WordStarts(const std::string& name) {
    std::vector<size_t> starts;
    for (size_t i = 1; i < name.size(); ++i) {
        if (!IsUpper(name[i])) continue;
        const char prev = name[i - 1];
        const bool beforeLower = i + 1 < name.size() && IsLower(name[i + 1]);
        if (IsLower(prev) || IsDigit(prev) || (IsUpper(prev) && beforeLower)) starts.push_back(i);
    }
    return starts;
}

std::string Words(const std::string& name, bool upper) {
    const auto starts = WordStarts(name);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::find(starts.begin(), starts.end(), i) != starts.end()) out += '_';
        out += static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(name[i]))
                                       : std::tolower(static_cast<unsigned char>(name[i])));
    }
    return out;
}

Tables Load() {
    Tables tables;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(LORIMO_EVENTLOG_TABLES_DIR)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const Json::Value root = ParseStrictJson(text.str());
        for (const Json::Value& e : root["enumerations"]) {
            TableEnumeration en{e["name"].asString(), {}};
            for (const Json::Value& c : e["cases"]) en.cases.emplace_back(c[0].asString(), c[1].asString());
            tables.enumerations.push_back(std::move(en));
        }
        for (const Json::Value& e : root["events"]) {
            TableEvent ev{e["class"].asString(), e["event_type"].asString(), e["schema_id"].asInt64(), {}};
            for (const Json::Value& m : e["body"]) {
                std::string type = m[2].asString();
                const bool optional = !type.empty() && type.back() == '?';
                if (optional) type.pop_back();
                ev.body.push_back({m[0].asString(), m[1].asString(), type, optional});
            }
            tables.events.push_back(std::move(ev));
        }
    }
    return tables;
}

}  // namespace

const TableEnumeration* Tables::enumeration(const std::string& name) const {
    for (const auto& e : enumerations) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const Tables& CatalogueTables() {
    static const Tables tables = Load();
    return tables;
}

std::string UpperSnakeCase(const std::string& name) { return Words(name, true); }
std::string SnakeCase(const std::string& name) { return Words(name, false); }

std::string CapitalisedWithoutAcronyms(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (i == 0) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (IsUpper(c) && IsUpper(name[i - 1])) {
            const bool startsWord = i + 1 < name.size() && IsLower(name[i + 1]);
            if (!startsWord) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out += c;
    }
    return out;
}

std::string LowerCamelCase(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size() && IsUpper(name[i]); ++i) {
        const bool startsWord = i > 0 && i + 1 < name.size() && IsLower(name[i + 1]);
        if (startsWord) break;
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return out;
}

Json::Value ParseStrictJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    const bool ok = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    EXPECT_TRUE(ok) << errors << "\n" << text;
    return value;
}

std::vector<std::string> MemberOrder(const std::string& eventText, const std::string& section) {
    // A small scanner of its own: JsonCpp keeps no member order.
    std::vector<std::string> keys;
    int depth = 0;
    std::string current;  // the top-level member being read
    for (size_t i = 0; i < eventText.size(); ++i) {
        const char c = eventText[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '"') {
            std::string s;
            for (++i; i < eventText.size() && eventText[i] != '"'; ++i) {
                if (eventText[i] == '\\') ++i;
                s += eventText[i];
            }
            const bool isKey = i + 1 < eventText.size() && eventText[i + 1] == ':';
            if (isKey && depth == 1) current = s;
            if (isKey && depth == 2 && current == section) keys.push_back(s);
        }
    }
    return keys;
}

}  // namespace lorimo::eventlog::testing
