#pragma once
// The value of a 2D vector shape and its builder: paths, each with one fill style and one line
// style; each distinct style stored once and referred to by index (the n-th distinct style added
// keeps index n); and the bounds of the whole shape, which include scaling strokes.

#include <cstdint>
#include <vector>

#include "engine/render/geometry/Path2D.h"
#include "engine/render/geometry/ShapeStyles.h"
#include "foundation/Bounds.h"

namespace lorimo::render {

struct Shape2DPath {
    Path2D path;
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
};

class Shape2DBuilder {
public:
    std::vector<Shape2DPath> paths;
    std::vector<FillStyle> fillStyles;
    std::vector<LineStyle> lineStyles;
    Box2d bounds;

    // Moves the path's commands and points in; the styles are found or added.
    void AddPath(Path2D path, const FillStyle& fill, const LineStyle& line);
    // Index of the first equal style, else of the appended copy.
    int32_t FindOrAddFillStyle(const FillStyle& style);
    int32_t FindOrAddLineStyle(const LineStyle& style);

    // Recomputes the bounds and returns a copy.
    Shape2DBuilder Build();
    // Appends another built shape, mapping its style indices into this one's style lists.
    void Append(Shape2DBuilder other);
    void AppendCopy(const Shape2DBuilder& other) { Append(other); }
    void Assign(Shape2DBuilder other);

    template <class F>
    void ForEachPath(F&& f) {
        for (Shape2DPath& p : paths) f(p);
    }
    template <class F>
    void ForEachFillStyle(F&& f) {
        for (FillStyle& s : fillStyles) f(s);
    }
    template <class F>
    void ForEachLineStyle(F&& f) {
        for (LineStyle& s : lineStyles) f(s);
    }

    // The style a draw range's style index names: fill styles first, then line styles.
    int32_t GetStyleCount() const { return int32_t(fillStyles.size() + lineStyles.size()); }

private:
    void ComputeBounds();
};

Shape2DBuilder MakeSinglePathShape(Path2D path, const FillStyle& fill, const LineStyle& line);

}  // namespace lorimo::render
