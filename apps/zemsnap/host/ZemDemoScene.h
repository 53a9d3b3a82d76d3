// The built-in demo: a small floor plan and a cursor path that shows every
// kind of snap the library has, with the set of all tools.
#pragma once

#include "host/ZemScene.h"

namespace zemsnap {

// The plan: outer walls (a closed polyline, 40 x 24), an L-shaped inner wall
// from the south wall, a wall crossing it, and three column centres. The path
// snaps to a column, a corner, a wall's midpoint, the crossing of two walls
// and a wall's perpendicular foot; rests a second on the inner wall's corner
// to acquire it as a tracking point; follows its extension and its polar
// (45 degree) lines, meets a wall with each, acquires the outer corner as a
// second tracking point, snaps to crossings of the two points' tracking lines
// and releases the first by resting on it again. Then the curves: a round
// column (a circle) and a door swing (a quarter arc): the column's center,
// rested on to acquire it, its quadrant point and the center's polar line;
// the swing's start, rested on, and the tangent there as its extension line;
// the swing's midpoint, the nearest point on it, and its end. Last, a base
// point (where a line command started): the column's two tangent points seen
// from it, the perpendiculars from it to the swing and to the north wall,
// and, once it is cleared, the nearest point on the column where a tangent
// point was.
Scene DemoScene();

}  // namespace zemsnap
