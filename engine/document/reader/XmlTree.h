#pragma once
// Walks over a parsed TinyXML2 tree for the reader, kept inline: children and siblings through
// the node links, names and values as views of TinyXML2's text, compared in place, and the
// attributes of an element collected in one pass in document order.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace lorimo::tinyldom2::xml {

// --- Characters of names and values ---------------------------------------------------------
//
// TinyXML2 keeps every name and value as a range of its own copy of the text and resolves it
// (entity references, line ends) on the first call of Name() or Value(), which copies the value
// onto itself byte by byte. Most values the reader reads hold nothing to resolve, so it reads
// the range where it stands and leaves the resolving to TinyXML2 only when the range holds a
// byte that resolving could change. TinyXML2 offers no accessor for the range; the members are
// reached through pointers to them (XmlTree.cpp), so a change of its layout fails the build.

namespace detail {
struct TinyXml2Members {
    tinyxml2::StrPair tinyxml2::XMLAttribute::*attributeName;
    tinyxml2::StrPair tinyxml2::XMLAttribute::*attributeValue;
    tinyxml2::StrPair tinyxml2::XMLNode::*nodeValue;
    int tinyxml2::StrPair::*flags;
    char* tinyxml2::StrPair::*start;
    char* tinyxml2::StrPair::*end;
};
extern const TinyXml2Members tinyXml2Members;

// The steps that resolving takes; none is pending once the pair has been resolved.
inline constexpr int kResolveSteps = tinyxml2::StrPair::NEEDS_ENTITY_PROCESSING |
                                     tinyxml2::StrPair::NEEDS_NEWLINE_NORMALIZATION |
                                     tinyxml2::StrPair::NEEDS_WHITESPACE_COLLAPSING;

// True when one of the eight bytes of `word` is '&', CR or LF: a byte equal to c gives a zero
// byte in word ^ (c in every byte), and (v - 0x01..01) & ~v & 0x80..80 is non-zero exactly when
// v has a zero byte.
inline bool holdsResolvable(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t amp = word ^ (ones * '&');
    uint64_t cr = word ^ (ones * '\r');
    uint64_t lf = word ^ (ones * '\n');
    return (((amp - ones) & ~amp) | ((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
}

// True when resolving [begin, end) may change it: an entity reference or a line end. Eight
// bytes at a time, the last eight overlapping the ones before.
inline bool mayResolve(const char* begin, const char* end) {
    size_t size = static_cast<size_t>(end - begin);
    if (size < 8) {
        for (const char* p = begin; p < end; ++p)
            if (*p == '&' || *p == '\r' || *p == '\n') return true;
        return false;
    }
    uint64_t word;
    for (const char* p = begin; p < end - 8; p += 8) {
        std::memcpy(&word, p, 8);
        if (holdsResolvable(word)) return true;
    }
    std::memcpy(&word, end - 8, 8);
    return holdsResolvable(word);
}

// The range of a name (which is never resolved), or null when TinyXML2 keeps no range for it.
inline bool nameRange(const tinyxml2::StrPair& pair, std::string_view& out) {
    const TinyXml2Members& m = tinyXml2Members;
    const char* start = pair.*m.start;
    const char* end = pair.*m.end;
    if ((pair.*m.flags & kResolveSteps) || !start || end < start) return false;
    out = std::string_view(start, static_cast<size_t>(end - start));
    return true;
}

// The range of a value that is still to be resolved, as it stands in the text.
inline bool pendingValueRange(const tinyxml2::StrPair& pair, std::string_view& out) {
    const TinyXml2Members& m = tinyXml2Members;
    if (!(pair.*m.flags & kResolveSteps) || (pair.*m.flags & tinyxml2::StrPair::NEEDS_WHITESPACE_COLLAPSING))
        return false;
    const char* start = pair.*m.start;
    const char* end = pair.*m.end;
    if (!start || end < start) return false;
    out = std::string_view(start, static_cast<size_t>(end - start));
    return true;
}

// The range of a value that is still to be resolved and that resolving would leave as it is.
inline bool unresolvedValueRange(const tinyxml2::StrPair& pair, std::string_view& out) {
    return pendingValueRange(pair, out) && !mayResolve(out.data(), out.data() + out.size());
}
}  // namespace detail

// The characters of an attribute's value as they stand in the text, when TinyXML2 has not
// resolved them yet; false otherwise. They are what Value() gives unless they hold an entity
// reference or a line end: a caller that finds none (say, a number that fills them) may use them.
inline bool unresolvedValueOf(const tinyxml2::XMLAttribute* attribute, std::string_view& out) {
    return detail::pendingValueRange(attribute->*detail::tinyXml2Members.attributeValue, out);
}

// What Name() gives, as a view.
inline std::string_view nameOf(const tinyxml2::XMLAttribute* attribute) {
    std::string_view out;
    if (detail::nameRange(attribute->*detail::tinyXml2Members.attributeName, out)) return out;
    return attribute->Name();
}

inline std::string_view nameOf(const tinyxml2::XMLElement* element) {
    std::string_view out;
    if (detail::nameRange(element->*detail::tinyXml2Members.nodeValue, out)) return out;
    return element->Name();
}

// What Value() gives, as a view; the characters after the first NUL that a reference put in
// are not part of it, as they are not of Value().
inline std::string_view valueOf(const tinyxml2::XMLAttribute* attribute) {
    std::string_view out;
    if (detail::unresolvedValueRange(attribute->*detail::tinyXml2Members.attributeValue, out)) return out;
    return attribute->Value();
}

inline std::string_view valueOf(const tinyxml2::XMLNode* node) {
    std::string_view out;
    if (detail::unresolvedValueRange(node->*detail::tinyXml2Members.nodeValue, out)) return out;
    const char* value = node->Value();
    return value ? std::string_view(value) : std::string_view();
}

// text == literal, compared in the literal's length.
template <size_t N>
inline bool isText(std::string_view text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::char_traits<char>::compare(text.data(), literal, N - 1) == 0;
}

// The attribute of `element` called `name` (a literal), or null.
template <size_t N>
inline const tinyxml2::XMLAttribute* literalAttribute(const tinyxml2::XMLElement* element, const char (&name)[N]) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (isText(nameOf(a), name)) return a;
    return nullptr;
}

// XMLNode::FirstChildElement() and NextSiblingElement() without a name.
inline const tinyxml2::XMLElement* firstChildElement(const tinyxml2::XMLNode* parent) {
    for (const tinyxml2::XMLNode* node = parent->FirstChild(); node; node = node->NextSibling())
        if (const tinyxml2::XMLElement* element = node->ToElement()) return element;
    return nullptr;
}

inline const tinyxml2::XMLElement* nextSiblingElement(const tinyxml2::XMLNode* node) {
    for (node = node->NextSibling(); node; node = node->NextSibling())
        if (const tinyxml2::XMLElement* element = node->ToElement()) return element;
    return nullptr;
}

inline size_t childElementCount(const tinyxml2::XMLNode* parent) {
    size_t count = 0;
    for (const tinyxml2::XMLElement* e = firstChildElement(parent); e; e = nextSiblingElement(e)) ++count;
    return count;
}

// The same with a name: the first (next) child element called `name`.
inline const tinyxml2::XMLElement* firstChildElement(const tinyxml2::XMLNode* parent, std::string_view name) {
    for (const tinyxml2::XMLElement* e = firstChildElement(parent); e; e = nextSiblingElement(e))
        if (nameOf(e) == name) return e;
    return nullptr;
}

inline const tinyxml2::XMLElement* nextSiblingElement(const tinyxml2::XMLNode* node, std::string_view name) {
    for (const tinyxml2::XMLElement* e = nextSiblingElement(node); e; e = nextSiblingElement(e))
        if (nameOf(e) == name) return e;
    return nullptr;
}

// The child element of `parent` when it has exactly one, else null.
inline const tinyxml2::XMLElement* onlyChildElement(const tinyxml2::XMLNode* parent) {
    const tinyxml2::XMLElement* first = firstChildElement(parent);
    return first && !nextSiblingElement(first) ? first : nullptr;
}

// found[i] becomes the attribute named by the i-th literal, or null when `element` has none;
// one pass over the attributes, whatever their order, each name compared with the literals in
// turn. The first of two attributes with one name counts.
template <size_t... N>
void collectAttributes(const tinyxml2::XMLElement* element, const tinyxml2::XMLAttribute* (&found)[sizeof...(N)],
                       const char (&... names)[N]) {
    for (const tinyxml2::XMLAttribute*& a : found) a = nullptr;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        std::string_view name = nameOf(a);
        size_t i = 0;
        (void)((isText(name, names) ? (found[i] = found[i] ? found[i] : a, true) : (++i, false)) || ...);
    }
}

}  // namespace lorimo::tinyldom2::xml
