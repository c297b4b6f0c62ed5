#pragma once
// Small SWF files that cost far more than their size to load unless the load is budgeted: many
// edges meeting at one vertex, sprites of empty placements, long style arrays, one large shape
// placed many times, and sprites nested so that every level doubles the placements of a stroked
// shape under a non-uniform scale. All have zlib bodies; the tests and benchmarks build them.

#include <cstdint>

#include "engine/vector/swf/testing/SWFWriter.h"

namespace lorimo::xvg::swf::testing {

// Shape 1, stroked and filled, drawn as out-and-back spokes from (0, 0) in eight directions, so
// that every one of its edges meets at the origin; placed once.
Bytes SpokesFile(int edges);
// The straight edges of SpokesFile's shape, for the contour builder directly (each as
// from x, from y, to x, to y in twips).
struct SpokeEdge {
    int32_t fromX, fromY, toX, toY;
};
SpokeEdge Spoke(int index);

// Shape 1, stroked and filled, drawn as out-and-back spokes from (0, 0) to edges / 2 distinct
// points (up to 160,000 edges): a vertex whose free edges lead to as many distinct neighbours,
// at every pass; placed once.
Bytes DistinctSpokesFile(int edges);

// Sprite 1 holding count empty PLACEOBJECT2 tags (three bytes each), placed once.
Bytes EmptyPlacementsFile(int count);

// Shape 1 whose records are count style records, each bringing a new fill style array of
// stylesEach one-byte fill styles; placed once.
Bytes StyleArraysFile(int count, int stylesEach);

// Shape 1, a filled zigzag of edges straight edges, placed count times at consecutive depths.
Bytes RepeatedPlacementsFile(int edges, int count);

// Text 1 of count records, each of 255 glyph entries that take no bits at all.
Bytes EmptyGlyphEntriesFile(int count);

// Font 1 (DEFINEFONT3) of count empty glyphs.
Bytes EmptyFontGlyphsFile(int count);

// A stroked shape (a square, or a zigzag of edges straight edges when edges is more than 4);
// sprite 2 places it twice, and each sprite up to levels + 1 places the one below it twice, every
// placement scaled by 2 across and 1 down: 2^levels stroked copies under a non-uniform scale
// once the top sprite is placed.
Bytes NestedSpritesFile(int levels, int edges = 4);

}  // namespace lorimo::xvg::swf::testing
