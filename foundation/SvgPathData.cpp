// SVG path data ("d" attribute syntax) read into a VectorPath.

#include <utility>

#include <glm/vec2.hpp>

#include "foundation/SvgAttributeParser.h"
#include "foundation/VectorPath.h"

namespace lorimo {

namespace {

bool IsCommandLetter(char upper) {
    switch (upper) {
        case 'M': case 'L': case 'H': case 'V': case 'C': case 'S': case 'Q': case 'T': case 'A': case 'Z':
            return true;
        default:
            return false;
    }
}

glm::dvec2 ToDouble(const glm::vec2& p) { return glm::dvec2(p.x, p.y); }

}  // namespace

bool SvgAttributeParser::ParsePathData(VectorPath& path) {
    if (AtEnd()) return true;

    // Coordinates are floats; they reach the path as doubles.
    glm::vec2 current(0.0f), subpathStart(0.0f), lastControl(0.0f);
    char command = 0;       // letter in force, upper case
    char lastSegment = 0;   // letter of the previous segment (M counts as L)
    bool relative = false;

    auto readNumbers = [&](float* out, int count) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) SkipSeparators();
            if (!ParseNumber(out[i])) return false;
        }
        return true;
    };
    auto readPoint = [&](glm::vec2& p, const glm::vec2& origin) {
        float v[2];
        if (!readNumbers(v, 2)) return false;
        p = glm::vec2(v[0], v[1]);
        if (relative) p += origin;
        return true;
    };

    for (;;) {
        SkipWhitespace();
        if (AtEnd()) return true;
        const char ch = *GetCursor();
        if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.') {
            // Another set of numbers repeats the previous command.
            if (command == 0 || command == 'Z') return false;
        } else if (ch == ',' || ch == ';') {
            SkipSeparators();
            if (command == 0) return false;
        } else {
            const bool lower = ch >= 'a' && ch <= 'z';
            const char upper = lower ? static_cast<char>(ch - 'a' + 'A') : ch;
            if (!IsCommandLetter(upper)) return false;
            if (command == 0 && upper != 'M') return false;
            command = upper;
            relative = lower;
            SetCursor(GetCursor() + 1);
            SkipSeparators();
        }

        const glm::vec2 origin = current;
        switch (command) {
            case 'M': {
                glm::vec2 p;
                if (!readPoint(p, origin)) return false;
                path.MoveTo(ToDouble(p));
                current = subpathStart = p;
                command = 'L';  // further pairs draw lines
                lastSegment = 'L';
                continue;
            }
            case 'L': {
                glm::vec2 p;
                if (!readPoint(p, origin)) return false;
                path.LineTo(ToDouble(p));
                current = p;
                break;
            }
            case 'H': {
                float x;
                if (!ParseNumber(x)) return false;
                if (relative) x += origin.x;
                path.LineTo(glm::dvec2(x, current.y));
                current.x = x;
                break;
            }
            case 'V': {
                float y;
                if (!ParseNumber(y)) return false;
                if (relative) y += origin.y;
                path.LineTo(glm::dvec2(current.x, y));
                current.y = y;
                break;
            }
            case 'C': {
                glm::vec2 c1, c2, p;
                if (!readPoint(c1, origin)) return false;
                SkipSeparators();
                if (!readPoint(c2, origin)) return false;
                SkipSeparators();
                if (!readPoint(p, origin)) return false;
                path.CubicTo(ToDouble(c1), ToDouble(c2), ToDouble(p));
                lastControl = c2;
                current = p;
                break;
            }
            case 'S': {
                glm::vec2 c2, p;
                if (!readPoint(c2, origin)) return false;
                SkipSeparators();
                if (!readPoint(p, origin)) return false;
                const glm::vec2 c1 =
                    (lastSegment == 'C' || lastSegment == 'S') ? 2.0f * current - lastControl : current;
                path.CubicTo(ToDouble(c1), ToDouble(c2), ToDouble(p));
                lastControl = c2;
                current = p;
                break;
            }
            case 'Q': {
                glm::vec2 c, p;
                if (!readPoint(c, origin)) return false;
                SkipSeparators();
                if (!readPoint(p, origin)) return false;
                path.QuadTo(ToDouble(c), ToDouble(p));
                lastControl = c;
                current = p;
                break;
            }
            case 'T': {
                glm::vec2 p;
                if (!readPoint(p, origin)) return false;
                const glm::vec2 c =
                    (lastSegment == 'Q' || lastSegment == 'T') ? 2.0f * current - lastControl : current;
                path.QuadTo(ToDouble(c), ToDouble(p));
                lastControl = c;
                current = p;
                break;
            }
            case 'A': {
                float v[3];
                bool largeArc = false, sweep = false;
                glm::vec2 p;
                // The flags are single characters and need nothing between them or before x.
                if (!readNumbers(v, 3)) return false;
                SkipSeparators();
                if (!ParseFlag(largeArc)) return false;
                SkipSeparators();
                if (!ParseFlag(sweep)) return false;
                SkipSeparators();
                if (!readPoint(p, origin)) return false;
                path.SvgArcTo(glm::dvec2(v[0], v[1]), largeArc, sweep, ToDouble(p), v[2]);
                current = p;
                break;
            }
            case 'Z':
                path.Close();
                current = subpathStart;
                break;
            default:
                return false;
        }
        lastSegment = command;
    }
}

std::optional<VectorPathData> ParseSvgPathData(const char* text) {
    if (text == nullptr) return std::nullopt;
    VectorPath path;
    SvgAttributeParser parser(text);
    if (!parser.ParsePathData(path)) return std::nullopt;
    return std::optional<VectorPathData>(std::move(static_cast<VectorPathData&>(path)));
}

}  // namespace lorimo
