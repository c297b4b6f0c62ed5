#pragma once
// Walks over a parsed TinyXML2 tree for the reader, kept inline: children and siblings through
// the node links, names compared in place, and the attributes of an element collected in one
// pass in document order. TinyXML2 resolves a name or value (entities, line ends) on its first
// access through an out-of-line call; these helpers ask for each name once per walk and never
// for the value of an attribute that nobody reads.

#include <cstddef>

#include <tinyxml2.h>

namespace lorimo::tinyldom2::xml {

// strcmp(a, b) == 0 for the short names of the format, without a library call.
inline bool sameText(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// sameText(text, literal), unrolled for the literal's length. It stops at the first byte that
// differs, so it never reads past the end of `text`.
template <size_t N>
inline bool isText(const char* text, const char (&literal)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (text[i] != literal[i]) return false;
    return true;
}

// The value of `element`'s attribute `name` (a literal), or null.
template <size_t N>
inline const char* literalAttribute(const tinyxml2::XMLElement* element, const char (&name)[N]) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (isText(a->Name(), name)) return a->Value();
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
inline const tinyxml2::XMLElement* firstChildElement(const tinyxml2::XMLNode* parent, const char* name) {
    for (const tinyxml2::XMLElement* e = firstChildElement(parent); e; e = nextSiblingElement(e))
        if (sameText(e->Name(), name)) return e;
    return nullptr;
}

inline const tinyxml2::XMLElement* nextSiblingElement(const tinyxml2::XMLNode* node, const char* name) {
    for (const tinyxml2::XMLElement* e = nextSiblingElement(node); e; e = nextSiblingElement(e))
        if (sameText(e->Name(), name)) return e;
    return nullptr;
}

// The child element of `parent` when it has exactly one, else null.
inline const tinyxml2::XMLElement* onlyChildElement(const tinyxml2::XMLNode* parent) {
    const tinyxml2::XMLElement* first = firstChildElement(parent);
    return first && !nextSiblingElement(first) ? first : nullptr;
}

// values[i] becomes the value of the attribute named by the i-th literal, or null when `element`
// has none; one pass over the attributes, whatever their order, each name compared with the
// literals in turn.
template <size_t... N>
void collectAttributes(const tinyxml2::XMLElement* element, const char* (&values)[sizeof...(N)],
                       const char (&... names)[N]) {
    for (const char*& value : values) value = nullptr;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const char* name = a->Name();
        size_t i = 0;
        (void)((isText(name, names) ? (values[i] = values[i] ? values[i] : a->Value(), true) : (++i, false)) || ...);
    }
}

}  // namespace lorimo::tinyldom2::xml
