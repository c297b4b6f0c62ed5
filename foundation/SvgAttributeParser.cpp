#include "foundation/SvgAttributeParser.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>

namespace lorimo {

namespace {

locale_t CLocale() {
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) {
    if (IsDigit(c)) return c - 48;
    if (c >= 'A' && c <= 'F') return c - 55;
    return c - 87;
}

constexpr float kDegToRadF = 0.017453292f;

// M · T: T is applied to a point first.
SvgMatrix Multiply(const SvgMatrix& m, const SvgMatrix& t) {
    return SvgMatrix{m.a * t.a + m.c * t.b, m.b * t.a + m.d * t.b, m.a * t.c + m.c * t.d,
                     m.b * t.c + m.d * t.d, m.a * t.e + m.c * t.f + m.e, m.b * t.e + m.d * t.f + m.f};
}

const char* const kAlignKeywords[] = {"xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
                                      "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax", "none"};

}  // namespace

// ---- lexical ----

bool SvgAttributeParser::SkipWhitespace() {
    while (IsWhitespace(*cursor_)) ++cursor_;
    return true;
}

bool SvgAttributeParser::TrySkipWhitespace() {
    const char* start = cursor_;
    SkipWhitespace();
    return cursor_ != start;
}

bool SvgAttributeParser::SkipSeparators() {
    const char* start = cursor_;
    while (IsSeparator(*cursor_)) ++cursor_;
    return cursor_ != start;
}

bool SvgAttributeParser::SkipOptionalSeparators() {
    SkipSeparators();
    return true;
}

bool SvgAttributeParser::SkipCommaWhitespace() {
    const char* start = cursor_;
    SkipWhitespace();
    if (*cursor_ == ',') ++cursor_;
    SkipWhitespace();
    return cursor_ != start;
}

bool SvgAttributeParser::ExpectString(const char* literal) {
    const char* after = nullptr;
    if (!PeekString(literal, &after)) return false;
    cursor_ = after;
    return true;
}

bool SvgAttributeParser::PeekString(const char* literal, const char** after) const {
    const size_t n = std::strlen(literal);
    if (std::strncmp(cursor_, literal, n) != 0) return false;
    if (after) *after = cursor_ + n;
    return true;
}

bool SvgAttributeParser::SkipHexDigits() {
    const char* start = cursor_;
    while (IsHexDigit(*cursor_)) ++cursor_;
    return cursor_ != start;
}

bool SvgAttributeParser::AtEndAfterWhitespace() {
    SkipWhitespace();
    return AtEnd();
}

// ---- numbers and lengths ----

bool SvgAttributeParser::ParseNumber(float& out) {
    SkipWhitespace();
    // A number starts with a digit, a sign or a point. The C library would also skip other
    // whitespace and read "inf"/"nan", none of which is a number here.
    const char c = *cursor_;
    if (!IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    char* end = nullptr;
    const float v = strtof_l(cursor_, &end, CLocale());
    if (end == cursor_ || !std::isfinite(v)) return false;
    cursor_ = end;
    out = v;
    return true;
}

bool SvgAttributeParser::ParseNumberAttribute(float& out) {
    float v;
    if (!ParseNumber(v) || !AtEndAfterWhitespace()) return false;
    out = v;
    return true;
}

bool SvgAttributeParser::ParseLengthUnit(SvgLengthUnit& out) {
    static const struct {
        const char* suffix;
        SvgLengthUnit unit;
    } kUnits[] = {{"%", SvgLengthUnit::Percent}, {"in", SvgLengthUnit::In}, {"cm", SvgLengthUnit::Cm},
                  {"mm", SvgLengthUnit::Mm},     {"pt", SvgLengthUnit::Pt}, {"pc", SvgLengthUnit::Pc},
                  {"px", SvgLengthUnit::Px}};
    for (const auto& u : kUnits) {
        if (ExpectString(u.suffix)) {
            out = u.unit;
            return true;
        }
    }
    return false;
}

bool SvgAttributeParser::ParseLength(SvgLength& out) {
    const char* start = cursor_;
    float v;
    if (!ParseNumber(v)) {
        cursor_ = start;
        return false;
    }
    SvgLengthUnit unit = SvgLengthUnit::Number;
    ParseLengthUnit(unit);
    out = SvgLength{v, unit};
    return true;
}

bool SvgAttributeParser::ParseLengthAttribute(SvgLength& out) {
    SvgLength v;
    if (!ParseLength(v) || !AtEndAfterWhitespace()) return false;
    out = v;
    return true;
}

bool SvgAttributeParser::ParseNumbers(float* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) SkipSeparators();
        if (!ParseNumber(out[i])) return false;
    }
    return true;
}

