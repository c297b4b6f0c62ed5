#pragma once
// Test helpers: triangles of a tessellation result counted over a grid of sample points by
// scanlines, against the winding number of the source contours at the same samples.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/geometry/ShapeTessellation.h"

namespace lorimo::render::test {

struct SampleGrid {
    double x0 = 0, y0 = 0, step = 1;
    int nx = 0, ny = 0;
    // Odd fractions keep samples off the integer and half-integer lines that shapes use.
    double X(int i) const { return x0 + (i + 0.4142135) * step; }
    double Y(int j) const { return y0 + (j + 0.3183099) * step; }
};

struct Triangle {
    glm::dvec2 p[3];
};

// Every triangle of the triangle-list ranges of the result (optionally only of one style).
inline std::vector<Triangle> ResultTriangles(const TessJobResult& result, int style = -1) {
    std::vector<Triangle> out;
    for (const MeshBatch& batch : result.batches) {
        if (batch.mesh.GetVertexType() != kVertexPosition2D && batch.mesh.GetVertexType() != kVertexStroke) continue;
        for (const DrawRange& r : batch.ranges) {
            if (r.kind != uint8_t(PrimitiveType::Triangles) || (style >= 0 && r.style != style)) continue;
            for (int k = 0; k + 2 < r.indexCount; k += 3) {
                Triangle t;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t index = batch.mesh.IndexAt(r.indexStart + k + c) + uint32_t(r.vertexStart);
                    const float* v = batch.mesh.VertexAt<float>(int32_t(index));
                    t.p[c] = glm::dvec2(v[0], v[1]);
                }
                out.push_back(t);
            }
        }
    }
    return out;
}

// How many triangles cover each sample (row-major). A sample on a shared edge counts once: edges are
// cut with their end points in a fixed order, and spans are half-open.
inline std::vector<int> CoverageCounts(const std::vector<Triangle>& triangles, const SampleGrid& g) {
    std::vector<int> counts(size_t(g.nx) * size_t(g.ny), 0);
    for (const Triangle& t : triangles) {
        const double ymin = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
        const double ymax = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
        int j0 = std::max(0, int(std::floor((ymin - g.y0) / g.step - 0.3183099)) - 1);
        int j1 = std::min(g.ny - 1, int(std::ceil((ymax - g.y0) / g.step)) + 1);
        for (int j = j0; j <= j1; ++j) {
            const double y = g.Y(j);
            double xs[3];
            int n = 0;
            for (int e = 0; e < 3; ++e) {
                glm::dvec2 a = t.p[e], b = t.p[(e + 1) % 3];
                if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
                if (!(y >= a.y && y < b.y)) continue;
                xs[n++] = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            }
            if (n < 2) continue;
            const double xa = std::min(xs[0], xs[1]), xb = std::max(xs[0], xs[1]);
            const int i0 = std::max(0, int(std::ceil((xa - g.x0) / g.step - 0.4142135)) - 1);
            const int i1 = std::min(g.nx - 1, int(std::floor((xb - g.x0) / g.step)) + 1);
            for (int i = i0; i <= i1; ++i) {
                const double x = g.X(i);
                if (x >= xa && x < xb) ++counts[size_t(j) * size_t(g.nx) + size_t(i)];
            }
        }
    }
    return counts;
}

struct WindingSample {
    int winding = 0;
    bool nearEdge = false;
};

// Winding numbers of closed contours at every sample, marking samples within `tolerance` of an edge
// (measured across the edge) as uncertain.
inline std::vector<WindingSample> Windings(const std::vector<std::vector<glm::dvec2>>& contours, const SampleGrid& g,
                                           double tolerance) {
    std::vector<WindingSample> out(size_t(g.nx) * size_t(g.ny));
    struct Crossing {
        double x;
        int dir;
        double slack;
    };
    std::vector<Crossing> row;
    for (int j = 0; j < g.ny; ++j) {
        const double y = g.Y(j);
        row.clear();
        for (const auto& c : contours) {
            for (size_t k = 0; k < c.size(); ++k) {
                const glm::dvec2 a = c[k], b = c[(k + 1) % c.size()];
                const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                if (y >= lo && y < hi) {
                    const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                    row.push_back({x, b.y > a.y ? 1 : -1, tolerance * len / std::fabs(b.y - a.y)});
                } else if (len > 0 && std::min(std::fabs(y - lo), std::fabs(y - hi)) < tolerance) {
                    // A near-horizontal edge or an end point just above or below the row.
                    const double xl = std::min(a.x, b.x) - tolerance, xh = std::max(a.x, b.x) + tolerance;
                    row.push_back({(xl + xh) / 2, 0, (xh - xl) / 2});
                }
            }
        }
        std::sort(row.begin(), row.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        for (int i = 0; i < g.nx; ++i) {
            const double x = g.X(i);
            WindingSample& s = out[size_t(j) * size_t(g.nx) + size_t(i)];
            for (const Crossing& c : row) {
                if (std::fabs(x - c.x) <= c.slack) s.nearEdge = true;
                if (c.x > x) s.winding += c.dir;
            }
        }
    }
    return out;
}

inline double SignedArea(const std::vector<std::vector<glm::dvec2>>& contours) {
    double area = 0;
    for (const auto& c : contours)
        for (size_t k = 0; k < c.size(); ++k) {
            const glm::dvec2 a = c[k], b = c[(k + 1) % c.size()];
            area += a.x * b.y - b.x * a.y;
        }
    return area / 2;
}

}  // namespace lorimo::render::test
