#pragma once
// Value types of the document model's fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lorimo::tinyldom2 {

using Int = int32_t;
using Double = double;
using Bool = bool;
using String = std::string;

// A byte string with a schema type of its own. Token and Ref read and write like String but
// stay distinct C++ types, so that generic values and writers can tell them apart.
template <class Tag>
class TaggedString : public std::string {
public:
    using std::string::string;
    TaggedString() = default;
    TaggedString(const std::string& s) : std::string(s) {}
    TaggedString(std::string&& s) noexcept : std::string(std::move(s)) {}
};

using Token = TaggedString<struct TokenTag>;
using Ref = TaggedString<struct RefTag>;

// Three 8-bit channels, no alpha.
struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Color&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Rectangle {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool operator==(const Rectangle&) const = default;
};

// Placement of an object: translation, uniform scale and rotation. The default is the identity.
struct Transform {
    double x = 0;
    double y = 0;
    double scale = 1;
    double rotation = 0;
    bool operator==(const Transform&) const = default;
};

// One run of the plain rich-text value. A property whose presence flag is false is absent.
struct TextSpan {
    std::string text;
    std::string font;
    int32_t weight = 0;  // 0 normal, 1 bold
    int32_t style = 0;   // 0 normal, 1 italic
    Color color;
    double size = 0;
    bool underline = false;
    bool hasColor = false;
    bool hasFont = false;
    bool hasSize = false;
    bool hasWeight = false;
    bool hasStyle = false;
    bool hasUnderline = false;
    bool operator==(const TextSpan&) const = default;
};

struct TextParagraph {
    std::vector<TextSpan> spans;
    int32_t align = 0;     // 0 left, 1 right, 2 center, 3 justify
    int32_t listType = 0;  // 0 none, 1 bullet
    int32_t indent = 0;
    bool operator==(const TextParagraph&) const = default;
};

// The rich text that a ZText carries as one value.
struct Text {
    std::vector<TextParagraph> paragraphs;
    double width = -1;
    bool operator==(const Text&) const = default;
};

template <class T>
using Maybe = std::optional<T>;

template <class T>
using Array = std::vector<T>;

template <class T>
using UniquePtr = std::unique_ptr<T>;

}  // namespace lorimo::tinyldom2
