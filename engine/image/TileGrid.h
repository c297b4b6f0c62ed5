#pragma once
// A large image cut into square tiles laid at a step of tile size − 2 × border, so that
// neighbouring tiles overlap by 2 × border pixels; the last tile of a row or column is cut at the
// image edge.

#include <cstdint>

#include "foundation/Bounds.h"

namespace lorimo::image {

struct TileRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TileRect&) const = default;
};

// First column, first row, column count, row count.
struct TileRange {
    int32_t column = 0;
    int32_t row = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    bool operator==(const TileRange&) const = default;
};

struct TileGrid {
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t tileSize = 0;
    int32_t border = 0;
    int32_t tilesAcross = 0;
    int32_t tilesDown = 0;

    // False, leaving a grid without tiles, when the sizes are negative or the border leaves no
    // step between tiles.
    bool Init(int32_t width, int32_t height, int32_t tileSize, int32_t border);
    // One tile covering the whole image.
    bool Init(int32_t width, int32_t height);

    int32_t GetStep() const { return tileSize - 2 * border; }
    int32_t GetTileCount() const { return tilesAcross * tilesDown; }
    bool IsTiled() const { return GetTileCount() > 1; }
    TileRect GetTileRect(int32_t index) const;
    TileRect GetTileInnerRect(int32_t index) const;
    int32_t GetTileIndexAt(int32_t x, int32_t y) const;
    void GetTileIndexAt(float x, float y, int32_t& column, int32_t& row) const;
    void GetTileColumnRow(int32_t index, int32_t& column, int32_t& row) const;
    // Boxes in image pixels (min x, min y, max x, max y).
    TileRange GetVisibleTiles(float minX, float minY, float maxX, float maxY, bool repeat) const;
    TileRange GetVisibleTilesRepeated(float minX, float minY, float maxX, float maxY) const;
    TileRange GetVisibleTiles(const Box2f& box, bool repeat) const {
        return GetVisibleTiles(box.minX, box.minY, box.maxX, box.maxY, repeat);
    }
    TileRange GetVisibleTilesRepeated(const Box2f& box) const {
        return GetVisibleTilesRepeated(box.minX, box.minY, box.maxX, box.maxY);
    }
};

}  // namespace lorimo::image
