#include "engine/render/geometry/PathStroker.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/render/geometry/ShapeStyles.h"
#include "engine/render/geometry/ShapeTessellation.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

namespace cl = ClipperLib;

constexpr double kMaxScale = 1073741824.0;        // 2^30
constexpr double kMaxCoordinate = 4611686018427387904.0;  // 2^62
constexpr double kArcTolerance = 0.25;
constexpr double kPi = 3.14159265358979323846;
// Points a round join or cap may take for a whole turn. A fixed tolerance on the grid would make
// an arc's points grow with the square root of the width (millions for a width of 1e11).
constexpr double kMaxArcSteps = 256.0;
// A stroke cut into more dash pieces than this is drawn solid instead: the walk and the outline
// would otherwise grow without bound for patterns far finer than the path.
constexpr size_t kMaxDashPieces = size_t(1) << 20;

// The arc tolerance, in grid units, for an offset of delta: a quarter unit, or coarser where that
// would give an arc more than kMaxArcSteps points a turn.
double ArcToleranceFor(double delta) {
    return std::max(kArcTolerance, delta * (1.0 - std::cos(kPi / kMaxArcSteps)));
}

cl::JoinType JoinFor(int32_t join) {
    if (join == kJoinMiter) return cl::jtMiter;
    if (join == kJoinBevel) return cl::jtSquare;
    return cl::jtRound;
}

cl::EndType EndFor(int32_t cap) {
    if (cap == kCapButt) return cl::etOpenButt;
    if (cap == kCapSquare) return cl::etOpenSquare;
    return cl::etOpenRound;
}

// The cap beyond an open line's end point `end`, in the outward direction: a half disc (round) or a
// half square (square), as the offsetter would draw it. The butt-ended outline ends exactly on the
// diameter, so the union of both is the capped stroke.
cl::Path CapShape(const cl::IntPoint& end, const cl::IntPoint& previous, int32_t cap, double delta) {
    cl::Path shape;
    double dx = double(end.X) - double(previous.X), dy = double(end.Y) - double(previous.Y);
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return shape;
    dx /= len;
    dy /= len;
    const double nx = -dy, ny = dx;
    auto at = [&](double u, double v) {
        // u along the normal, v along the outward direction.
        return cl::IntPoint(cl::cInt(std::llround(double(end.X) + (u * nx + v * dx) * delta)),
                            cl::cInt(std::llround(double(end.Y) + (u * ny + v * dy) * delta)));
    };
    if (cap == kCapSquare) {
        shape = {at(1, 0), at(1, 1), at(-1, 1), at(-1, 0)};
    } else {
        const double y = std::min(ArcToleranceFor(delta), delta * 0.25);
        double steps = kPi / std::acos(1.0 - y / delta);
        steps = std::clamp(steps, 4.0, std::min(kMaxArcSteps, std::max(4.0, delta * kPi)));
        const int n = std::max(2, int(std::ceil(steps / 2)));
        for (int i = 0; i <= n; ++i) {
            const double a = kPi * double(i) / double(n);
            shape.push_back(at(std::cos(a), std::sin(a)));
        }
    }
    if (!cl::Orientation(shape)) cl::ReversePath(shape);
    return shape;
}

// The first point from the given end that differs from the end point, or the end point itself.
const cl::IntPoint& Neighbour(const cl::Path& path, bool atStart) {
    const size_t n = path.size();
    const cl::IntPoint& end = atStart ? path.front() : path.back();
    for (size_t k = 1; k < n; ++k) {
        const cl::IntPoint& p = atStart ? path[k] : path[n - 1 - k];
        if (p.X != end.X || p.Y != end.Y) return p;
    }
    return end;
}

}  // namespace

