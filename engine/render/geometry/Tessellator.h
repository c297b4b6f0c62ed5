#pragma once
// A polygon tessellator over double coordinates: contours go in, and one step turns them either
// into the boundary contours of the filled region or into triangles, by a winding rule. Each
// instance is used by one thread at a time; instances do not share state.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace lorimo::render {

enum class TessWindingRule : int32_t { Odd = 0, NonZero = 1, Positive = 2, Negative = 3 };
enum class TessElementType : int32_t { Polygons = 0, BoundaryContours = 2 };

// The winding rule of a path fill rule: 1 non-zero, 2 positive, 3 negative, any other value odd.
TessWindingRule WindingRuleFromFillRule(uint8_t fillRule);

class Tessellator {
public:
    Tessellator();
    ~Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    // False when the underlying tessellator could not be created.
    bool IsValid() const;

    // Queues a contour for the next step (closed implicitly).
    void AddContour(const glm::dvec2* points, size_t count);
    void AddContour(const std::vector<glm::dvec2>& points) { AddContour(points.data(), points.size()); }

    // Runs one step over the queued contours and forgets them. Polygons gives triangles (three
    // vertex indices per element); BoundaryContours gives (first vertex, vertex count) per element
    // over consecutive vertices. On failure logs "Tessellator: tessellation failure" once per process,
    // makes a fresh tessellator and returns false with no output.
    bool Tessellate(TessWindingRule rule, TessElementType type);

    const std::vector<glm::dvec2>& GetVertices() const { return vertices_; }
    int32_t GetVertexCount() const { return int32_t(vertices_.size()); }
    const std::vector<uint32_t>& GetElements() const { return elements_; }
    int32_t GetElementCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<glm::dvec2> vertices_;
    std::vector<uint32_t> elements_;
    TessElementType lastType_ = TessElementType::Polygons;
};

}  // namespace lorimo::render
