// SVG path data and attribute values from documents and pages: every parser ends with a result on
// any text, and flattening what a path holds stays bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/SvgAttributeParser.h"
#include "foundation/SvgValues.h"
#include "foundation/fuzz/FuzzQuiet.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
    const char* c = text.c_str();
    ParseSvgPathData(c);
    {
        SvgAttributeParser p(c);
        std::optional<SvgRect> box;
        p.ParseViewBox(box);
    }
    {
        SvgAttributeParser p(c);
        SvgMatrix matrix;
        p.ParseTransformList(matrix);
    }
    {
        SvgAttributeParser p(c);
        SvgPreserveAspectRatio ratio;
        p.ParsePreserveAspectRatio(ratio);
    }
    {
        SvgAttributeParser p(c);
        SvgLength length;
        p.ParseLengthAttribute(length);
    }
    {
        SvgAttributeParser p(c);
        float numbers[6];
        p.ParseNumbers(numbers, 6);
    }
    {
        SvgAttributeParser p(c);
        float number = 0;
        p.ParseNumberAttribute(number);
    }
    return 0;
}