Contours PathStroker::GetStroke(const Contours& contours, const LineStyle& style, double precision) {
    Contours out;
    const double width = double(style.width);
    if (contours.empty() || !(width > 0)) return out;
    double scale = precision / width;
    if (!(scale >= 4.0)) scale = 4.0;
    if (scale > kMaxScale) scale = kMaxScale;
    const double delta = width * 0.5 * scale;
    const double miterLimit = std::isfinite(style.miterLimit) ? std::clamp(double(style.miterLimit), 0.0, 1000.0) : 3.0;
    // Room for the outline around every point: a point closer to the grid's edge than the stroke
    // reaches would overflow the offsetter's integers.
    const double reach = delta * std::max(2.0, miterLimit);
    const double limit = kMaxCoordinate - reach;
    const cl::JoinType join = JoinFor(style.join);

    cl::ClipperOffset offsetter(miterLimit, ArcToleranceFor(delta));
    cl::Paths caps;
    size_t omitted = 0;
    for (const Contour& contour : contours) {
        cl::Path path;
        path.reserve(contour.points.size());
        bool inRange = true;
        for (const glm::dvec2& p : contour.points) {
            const double x = p.x * scale, y = p.y * scale;
            if (!(std::fabs(x) <= limit && std::fabs(y) <= limit)) {
                inRange = false;
                break;
            }
            path.emplace_back(cl::cInt(x), cl::cInt(y));
        }
        if (!inRange) {
            ++omitted;
            continue;
        }
        if (path.empty()) continue;
        if (contour.closed) {
            offsetter.AddPath(path, join, cl::etClosedLine);
        } else if (style.startCap == style.endCap || EndFor(style.startCap) == EndFor(style.endCap) ||
                   path.size() == 1) {
            offsetter.AddPath(path, join, EndFor(style.startCap));
        } else {
            // The offsetter has one end type per line: offset with butt ends and add each cap.
            offsetter.AddPath(path, join, cl::etOpenButt);
            if (EndFor(style.startCap) != cl::etOpenButt) {
                cl::Path cap = CapShape(path.front(), Neighbour(path, true), style.startCap, delta);
                if (!cap.empty()) caps.push_back(std::move(cap));
            }
            if (EndFor(style.endCap) != cl::etOpenButt) {
                cl::Path cap = CapShape(path.back(), Neighbour(path, false), style.endCap, delta);
                if (!cap.empty()) caps.push_back(std::move(cap));
            }
        }
    }
    if (omitted > 0)
        LogFormat(LOG_ERROR,
                  "PathStroker::GetStroke: out-of-range vertices detected in path contours - omitted %s paths out of %s",
                  omitted, contours.size());

    cl::Paths solution;
    try {
        offsetter.Execute(solution, delta);
        if (!caps.empty()) {
            cl::Clipper clipper;
            clipper.AddPaths(solution, cl::ptSubject, true);
            clipper.AddPaths(caps, cl::ptClip, true);
            cl::Paths united;
            clipper.Execute(cl::ctUnion, united, cl::pftNonZero, cl::pftNonZero);
            solution = std::move(united);
        }
    } catch (const std::exception& e) {
        LogFormat(LOG_ERROR, "PathStroker::GetStroke: %s", e.what());
        return out;
    }
    const double inverse = 1.0 / scale;
    out.reserve(solution.size());
    for (const cl::Path& polygon : solution) {
        Contour c;
        c.closed = true;
        c.points.reserve(polygon.size());
        for (const cl::IntPoint& p : polygon) c.points.emplace_back(double(p.X) * inverse, double(p.Y) * inverse);
        out.push_back(std::move(c));
    }
    return out;
}

Contours CutDashes(const Contours& contours, const LineStyle& style) {
    Contours pieces;
    std::vector<double> pattern;
    pattern.reserve(style.dashes.size() * 2);
    // Negative and non-numeric lengths count as zero.
    for (float d : style.dashes) {
        const double v = double(d * style.scale);
        pattern.push_back(std::isfinite(v) && v > 0 ? v : 0.0);
    }
    if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    const size_t n = pattern.size();
    double period = 0;
    for (double v : pattern) period += v;
    if (n == 0 || !(period > 0) || !std::isfinite(period)) return pieces;

    double offset = double(style.dashOffset * style.scale);
    if (!std::isfinite(offset)) offset = 0;
    // Whole periods change nothing; dropping them keeps the start search short.
    if (offset >= period || offset <= -period) offset = std::fmod(offset, period);

    size_t startEntry = 0;
    double startRemaining = 0;
    if (offset >= 0) {
        double m = offset;
        while (pattern[startEntry] - m < 0) {
            m -= pattern[startEntry];
            startEntry = (startEntry + 1) % n;
        }
        startRemaining = pattern[startEntry] - m;
    } else {
        double m = offset;
        for (;;) {
            startEntry = startEntry == 0 ? n - 1 : startEntry - 1;
            if (pattern[startEntry] + m >= 0) {
                startRemaining = -m;
                break;
            }
            m = pattern[startEntry] + m;
        }
    }

    for (const Contour& contour : contours) {
        const std::vector<glm::dvec2>& pts = contour.points;
        if (pts.size() < 2) continue;
        size_t b = startEntry;
        double g = startRemaining;
        glm::dvec2 c = pts[0];
        size_t next = 1;
        bool current = false;
        for (;;) {
            while (g == 0) {
                if (b % 2 == 0) current = false;
                b = (b + 1) % n;
                g = pattern[b];
            }
            if (!current) {
                if (pieces.size() >= kMaxDashPieces) {
                    LogFormat(LOG_WARN, "PathStroker: dash pattern too fine for its path (over %s dashes); drawn solid",
                              kMaxDashPieces);
                    return contours;
                }
                pieces.push_back(Contour{{c}, false});
                current = true;
            }
            const glm::dvec2 v = pts[next] - c;
            const double s = std::sqrt(v.x * v.x + v.y * v.y);
            const glm::dvec2 u = s > 0 ? c + std::min(g, s) * v / s : c;
            std::vector<glm::dvec2>& piece = pieces.back().points;
            if (b % 2 == 1 || u == c)
                piece.back() = u;
            else
                piece.push_back(u);
            if (g <= s) {
                g = 0;
                c = u;
            } else {
                ++next;
                if (next == pts.size()) {
                    if (b % 2 == 1 || piece.size() == 1) pieces.pop_back();
                    break;
                }
                g -= s;
                c = u;
            }
        }
    }
    return pieces;
}

