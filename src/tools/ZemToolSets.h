// The library's table of tools and its three tool sets, in snapping order, as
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

// The set of all tools: the full set's order, with the arc end tool after the
// vertex tool, the arc midpoint, center and quadrant tools after the midpoint
// tool, the curve crossing tool in the segment crossing tool's place, the
// tracking-line crossings with arcs after their twins with segments, the
// tangent and perpendicular tools before the perpendicular foot tool, and the
// nearest-on-curve tool after it.
CRuntimeClass* const* AllSnapToolClasses(std::size_t* pCount);

}  // namespace zem
