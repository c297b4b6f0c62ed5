#pragma once
// Cursor-based reader of SVG attribute value strings. The cursor points into a NUL-terminated text
// that the caller owns; every operation starts at the cursor and, on success, leaves it right
// behind what it consumed. Values come back through out-parameters, written only on success
// unless a method says otherwise. Numbers are read in the C locale whatever the process locale.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SvgValues.h"

namespace lorimo {

class VectorPath;

class SvgAttributeParser {
public:
    explicit SvgAttributeParser(const char* text) : cursor_(text) {}

    const char* GetCursor() const { return cursor_; }
    void SetCursor(const char* cursor) { cursor_ = cursor; }

    // ---- lexical ----
    // Tab, line feed, carriage return and space; nothing else.
    static bool IsWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    static bool IsSeparator(char c) { return IsWhitespace(c) || c == ',' || c == ';'; }
    bool SkipWhitespace();     // always true
    bool TrySkipWhitespace();  // whether anything was skipped
    bool SkipSeparators();     // whether anything was skipped
    bool SkipOptionalSeparators();  // always true
    // Whitespace, at most one comma, whitespace; whether anything was skipped.
    bool SkipCommaWhitespace();
    bool AtEnd() const { return *cursor_ == '\0'; }
    bool ExpectString(const char* literal);
    // Leaves the cursor alone; reports where the literal ends.
    bool PeekString(const char* literal, const char** after) const;
    bool SkipHexDigits();

    // ---- values ----
    bool ParseNumber(float& out);
    bool ParseNumberAttribute(float& out);
    bool ParseLengthUnit(SvgLengthUnit& out);
    bool ParseLength(SvgLength& out);
    bool ParseLengthAttribute(SvgLength& out);
    // Writes the numbers as they are read, also when a later one fails.
    bool ParseNumbers(float* out, size_t count);
    bool ParseViewBox(std::optional<SvgRect>& out);
    bool ParseTransformList(SvgMatrix& out);
    bool ParsePreserveAspectRatio(SvgPreserveAspectRatio& out);

    // Keyword values: the longest matching keyword is written even when text follows it, but only
    // a keyword that ends the text succeeds.
    bool ParseUnits(SvgUnits& out);
    bool ParseSpreadMethod(SvgSpreadMethod& out);
    bool ParseLineCap(SvgLineCap& out);
    bool ParseLineJoin(SvgLineJoin& out);
    bool ParseFillRule(SvgFillRule& out);
    bool ParseDisplay(SvgDisplay& out);
    bool ParseVisibility(SvgVisibility& out);
    bool ParseOverflow(SvgOverflow& out);

    bool ParseString(std::string& out);
    bool ParseIri(std::string& out);
    bool ParseIriAttribute(std::string& out);
    bool ParseFuncIri(std::string& out);
    bool ParseReference(std::optional<std::string>& out);
    bool ParseLengthList(std::vector<SvgLength>& out);
    bool ParsePoints(std::vector<SvgPoint>& out);
    bool ParseFlag(bool& out);

    bool ParseHexColor(SvgRgb& out);
    bool ParseNamedColor(SvgRgb& out);
    bool ParseColor(SvgRgb& out);
    bool ParseColorValue(SvgColorValue& out);
    bool ParseColorAttribute(SvgRgb& out);
    bool ParseStopColor(SvgStopColor& out);
    // Assigns the id even when only the fallback fails.
    bool ParseFuncIriWithFallback(SvgIriWithFallback& out);
    bool ParsePaint(SvgPaint& out);

    // Appends the drawing commands; on failure what was appended before the error stays.
    bool ParsePathData(VectorPath& path);

private:
    bool AtEndAfterWhitespace();
    bool ParseTransformFunction(SvgMatrix& t);
    template <class E, size_t N>
    bool ParseKeyword(const char* const (&keywords)[N], E& out);

    const char* cursor_;
};

}  // namespace lorimo
