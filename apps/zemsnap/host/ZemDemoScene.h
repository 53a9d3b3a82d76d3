// The built-in demo: a small floor plan and a cursor path that shows every
// kind of snap the library has.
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
// and releases the first by resting on it again.
Scene DemoScene();

}  // namespace zemsnap
