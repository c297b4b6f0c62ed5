#pragma once
// A width and a height of one numeric type.

namespace lorimo {

template <class T>
struct TSize {
    T width{};
    T height{};

    constexpr TSize() = default;
    constexpr TSize(T w, T h) : width(w), height(h) {}
    constexpr bool operator==(const TSize&) const = default;
};

using SizeI = TSize<int>;
using SizeF = TSize<float>;

}  // namespace lorimo
