#pragma once
// The text of an element of the storage's small XML answers, read with TinyXML2.

#include <optional>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace lorimo::exporting {

// The element's own text nodes joined in order (character data included, comments and child
// elements skipped), untrimmed; nothing when it has none.
std::optional<std::string> OwnText(const tinyxml2::XMLElement& element);
// Every text node inside the element, at any depth, joined in document order; nothing when none.
std::optional<std::string> TextContent(const tinyxml2::XMLElement& element);

}  // namespace lorimo::exporting
