// The library's table of tools and its two tool sets, in snapping order, as
// the table's positions give them (tools/ZemToolTable.h).
#pragma once

#include <cstddef>

#include "ZemSnapMng/platform/object.h"

namespace zem {

// The full set: point, vertex, midpoint, segment crossing, the
// tracking-line crossings (with segments, then with one another),
// perpendicular foot, then the two trace-following tools.
CRuntimeClass* const* FullSnapToolClasses(std::size_t* pCount);

// The simple set: point, then perpendicular foot.
CRuntimeClass* const* SimpleSnapToolClasses(std::size_t* pCount);

}  // namespace zem