bool SvgAttributeParser::ParseViewBox(std::optional<SvgRect>& out) {
    SkipWhitespace();
    if (ExpectString("none")) {
        if (AtEndAfterWhitespace()) {
            out.reset();
            return true;
        }
    }
    float v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !SkipSeparators()) return false;
        if (!ParseNumber(v[i])) return false;
    }
    if (!AtEndAfterWhitespace()) return false;
    out = SvgRect{v[0], v[1], v[2], v[3]};
    return true;
}

// ---- transforms ----

bool SvgAttributeParser::ParseTransformFunction(SvgMatrix& t) {
    const char* start = cursor_;
    auto fail = [&] {
        cursor_ = start;
        return false;
    };
    SkipWhitespace();
    enum { Matrix, Translate, Scale, Rotate, SkewX, SkewY } kind;
    if (ExpectString("matrix"))
        kind = Matrix;
    else if (ExpectString("translate"))
        kind = Translate;
    else if (ExpectString("scale"))
        kind = Scale;
    else if (ExpectString("rotate"))
        kind = Rotate;
    else if (ExpectString("skewX"))
        kind = SkewX;
    else if (ExpectString("skewY"))
        kind = SkewY;
    else
        return fail();
    SkipWhitespace();
    if (!ExpectString("(")) return fail();

    // An optional argument: a separator run and a number. A run without a number keeps the default
    // (the closing parenthesis must still follow).
    auto optional = [&](float& value) {
        if (!SkipSeparators()) return false;
        const char* afterRun = cursor_;
        if (ParseNumber(value)) return true;
        cursor_ = afterRun;
        return false;
    };

    t = SvgMatrix{};
    float first;
    if (!ParseNumber(first)) return fail();
    switch (kind) {
        case Matrix: {
            float v[6];
            v[0] = first;
            for (int i = 1; i < 6; ++i) {
                if (!SkipSeparators() || !ParseNumber(v[i])) return fail();
            }
            t = SvgMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
            break;
        }
        case Translate: {
            float ty = 0.0f;
            optional(ty);
            t.e = first;
            t.f = ty;
            break;
        }
        case Scale: {
            float sy = first;
            optional(sy);
            t.a = first;
            t.d = sy;
            break;
        }
        case Rotate: {
            float cx = 0.0f, cy = 0.0f;
            if (optional(cx)) {
                // A centre needs both coordinates.
                if (!SkipSeparators() || !ParseNumber(cy)) return fail();
            }
            const float phi = first * kDegToRadF;
            const double c = std::cos(static_cast<double>(phi)), s = std::sin(static_cast<double>(phi));
            t = SvgMatrix{static_cast<float>(c),
                          static_cast<float>(s),
                          static_cast<float>(-s),
                          static_cast<float>(c),
                          static_cast<float>(cx - c * cx + s * cy),
                          static_cast<float>(cy - s * cx - c * cy)};
            break;
        }
        case SkewX: t.c = std::tan(first * kDegToRadF); break;
        case SkewY: t.b = std::tan(first * kDegToRadF); break;
    }
    SkipWhitespace();
    if (!ExpectString(")")) return fail();
    return true;
}

bool SvgAttributeParser::ParseTransformList(SvgMatrix& out) {
    SkipWhitespace();
    if (AtEnd()) {
        out = SvgMatrix{};
        return true;
    }
    if (ExpectString("none")) {
        if (AtEndAfterWhitespace()) {
            out = SvgMatrix{};
            return true;
        }
    }
    SvgMatrix m;
    int parsed = 0;
    for (;;) {
        SvgMatrix t;
        if (!ParseTransformFunction(t)) break;
        m = Multiply(m, t);
        ++parsed;
        SkipCommaWhitespace();
    }
    if (parsed == 0 || !AtEndAfterWhitespace()) return false;
    out = m;
    return true;
}

bool SvgAttributeParser::ParsePreserveAspectRatio(SvgPreserveAspectRatio& out) {
    SvgPreserveAspectRatio v;
    if (ExpectString("defer")) v.defer = 1;
    SkipWhitespace();
    SvgAlign align;
    const char* start = cursor_;
    ParseKeyword(kAlignKeywords, align);
    if (cursor_ == start) return false;  // no keyword
    v.align = align;
    SkipWhitespace();
    if (ExpectString("slice"))
        v.slice = 1;
    else
        ExpectString("meet");
    if (!AtEndAfterWhitespace()) return false;
    out = v;
    return true;
}

