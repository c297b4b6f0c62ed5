#pragma once
// Two whole presentations for benchmarks and the tests that check what they measure: a large
// synthetic document (thousands of canvas objects of every kind, kept unknown data included) and
// a realistic 40-slide presentation with typical text, images and shapes.

#include "engine/document/Model.h"

namespace lorimo::tinyldom2::testing {

// About 7 MB of XML: 5000 random canvas objects beside a filled root (seed 7).
Lorimo makeSyntheticDocument();
// 40 slides, each with a frame, a title, a bulleted body, a photo, two shapes and an arrow, and a
// path that flies to each frame and fades its body in; numbers as dragging and scaling leave them.
Lorimo makeRealisticDocument();

}  // namespace lorimo::tinyldom2::testing
