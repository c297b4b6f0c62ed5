#pragma once
// The calculated-styles document: for every styled object of a presentation, the value of each
// style property that the cascade gives it, with the id, element name and classes it was looked
// up by.

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/document/StyleIndex.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/XmlOut.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace lorimo::tinyldom2::xml {

// The style references of every styled object of the document, in the order the walk meets them
// (background, its layers, the z-objects of the frame and topic snippets, the overview, the
// root's z-objects), each resolved for all properties.
std::vector<StyleRef> collectStyles(const Lorimo& root, StyleIndex& index);

// "calculatedStyles" with one "calculatedStyle" per styled object, into `out` or into an empty
// document. A property whose value cannot be written is left out of its row with a warning.
WriteResult writeCalculatedStyles(const Lorimo& root, XmlOut& out);
WriteResult writeCalculatedStyles(const Lorimo& root, tinyxml2::XMLDocument& document);

// A "styleBlock" element holding each property from the block that supplies it, inside the
// current element of `out` or appended to `parent`.
WriteResult writeResolvedStyleBlock(const DeferredStyleBlock& resolved, XmlOut& out);
WriteResult writeResolvedStyleBlock(const DeferredStyleBlock& resolved, tinyxml2::XMLElement* parent);

WriteResult SerializeCalculatedStyles(const Lorimo& root, std::string& out);
WriteResult SerializeCalculatedStyles(const Lorimo& root, std::ostream& out);

}  // namespace lorimo::tinyldom2::xml
