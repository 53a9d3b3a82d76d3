// The library's two tool sets, in snapping order.
#pragma once

#include <cstddef>

#include "ZemSnapMng/platform/object.h"

namespace zem {

// The twelve tools of the full set: point, vertex, midpoint, segment
// crossing, the tracking-line crossings (with segments, then with one
// another), perpendicular foot, then the two trace-following tools.
CRuntimeClass* const* FullSnapToolClasses(std::size_t* pCount);

// The simple set: point, then perpendicular foot.
CRuntimeClass* const* SimpleSnapToolClasses(std::size_t* pCount);

}  // namespace zem
