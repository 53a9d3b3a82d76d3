// The tolerances a host meets through the library's interfaces, in drawing
// units (the angle step in degrees). Every other tolerance of the snapping
// geometry is internal; all are absolute, none is scaled by the size of the
// figures. "strict" means a value counts only when it is below the bound;
// "inclusive" means the bound itself counts.
#pragma once

namespace zem {

// An analysis line or segment record whose two points are closer than this
// has no direction: its builder fails and leaves the sine as it was, and
// segment records of such segments are dropped. Strict: a length of exactly
// 1e-8 is usable.
constexpr double kMinLineLength = 1e-8;

// A tracking point sits at a position when each coordinate differs by at most
// this. Inclusive.
constexpr double kTracePointTolerance = 1e-15;

// A positive polar step below this counts as this, bounding a tracking point
// to about 3,600 polar lines. Strict.
constexpr double kMinAngleStepDegrees = 0.1;

}  // namespace zem
