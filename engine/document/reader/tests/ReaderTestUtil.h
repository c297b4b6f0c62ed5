#pragma once
// Small helpers for building presentation XML snippets in the reader's tests.

#include <string>

#include "engine/document/Model.h"
#include "engine/document/reader/Deserialize.h"

namespace lorimo::tinyldom2::xml::test {

// A root element around `body`.
inline std::string doc(const std::string& body) {
    return "<lorimo>" + body + "</lorimo>";
}

// A field element around one value element.
inline std::string field(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// One <xField> around a generic value.
inline std::string xField(const std::string& name, const std::string& value) {
    return "<xField name=\"" + name + "\">" + value + "</xField>";
}

// An <xFields> block around the given <xField> elements.
inline std::string xFields(const std::string& fields) {
    return "<xFields>" + fields + "</xFields>";
}

inline ReadResult read(const std::string& text, Lorimo& root) {
    return Deserialize(text, root);
}

inline ReadResult read(const std::string& text) {
    Lorimo root;
    return Deserialize(text, root);
}

}  // namespace lorimo::tinyldom2::xml::test
