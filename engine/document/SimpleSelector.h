#pragma once
// The selector of a style declaration: which styled objects the declaration applies to.

#include <cstdint>
#include <string>
#include <string_view>

namespace lorimo::tinyldom2 {

struct SimpleSelector {
    enum Kind : int32_t {
        Universal = 0,     // "*": every object
        Id = 1,            // "#id"
        Class = 2,         // ".class"
        Type = 3,          // "zText"
        TypeAndClass = 4,  // "zText.class"
    };

    // Only the strings that the kind uses are filled.
    std::string id;
    std::string typeName;
    std::string className;
    Kind kind = Universal;

    static SimpleSelector forId(std::string id);
    static SimpleSelector forClass(std::string className);
    static SimpleSelector forType(std::string typeName);
    static SimpleSelector forTypeAndClass(std::string typeName, std::string className);

    // The text form that documents carry. Every text parses: the empty text and "*" are the
    // universal selector, "#..." an id (dots included), "x.y" splits at the first dot.
    static SimpleSelector parse(std::string_view text);
    std::string print() const;

    bool operator==(const SimpleSelector&) const = default;
};

}  // namespace lorimo::tinyldom2