// ---- keywords ----

template <class E, size_t N>
bool SvgAttributeParser::ParseKeyword(const char* const (&keywords)[N], E& out) {
    size_t best = N, bestLength = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t n = std::strlen(keywords[i]);
        if (n > bestLength && std::strncmp(cursor_, keywords[i], n) == 0) {
            best = i;
            bestLength = n;
        }
    }
    if (best == N) return false;
    out = static_cast<E>(best);
    cursor_ += bestLength;
    return AtEnd();
}

bool SvgAttributeParser::ParseUnits(SvgUnits& out) {
    static const char* const k[] = {"userSpaceOnUse", "objectBoundingBox"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseSpreadMethod(SvgSpreadMethod& out) {
    static const char* const k[] = {"pad", "reflect", "repeat"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseLineCap(SvgLineCap& out) {
    static const char* const k[] = {"butt", "round", "square"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseLineJoin(SvgLineJoin& out) {
    static const char* const k[] = {"miter", "round", "bevel"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseFillRule(SvgFillRule& out) {
    static const char* const k[] = {"nonzero", "evenodd"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseVisibility(SvgVisibility& out) {
    static const char* const k[] = {"visible", "hidden", "collapse"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseOverflow(SvgOverflow& out) {
    static const char* const k[] = {"hidden", "scroll", "visible", "auto"};
    return ParseKeyword(k, out);
}
bool SvgAttributeParser::ParseDisplay(SvgDisplay& out) {
    static const char* const k[] = {"none",
                                    "inline",
                                    "block",
                                    "list-item",
                                    "run-in",
                                    "compact",
                                    "marker",
                                    "table",
                                    "inline-table",
                                    "table-row-group",
                                    "table-header-group",
                                    "table-footer-group",
                                    "table-row",
                                    "table-column-group",
                                    "table-column",
                                    "table-cell",
                                    "table-caption"};
    return ParseKeyword(k, out);
}

// ---- strings and references ----

bool SvgAttributeParser::ParseString(std::string& out) {
    out.assign(cursor_);
    return true;
}

bool SvgAttributeParser::ParseIri(std::string& out) {
    SkipWhitespace();
    if (!ExpectString("#")) return false;
    const char* start = cursor_;
    while (*cursor_ != '\0' && *cursor_ != ')' && !IsWhitespace(*cursor_)) ++cursor_;
    out.assign(start, cursor_);
    return true;
}

bool SvgAttributeParser::ParseIriAttribute(std::string& out) {
    std::string id;
    if (!ParseIri(id) || !AtEndAfterWhitespace()) return false;
    out = std::move(id);
    return true;
}

bool SvgAttributeParser::ParseFuncIri(std::string& out) {
    const char* start = cursor_;
    std::string id;
    SkipWhitespace();
    bool ok = ExpectString("url");
    ok = ok && SkipWhitespace() && ExpectString("(") && ParseIri(id);
    ok = ok && SkipWhitespace() && ExpectString(")");
    if (!ok) {
        cursor_ = start;
        return false;
    }
    out = std::move(id);
    return true;
}

bool SvgAttributeParser::ParseReference(std::optional<std::string>& out) {
    SkipWhitespace();
    if (ExpectString("none")) {
        if (!AtEndAfterWhitespace()) return false;
        out.reset();
        return true;
    }
    std::string id;
    if (!ParseFuncIri(id) || !AtEndAfterWhitespace()) return false;
    out = std::move(id);
    return true;
}

// ---- lists ----

bool SvgAttributeParser::ParseLengthList(std::vector<SvgLength>& out) {
    if (std::strcmp(cursor_, "none") == 0) {
        cursor_ += 4;
        out.clear();
        return true;
    }
    std::vector<SvgLength> list;
    for (;;) {
        SkipWhitespace();
        if (AtEnd()) break;
        const char* elementStart = cursor_;
        if (!list.empty()) SkipSeparators();
        SkipWhitespace();
        float v;
        if (!ParseNumber(v)) {
            cursor_ = elementStart;
            return false;
        }
        SvgLengthUnit unit = SvgLengthUnit::Number;
        ParseLengthUnit(unit);
        list.push_back(SvgLength{v, unit});
    }
    out = std::move(list);
    return true;
}

bool SvgAttributeParser::ParsePoints(std::vector<SvgPoint>& out) {
    std::vector<SvgPoint> points;
    SkipWhitespace();
    for (;;) {
        const char* pairStart = cursor_;
        if (!points.empty() && !SkipCommaWhitespace()) break;
        SvgPoint p;
        SkipWhitespace();
        if (!ParseNumber(p.x)) {
            cursor_ = pairStart;
            break;
        }
        // x and y are divided by whitespace or a comma, or the sign of y.
        if (!SkipCommaWhitespace() && *cursor_ != '-') {
            cursor_ = pairStart;
            break;
        }
        SkipWhitespace();
        if (!ParseNumber(p.y)) {
            cursor_ = pairStart;
            break;
        }
        points.push_back(p);
    }
    if (!AtEndAfterWhitespace()) return false;
    out = std::move(points);
    return true;
}

bool SvgAttributeParser::ParseFlag(bool& out) {
    if (*cursor_ != '0' && *cursor_ != '1') return false;
    out = *cursor_ == '1';
    ++cursor_;
    return true;
}

// ---- colours and paints ----

bool SvgAttributeParser::ParseHexColor(SvgRgb& out) {
    const char* start = cursor_;
    if (!ExpectString("#")) return false;
    const char* digits = cursor_;
    SkipHexDigits();
    const size_t n = static_cast<size_t>(cursor_ - digits);
    if (n == 6) {
        out = SvgRgb{static_cast<uint8_t>(HexValue(digits[0]) * 16 + HexValue(digits[1])),
                     static_cast<uint8_t>(HexValue(digits[2]) * 16 + HexValue(digits[3])),
                     static_cast<uint8_t>(HexValue(digits[4]) * 16 + HexValue(digits[5]))};
        return true;
    }
    if (n == 3) {
        out = SvgRgb{static_cast<uint8_t>(HexValue(digits[0]) * 17), static_cast<uint8_t>(HexValue(digits[1]) * 17),
                     static_cast<uint8_t>(HexValue(digits[2]) * 17)};
        return true;
    }
    cursor_ = start;
    return false;
}

bool SvgAttributeParser::ParseNamedColor(SvgRgb& out) {
    const char* end = cursor_;
    while (IsLetter(*end)) ++end;
    if (!FindSvgNamedColor(cursor_, static_cast<size_t>(end - cursor_), out)) return false;
    cursor_ = end;
    return true;
}

bool SvgAttributeParser::ParseColor(SvgRgb& out) {
    SkipWhitespace();
    return ParseHexColor(out) || ParseNamedColor(out);
}

bool SvgAttributeParser::ParseColorValue(SvgColorValue& out) {
    SkipWhitespace();
    if (ExpectString("none")) {
        out = SvgNone{};
        return true;
    }
    if (ExpectString("currentColor")) {
        out = SvgCurrentColor{};
        return true;
    }
    SvgRgb rgb;
    if (!ParseColor(rgb)) return false;
    out = rgb;
    return true;
}

bool SvgAttributeParser::ParseColorAttribute(SvgRgb& out) {
    SvgRgb rgb;
    if (!ParseColor(rgb) || !AtEndAfterWhitespace()) return false;
    out = rgb;
    return true;
}

bool SvgAttributeParser::ParseStopColor(SvgStopColor& out) {
    SkipWhitespace();
    SvgStopColor v;
    if (ExpectString("currentColor")) {
        v = SvgCurrentColor{};
    } else {
        SvgRgb rgb;
        if (!ParseColor(rgb)) return false;
        v = rgb;
    }
    if (!AtEndAfterWhitespace()) return false;
    out = v;
    return true;
}

bool SvgAttributeParser::ParseFuncIriWithFallback(SvgIriWithFallback& out) {
    std::string id;
    if (!ParseFuncIri(id)) return false;
    out.id = id;
    SkipWhitespace();
    SvgColorValue fallback = SvgNone{};
    if (!AtEnd() && !ParseColorValue(fallback)) return false;
    if (!AtEndAfterWhitespace()) return false;
    out.fallback = fallback;
    return true;
}

bool SvgAttributeParser::ParsePaint(SvgPaint& out) {
    SkipWhitespace();
    SvgPaint v;
    SvgRgb rgb;
    if (ExpectString("none")) {
        v = SvgNone{};
    } else if (ExpectString("currentColor")) {
        v = SvgCurrentColor{};
    } else if (ParseColor(rgb)) {
        v = rgb;
    } else {
        SvgIriWithFallback iri;
        if (!ParseFuncIri(iri.id)) return false;
        SkipWhitespace();
        if (!AtEnd() && !ParseColorValue(iri.fallback)) return false;
        v = std::move(iri);
    }
    if (!AtEndAfterWhitespace()) return false;
    out = std::move(v);
    return true;
}

}  // namespace lorimo
