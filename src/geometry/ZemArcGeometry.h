// Circles and arcs: validation, coverage, the characteristic points, the
// nearest point to a cursor, crossings with lines, segments and other arcs,
// and the tangent and perpendicular points seen from a base point.
//
// Rules shared by every function here:
// - Angles are in degrees, counterclockwise from +x (y up). Any finite angle
//   is accepted; it is reduced modulo 360 exactly (fmod), so 725 and 5 name
//   the same direction to the last bit.
// - An arc that IsValidArc refuses gives nothing: false or 0 points.
// - Output points are written only when reported; an array output receives
//   its points packed from index 0, in the order the function states.
// - Nothing is reported that is not finite: when an intermediate overflows
//   (squares of magnitudes above about 1e150) the function reports nothing.
// - Error bounds are named constants beside their functions, counted in
//   units of kArcErrorUnit * M, where M is the largest absolute value among
//   the coordinates and radii the function reads (the arc's center and
//   radius, and the other points or arcs it is given). A bound is per
//   coordinate unless it says otherwise; "exact" means the correctly rounded
//   value of the stated formula.
// - Nothing here measures a distance to the cursor: the tools compare
//   candidates with CalcDotDistance (ZemGeometry.h), the library's one
//   distance, so that every tool ranks points alike.
// - Results are deterministic: fixed evaluation order, no fused
//   multiply-add (the build disables contraction), the same bits everywhere
//   the C library's sin, cos, atan2 and sqrt agree.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "geometry/ZemTolerance.h"

