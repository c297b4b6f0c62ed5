#include "engine/image/TileGrid.h"

#include <algorithm>
#include <cmath>

namespace lorimo::image {
namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Index of the tile along one axis for a coordinate in pixels.
int32_t TileOf(float coordinate, int32_t border, int32_t step, int32_t count) {
    return Clamp(static_cast<int32_t>((coordinate - static_cast<float>(border)) / static_cast<float>(step)), 0,
                 count - 1);
}

}  // namespace

bool TileGrid::Init(int32_t width, int32_t height, int32_t size, int32_t tileBorder) {
    *this = TileGrid{};
    if (width < 0 || height < 0 || tileBorder < 0 || size - 2 * tileBorder < 1) return false;
    imageWidth = width;
    imageHeight = height;
    tileSize = size;
    border = tileBorder;
    const int32_t step = GetStep();
    tilesAcross = (width - 2 * border - 1) / step + 1;
    tilesDown = (height - 2 * border - 1) / step + 1;
    return true;
}

bool TileGrid::Init(int32_t width, int32_t height) { return Init(width, height, std::max(std::max(width, height), 1), 0); }

TileRect TileGrid::GetTileRect(int32_t index) const {
    if (tilesAcross <= 0) return {};
    const int32_t column = index % tilesAcross, row = index / tilesAcross;
    TileRect r;
    r.x = column * GetStep();
    r.y = row * GetStep();
    r.width = std::min(imageWidth, r.x + tileSize) - r.x;
    r.height = std::min(imageHeight, r.y + tileSize) - r.y;
    return r;
}

TileRect TileGrid::GetTileInnerRect(int32_t index) const {
    TileRect r = GetTileRect(index);
    if (tilesAcross <= 0) return r;
    const int32_t column = index % tilesAcross, row = index / tilesAcross;
    if (column > 0) r.x += border, r.width -= border;
    if (row > 0) r.y += border, r.height -= border;
    if (column < tilesAcross - 1) r.width -= border;
    if (row < tilesDown - 1) r.height -= border;
    return r;
}

int32_t TileGrid::GetTileIndexAt(int32_t x, int32_t y) const {
    if (tilesAcross <= 0) return 0;
    const int32_t step = GetStep();
    const int32_t column = x < imageWidth - border ? (x - (x < border ? 0 : border)) / step : tilesAcross - 1;
    const int32_t row = y < imageHeight - border ? (y - (y < border ? 0 : border)) / step : tilesDown - 1;
    return column + row * tilesAcross;
}

void TileGrid::GetTileIndexAt(float x, float y, int32_t& column, int32_t& row) const {
    column = TileOf(x, border, GetStep(), tilesAcross);
    row = TileOf(y, border, GetStep(), tilesDown);
}

void TileGrid::GetTileColumnRow(int32_t index, int32_t& column, int32_t& row) const {
    column = tilesAcross > 0 ? index % tilesAcross : 0;
    row = tilesAcross > 0 ? index / tilesAcross : 0;
}

TileRange TileGrid::GetVisibleTiles(float minX, float minY, float maxX, float maxY, bool repeat) const {
    const float boxWidth = maxX - minX, boxHeight = maxY - minY;
    if (boxWidth >= static_cast<float>(imageWidth) && boxHeight >= static_cast<float>(imageHeight))
        return {0, 0, tilesAcross, tilesDown};
    if (boxWidth < 0.0f || boxHeight < 0.0f || tilesAcross <= 0 || imageWidth <= 0 || imageHeight <= 0) return {};
    const int32_t step = GetStep();
    if (!repeat) {
        const int32_t c0 = TileOf(minX, border, step, tilesAcross), c1 = TileOf(maxX, border, step, tilesAcross);
        const int32_t r0 = TileOf(minY, border, step, tilesDown), r1 = TileOf(maxY, border, step, tilesDown);
        return {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
    }
    auto axis = [&](float lo, float hi, int32_t size, int32_t count, int32_t& first, int32_t& n) {
        const float s = static_cast<float>(size);
        const float wrapsLo = std::floor(lo / s), wrapsHi = std::floor(hi / s);
        first = TileOf(lo - s * wrapsLo, border, step, count);
        const int32_t last = TileOf(hi - s * wrapsHi, border, step, count) + count * static_cast<int32_t>(wrapsHi - wrapsLo);
        n = std::min(count, last - first + 1);
    };
    TileRange r;
    axis(minX, maxX, imageWidth, tilesAcross, r.column, r.columns);
    axis(minY, maxY, imageHeight, tilesDown, r.row, r.rows);
    return r;
}

TileRange TileGrid::GetVisibleTilesRepeated(float minX, float minY, float maxX, float maxY) const {
    if (minX > maxX || minY > maxY || tilesAcross <= 0 || imageWidth <= 0 || imageHeight <= 0) return {};
    const int32_t step = GetStep();
    auto global = [&](float v, int32_t size, int32_t count) {
        const float s = static_cast<float>(size);
        const float wraps = std::floor(v / s);
        return TileOf(v - s * wraps, border, step, count) + count * static_cast<int32_t>(wraps);
    };
    const int32_t c0 = global(minX, imageWidth, tilesAcross), c1 = global(maxX, imageWidth, tilesAcross);
    const int32_t r0 = global(minY, imageHeight, tilesDown), r1 = global(maxY, imageHeight, tilesDown);
    return {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
}

}  // namespace lorimo::image
