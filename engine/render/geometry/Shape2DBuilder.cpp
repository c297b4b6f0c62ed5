#include "engine/render/geometry/Shape2DBuilder.h"

#include <utility>

namespace lorimo::render {

void Shape2DBuilder::AddPath(Path2D path, const FillStyle& fill, const LineStyle& line) {
    Shape2DPath entry;
    entry.path = std::move(path);
    entry.fillStyle = FindOrAddFillStyle(fill);
    entry.lineStyle = FindOrAddLineStyle(line);
    paths.push_back(std::move(entry));
}

int32_t Shape2DBuilder::FindOrAddFillStyle(const FillStyle& style) {
    for (size_t i = 0; i < fillStyles.size(); ++i)
        if (fillStyles[i] == style) return int32_t(i);
    fillStyles.push_back(style);
    return int32_t(fillStyles.size() - 1);
}

int32_t Shape2DBuilder::FindOrAddLineStyle(const LineStyle& style) {
    for (size_t i = 0; i < lineStyles.size(); ++i)
        if (lineStyles[i] == style) return int32_t(i);
    lineStyles.push_back(style);
    return int32_t(lineStyles.size() - 1);
}

void Shape2DBuilder::ComputeBounds() {
    bounds = Box2d();
    for (const Shape2DPath& entry : paths) {
        Box2d b = entry.path.bounds;
        if (entry.lineStyle >= 0 && size_t(entry.lineStyle) < lineStyles.size()) {
            const LineStyle& line = lineStyles[size_t(entry.lineStyle)];
            if (line.width != -1.0f && !line.nonScalingStroke) b = b.Inflate(double(line.width) * 0.5);
        }
        bounds.Extend(b);
    }
}

Shape2DBuilder Shape2DBuilder::Build() {
    ComputeBounds();
    return *this;
}

void Shape2DBuilder::Assign(Shape2DBuilder other) {
    paths = std::move(other.paths);
    fillStyles = std::move(other.fillStyles);
    lineStyles = std::move(other.lineStyles);
    bounds = other.bounds;
}

void Shape2DBuilder::Append(Shape2DBuilder other) {
    if (paths.empty()) {
        Assign(std::move(other));
        return;
    }
    std::vector<int32_t> fillMap, lineMap;
    fillMap.reserve(other.fillStyles.size());
    lineMap.reserve(other.lineStyles.size());
    for (const FillStyle& s : other.fillStyles) fillMap.push_back(FindOrAddFillStyle(s));
    for (const LineStyle& s : other.lineStyles) lineMap.push_back(FindOrAddLineStyle(s));
    auto remap = [](const std::vector<int32_t>& map, int32_t i) {
        return i >= 0 && size_t(i) < map.size() ? map[size_t(i)] : -1;
    };
    paths.reserve(paths.size() + other.paths.size());
    for (Shape2DPath& entry : other.paths) {
        entry.fillStyle = remap(fillMap, entry.fillStyle);
        entry.lineStyle = remap(lineMap, entry.lineStyle);
        paths.push_back(std::move(entry));
    }
}

Shape2DBuilder MakeSinglePathShape(Path2D path, const FillStyle& fill, const LineStyle& line) {
    Shape2DBuilder builder;
    builder.AddPath(std::move(path), fill, line);
    return builder.Build();
}

}  // namespace lorimo::render