namespace zem {

// A circular arc. It starts at startAngle and runs through sweepAngle:
// counterclockwise for a positive sweep, clockwise for a negative one, so a
// mirrored copy of an arc is the same arc with its sweep negated and its
// start mirrored. A negative sweep covers the same points as the
// counterclockwise arc from startAngle + sweepAngle to startAngle, but its
// ends keep their roles: end 0 at startAngle, end 1 at startAngle +
// sweepAngle. |sweepAngle| >= 360 is a full circle, which has no ends and no
// midpoint.
struct ZemArc {
    D_DOT center;
    double radius;
    double startAngle;  // degrees
    double sweepAngle;  // degrees, signed
};

// The unit of every error bound below, multiplied by M: the unit roundoff of
// double, 2^-53.
constexpr double kArcErrorUnit = 0x1p-53;

// True when the center, the radius and both angles are finite, the radius is
// > 0 and the sweep is not 0 (either sign). Nothing else is checked: a huge
// angle, a huge or a tiny positive radius are valid.
bool IsValidArc(const ZemArc& arc);

// A valid arc with |sweepAngle| >= 360.
bool IsFullCircle(const ZemArc& arc);

// Whether the closed arc covers the direction at dAngle degrees. Decided
// exactly on the given doubles (no rounding anywhere): both ends are
// covered, so an angle equal to startAngle, or to startAngle + sweepAngle as
// a real number, modulo 360, is covered, and the slightest step beyond
// either end is not. A full circle covers every angle. False for an invalid
// arc or a non-finite angle.
bool ArcCoversAngle(const ZemArc& arc, double dAngle);

// Whether the closed arc covers the direction (dx, dy) seen from its center.
// The direction's angle is atan2(dy, dx) in degrees, exact for the four axis
// directions and otherwise within kDirectionAngleError degrees of the true
// angle; it is then judged by ArcCoversAngle, so a direction that close to
// an end may fall either way. The zero direction is covered only by a full
// circle. False for an invalid arc or a non-finite direction.
bool ArcCoversDirection(const ZemArc& arc, double dx, double dy);
constexpr double kDirectionAngleError = 2e-13;

// The point of the arc's circle at dAngle degrees, whether or not the arc
// covers it: center + radius * (cos, sin). True unless the arc is invalid or
// the angle not finite. The four axis angles (multiples of 90, modulo 360)
// give exactly the points of CalcArcQuadrant, bit for bit.
bool CalcArcPoint(const ZemArc& arc, double dAngle, D_DOT* pOut);
constexpr double kArcPointErrorUlps = 8.0;

// End 0 (at startAngle) or end 1 (at startAngle + sweepAngle, the sum taken
// exactly), computed as CalcArcPoint is. False for a full circle, an invalid
// arc or another end number. Error: kArcPointErrorUlps.
bool CalcArcEnd(const ZemArc& arc, int nEnd, D_DOT* pOut);

// The unit direction in which the arc leaves itself at an end: at end 1 the
// direction of travel (counterclockwise for a positive sweep), at end 0 the
// opposite, so a ray from an end along it continues the arc's tangent
// outward. False as for CalcArcEnd. Error per component, absolute:
// kArcDirectionErrorUlps * kArcErrorUnit.
bool CalcArcEndDirection(const ZemArc& arc, int nEnd, D_DOT* pDirection);
constexpr double kArcDirectionErrorUlps = 4.0;

// The point halfway along the arc, at startAngle + sweepAngle / 2 (the sum
// taken exactly). False for a full circle or an invalid arc. Error:
// kArcPointErrorUlps.
bool CalcArcMidpoint(const ZemArc& arc, D_DOT* pOut);

// Quadrant point nQuadrant (0, 1, 2, 3 at 0, 90, 180, 270 degrees): (cx + r,
// cy), (cx, cy + r), (cx - r, cy), (cx, cy - r), exact (one rounding of the
// sum, no trigonometry). Written only when the arc covers that angle
// (ArcCoversAngle, so an arc ending exactly at 90 has quadrant 1). False
// for an uncovered quadrant, another index or an invalid arc.
bool CalcArcQuadrant(const ZemArc& arc, int nQuadrant, D_DOT* pOut);

// The two halves of CalcArcQuadrant, for a caller that measures the point
// before it asks about coverage: whether the arc covers quadrant
// nQuadrant's angle, and the point of its circle there whatever the arc
// covers (false for another index, an invalid arc or a point not finite).
// CalcArcQuadrant is the one and then the other, so the points agree bit
// for bit.
bool ArcCoversQuadrant(const ZemArc& arc, int nQuadrant);
bool CalcCircleQuadrant(const ZemArc& arc, int nQuadrant, D_DOT* pOut);

// The foot of the cursor on the arc's circle: center + radius * (cursor -
// center) / |cursor - center|, reported only where the arc covers that
// direction (ArcCoversDirection). A cursor exactly at the center has no foot
// (every point of the circle is equally near): false. Along an axis through
// the center the foot is exactly the quadrant point. Error:
// kArcNearestErrorUlps.
bool CalcArcNearest(const ZemArc& arc, const D_DOT& cursor, D_DOT* pOut);
constexpr double kArcNearestErrorUlps = 8.0;

// Where the carrier of pLine (two points, read as the unbounded line through
// them) crosses the arc. Let d be the distance from the center to the line,
// gap = d - radius, and A = kArcTouchTolerance + kArcGapErrorUlps *
// kArcErrorUnit * M the touching allowance (the tolerance widened by the
// gap's own rounding bound, so that a line exactly tangent is touching at
// every scale). Computed gap > A: a miss (0). |gap| <= A: touching, one
// point, the foot of the center on the line. gap < -A: two points, first the
// one nearer pLine[0] along pLine[0] -> pLine[1]. Each point is kept only
// where the arc covers its direction from the center (a touching point at
// the center itself only for a full circle), so a count of 0 or 1 also
// comes from coverage. Line points closer than kMinLineLength, or not
// finite, give 0. pLineParam, when not null, receives each reported point's
// parameter t along the line (pLine[0] + t * (pLine[1] - pLine[0])). pOut
// holds room for 2 points.
// Bounds: every reported point lies within kArcCrossingResidualUlps of the
// line and of the circle (a touching point within A more of the circle); a
// point of two differs from the exact crossing by at most
// kArcCrossingErrorUlps / sin(alpha), alpha the angle at which the line
// crosses the circle (Euclidean distance, not per coordinate); a touching
// point from the exact foot by kArcCrossingErrorUlps.
int IntersectArcLine(const ZemArc& arc, const D_DOT* pLine, D_DOT* pOut, double* pLineParam = nullptr);
constexpr double kArcGapErrorUlps = 64.0;
constexpr double kArcCrossingResidualUlps = 32.0;
constexpr double kArcCrossingErrorUlps = 64.0;

// IntersectArcLine limited to the segment pSeg (two points): a point is kept
// only when its parameter t lies in [0, 1] (end points included).
int IntersectArcSegment(const ZemArc& arc, const D_DOT* pSeg, D_DOT* pOut, double* pSegParam = nullptr);

// Where two arcs cross. With D the distance of the centers: D <= C
// (C = kArcConcentricTolerance + kArcGapErrorUlps * kArcErrorUnit * M):
// concentric, identical circles included, 0. Otherwise, with A the touching
// allowance of IntersectArcLine: D - (r1 + r2) > A (apart) or |r1 - r2| - D
// > A (one inside the other), 0. Within A of either: touching, one point on
// the line of the centers midway between the two circles (between the
// points where they face each other outside when D - (r1 + r2) is within
// A, inside otherwise). Otherwise two points, first the one left of the
// direction from the first center to the second. Each point is kept only
// where both arcs cover its direction from their centers. pOut holds room
// for 2 points.
// Bounds: every reported point lies within kArcCrossingResidualUlps of both
// circles (a touching point within A more); a point of two differs from
// the exact crossing by at most kArcCrossingErrorUlps / sin(alpha), alpha
// the angle between the circles there; a touching point from its exact
// position by kArcCrossingErrorUlps.
int IntersectArcArc(const ZemArc& first, const ZemArc& second, D_DOT* pOut);

// The points where a line from the base point touches the arc's circle.
// With d the distance from the center to the base point and A the touching
// allowance of IntersectArcLine: d < radius - A (inside), 0; |d - radius| <=
// A (on the circle), one point, the base point itself, bit for bit;
// otherwise two points, first the one counterclockwise of the direction from
// the center to the base point. Each is kept only where the arc covers its
// direction. pOut holds room for 2 points.
// Bound: a point of two differs from the exact tangent point by at most
// kArcTangentErrorUlps * (1 + radius / t), t the tangent length
// sqrt(d^2 - radius^2) (Euclidean distance).
int CalcArcTangents(const ZemArc& arc, const D_DOT& base, D_DOT* pOut);
constexpr double kArcTangentErrorUlps = 16.0;

// The points where the line from the base point through the center meets
// the arc's circle, that is, the feet of the base point on the circle: first
// the near one, center + radius * (base - center) / |base - center|, then the
// far one, center - radius * (same). Each is kept only where the arc covers
// its direction. A base point exactly at the center gives 0 (every radius
// is perpendicular there). pOut holds room for 2 points. The near point is
// CalcArcNearest's foot, bit for bit. Error: kArcNearestErrorUlps.
int CalcArcPerpendiculars(const ZemArc& arc, const D_DOT& base, D_DOT* pOut);

}  // namespace zem
