// Small helpers and measures shared by the two geometries' arithmetic (geometry.cpp,
// square_geometry.cpp).
#pragma once

#include "core/geometry/geometry_input.h"

#include <algorithm>
#include <climits>

namespace core::geometry_support {

// Length in view pixels of the crop's side at the smallest zoom.
inline constexpr double kSmallestCropInView = 30.0;
// Default frame centre coordinate in view pixels: the middle of the 300-pixel view.
inline constexpr int kDefaultCentre = 150;

inline int LastColumn(const GeometryInput& in) { return static_cast<int>(in.width) - 1; }
inline int LastRow(const GeometryInput& in) { return static_cast<int>(in.height) - 1; }
inline int AsInt(unsigned value) { return static_cast<int>(std::min<unsigned>(value, INT_MAX)); }

}  // namespace core::geometry_support