Mesh MakeStrokeVertexMesh(const Contour& contour) {
    // Clean: floats; a closed contour drops trailing points on top of its first; then points on top
    // of the previous kept one.
    std::vector<glm::vec2> raw;
    raw.reserve(contour.points.size());
    for (const glm::dvec2& p : contour.points) raw.emplace_back(float(p.x), float(p.y));
    auto near = [](const glm::vec2& a, const glm::vec2& b) {
        const glm::vec2 d = a - b;
        return d.x * d.x + d.y * d.y <= 1e-8f;
    };
    if (contour.closed)
        while (raw.size() > 1 && near(raw.back(), raw.front())) raw.pop_back();
    std::vector<glm::vec2> pts;
    pts.reserve(raw.size());
    for (const glm::vec2& p : raw)
        if (pts.empty() || !near(p, pts.back())) pts.push_back(p);
    const size_t count = pts.size();
    if (count < 2) return Mesh(kVertexStroke);

    const bool closed = contour.closed;
    auto unit = [](const glm::vec2& from, const glm::vec2& to) {
        glm::vec2 d = to - from;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        return len > 0 ? d / len : glm::vec2(0, 0);
    };
    const size_t segments = closed ? count : count - 1;
    const size_t vertexCount = 4 * (count + (closed ? 1 : 0));
    // Past 16-bit indices the mesh takes 32-bit ones, which the tessellation result cuts into chunks.
    const bool wide = vertexCount > 65535;
    Mesh mesh(kVertexStroke, 0, 0, wide);
    mesh.ReserveVertices(int32_t(vertexCount));
    mesh.ReserveIndices(int32_t(segments * 6));
    auto emit = [&](size_t i) {
        glm::vec2 in, out;
        if (closed) {
            in = unit(pts[(i + count - 1) % count], pts[i]);
            out = unit(pts[i], pts[(i + 1) % count]);
        } else if (i == 0) {
            in = out = unit(pts[0], pts[1]);
        } else if (i == count - 1) {
            in = out = unit(pts[count - 2], pts[count - 1]);
        } else {
            in = unit(pts[i - 1], pts[i]);
            out = unit(pts[i], pts[i + 1]);
        }
        const glm::vec2 t[4][2] = {{in, out}, {out, in}, {-out, -in}, {-in, -out}};
        for (const auto& pair : t) {
            const StrokeVertex v{pts[i].x, pts[i].y, {pair[0].x, pair[0].y}, {pair[1].x, pair[1].y}, 0.0f};
            mesh.AppendVertices(&v, 1);
        }
    };
    for (size_t i = 0; i < count; ++i) emit(i);
    if (closed) emit(0);
    for (size_t k = 0; k < segments; ++k) {
        const uint32_t base = uint32_t(4 * k);
        for (uint32_t offset : {1u, 4u, 3u, 4u, 6u, 3u}) mesh.AppendIndex(base + offset);
    }
    return mesh;
}

void MakeHairlineMesh(TessJobResult& result, const Contours& contours, int32_t style) {
    for (const Contour& contour : contours) {
        const size_t n = contour.points.size();
        if (n == 0) continue;
        const size_t lines = n + (contour.closed ? 1 : 0);
        if (lines >= 32768) {
            LogFormat(LOG_WARN, "Hairline stroke requires 32bit indices (%s lines). Ignoring.", lines);
            continue;
        }
        Mesh mesh(kVertexPosition2D, int32_t(n), 0, false);
        for (size_t i = 0; i < n; ++i) {
            float* v = mesh.VertexAt<float>(int32_t(i));
            v[0] = float(contour.points[i].x);
            v[1] = float(contour.points[i].y);
        }
        mesh.ReserveIndices(int32_t(2 * lines));
        for (size_t i = 0; i + 1 < n; ++i) {
            mesh.AppendIndex(uint32_t(i));
            mesh.AppendIndex(uint32_t(i + 1));
        }
        if (contour.closed) {
            mesh.AppendIndex(uint32_t(n - 1));
            mesh.AppendIndex(0);
        }
        AddMesh(result, std::move(mesh), PrimitiveType::Lines, style);
    }
}

}  // namespace lorimo::render
