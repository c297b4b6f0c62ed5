#pragma once
// A vector path of a shape: the foundation's path (commands, double points, tight bounds) with the
// fill rule its fill is tessellated by.

#include <cstdint>
#include <utility>

#include "foundation/VectorPath.h"

namespace lorimo::render {

// Fill rule values: 1 non-zero, 2 positive, 3 negative, any other value even-odd.
enum : uint8_t { kFillRuleEvenOdd = 0, kFillRuleNonZero = 1, kFillRulePositive = 2, kFillRuleNegative = 3 };

class Path2D : public VectorPath {
public:
    uint8_t fillRule = kFillRuleEvenOdd;

    Path2D() = default;
    Path2D(VectorPathData data, uint8_t rule) : VectorPath(VectorPath::FromData(std::move(data))), fillRule(rule) {}
};

}  // namespace lorimo::render
