#pragma once
// Helpers of the writer tests: an output in the compact form, one level deep as if inside a
// holder element, with a writer state on it, and the text of what was written.

#include <string>

#include "engine/document/writer/ValueWriters.h"

namespace lorimo::tinyldom2::xml::testing {

class WriteFixture {
public:
    WriteFixture() : out(text, true, 1) { serializer.out = &out; }

    // The compact text of everything written.
    const std::string& written() const { return text; }

    std::string text;
    XmlOut out;
    Serializer serializer;
};

}  // namespace lorimo::tinyldom2::xml::testing
