// Every tolerance and fixed constant of the snapping geometry, in one place.
// All are absolute, in drawing units (or squared units where stated); none is
// scaled by the size of the figures. "strict" means a value counts only when
// it is below the bound; "inclusive" means the bound itself counts.
//
// The three a host meets through the interfaces (kMinLineLength,
// kTracePointTolerance, kMinAngleStepDegrees) are defined in the public
// counterpart included here.
#pragma once

#include "ZemSnapMng/geometry/ZemTolerance.h"

namespace zem {

// |cross product| <= 1e-6 (squared drawing units) puts a point on a line.
// Inclusive.
constexpr double kSideTolerance = 1e-6;

// Squared segment lengths in IntersectLine, and the length and each unit
// direction component in CalcLineFoot, below this are degenerate. Strict.
constexpr double kDegenerateLength = 1.401298e-45;

// Coordinate and slope differences below this count as zero: the vertical and
// parallel tests of IntersectLine and the horizontal test of CalcLineFoot.
// It is 1e-8 held in single precision (slightly below 1e-8), read as a double.
// Strict.
constexpr double kAxisTolerance = static_cast<double>(1e-8f);

// Two directions whose normalised cross product is below this are parallel
// (IntersectAnalyzeLine's pre-test). Strict.
constexpr double kSineTolerance = 1e-8;

// A polyline vertex coincides with a point entity when each coordinate
// differs by less than this. Strict.
constexpr double kCoincideTolerance = 1e-15;

// The unit roundoff of double arithmetic: every correctly rounded operation
// is exact up to a relative error of at most this (results in the normal
// range). The rounding bounds of the
// tools' prefilters are stated in it.
constexpr double kUnitRoundoff = 0x1p-53;

// The best distance every nearest-candidate search starts from.
constexpr double kNoCandidateDistance = 1.79769313486232e307;

// Length in drawing units from a polar line's origin to its second point.
constexpr double kPolarLineLength = 1000.0;

// Length from an arc end to the second point of its tangent line, the arc's
// extension line: as far as a polar line's.
constexpr double kTangentLineLength = kPolarLineLength;

// Pi as the angle conversion of polar lines uses it (divide by 180 first,
// then multiply).
constexpr double kPi = 3.141592653589793;

// Polar lines are generated while the accumulated angle is below this.
constexpr double kFullTurnDegrees = 360.0;

// ---- Circles and arcs (ZemArcGeometry.h) ----------------------------------
// Absolute, in drawing units, like the rest. The arc functions widen each by
// their own stated rounding bound (kArcGapErrorUlps), so that exactly
// touching or concentric input is recognised at every scale.

// A line, a circle or a base point whose gap to a circle (distance from the
// center minus the radius, or the like for two circles) is at most this in
// magnitude touches it: one crossing point, or the base point on the circle.
// Inclusive.
constexpr double kArcTouchTolerance = 1e-8;

// Two circles whose centers are at most this far apart are concentric and
// have no crossing. Inclusive.
constexpr double kArcConcentricTolerance = 1e-8;

}  // namespace zem
