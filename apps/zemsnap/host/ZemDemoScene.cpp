#include "host/ZemDemoScene.h"

#include <optional>

namespace zemsnap {

namespace {

Event Move(double x, double y) {
    Event e;
    e.kind = EventKind::Move;
    e.position = D_DOT{x, y};
    return e;
}

// A move with an aperture of its own, narrower than the scene's so that the
// crossing nearest the cursor is the only one inside it.
Event ApertureMove(double x, double y, double aperture) {
    Event e = Move(x, y);
    e.aperture = aperture;
    return e;
}

Event Wait(long long ms) {
    Event e;
    e.kind = EventKind::Wait;
    e.count = ms;
    return e;
}

// The base point set at a position, or cleared.
Event Base(std::optional<D_DOT> base) {
    Event e;
    e.kind = EventKind::Base;
    e.base = base;
    return e;
}

}  // namespace

Scene DemoScene() {
    Scene scene;
    scene.aperture = 1.0;
    scene.angleStep = 45.0;
    scene.maxTrace = 7;
    scene.tools.kind = ToolChoice::Kind::All;
    scene.geometry.points = {{8.0, 8.0}, {32.0, 8.0}, {8.0, 20.0}};
    scene.geometry.polylines = {
        {{0.0, 0.0}, {40.0, 0.0}, {40.0, 24.0}, {0.0, 24.0}, {0.0, 0.0}},  // outer walls, closed
        {{16.0, 0.0}, {16.0, 14.0}, {28.0, 14.0}},                         // inner wall, corner at (16, 14)
        {{24.0, 4.0}, {24.0, 20.0}},                                       // crosses the inner wall at (24, 14)
        {{26.0, 2.0}, {30.0, 4.0}},                                        // two slanted walls whose extensions
        {{38.0, 2.0}, {34.0, 4.0}},                                        // cross at (32, 5)
    };
    scene.geometry.arcs = {
        Arc{{8.0, 14.0}, 1.0, true, 0.0, 0.0},   // a round column
        Arc{{2.0, 0.0}, 4.0, false, 0.0, 90.0},  // the swing of a door in the south wall, hinged at (2, 0)
    };
    scene.events = {
        Move(8.3, 8.2),                  // column centre (8, 8)
        Move(39.7, 0.4),                 // outer corner (40, 0)
        Move(20.3, 23.7),                // midpoint (20, 24) of the north wall
        Move(24.4, 14.3),                // walls crossing at (24, 14)
        Move(10.0, 0.4),                 // foot (10, 0) on the south wall
        Move(16.3, 14.2),                // inner corner (16, 14) ...
        Wait(1000),                      // ... rested on for a second: a tracking point
        Move(16.4, 20.0),                // its extension upwards: (16, 20)
        Move(21.3, 18.9),                // its 45 degree polar line
        Move(39.6, 14.3),                // its extension meets the east wall at (40, 14)
        Move(6.3, 23.6),                 // its 135 degree polar line meets the north wall at (6, 24)
        Move(39.7, 23.7),                // outer corner (40, 24) ...
        Wait(1000),                      // ... a second tracking point
        Move(30.3, 14.3),                // first point's extension meets the second's polar line at (30, 14)
        Move(22.8, 7.2),                 // the two points' polar lines cross at (23, 7)
        Move(30.2, 4.1),                 // end (30, 4) of a slanted wall ...
        Wait(1000),                      // ... a third tracking point
        Move(33.8, 4.1),                 // end (34, 4) of the other ...
        Wait(1000),                      // ... a fourth
        ApertureMove(32.05, 5.03, 0.3),  // their extension lines cross at (32, 5)
        Move(16.3, 14.2),                // back on the first tracking point ...
        Wait(1000),                      // ... resting releases it
        Move(8.2, 13.8),                 // the round column's center (8, 14) ...
        Wait(1000),                      // ... rested on: a tracking point at the center
        Move(8.1, 15.2),                 // the column's quadrant point (8, 15), on top
        Move(8.2, 11.0),                 // the center's polar line to the south
        Move(6.2, 0.3),                  // the door swing's start (6, 0) ...
        Wait(1000),                      // ... a tracking point at the arc's end
        Move(6.1, -3.0),                 // the tangent there, the end's extension line
        Move(4.9, 3.0),                  // the swing's midpoint, at 45 degrees
        Move(5.95, 1.45),                // the nearest point of the swing to the cursor
        Move(2.2, 4.1),                  // the swing's end (2, 4)
        Move(45.0, 31.0),                // outside: nothing to snap to
        // A line command starts at (4, 14): from there, the round column's
        // tangent points, and the perpendiculars to the door swing and the
        // north wall. Narrow apertures keep the column's quadrant points out.
        Base(D_DOT{4.0, 14.0}), ApertureMove(7.78, 13.05, 0.1),  // tangent (7.75, 13.03), below the column's center
        ApertureMove(7.77, 14.99, 0.1),                          // the other tangent (7.75, 14.97), above it
        ApertureMove(2.6, 4.0, 0.2),                             // perpendicular to the door swing (2.57, 3.96)
        Move(4.1, 23.8),                                         // perpendicular to the north wall (4, 24)
        Base(std::nullopt),                                      // the command ends ...
        ApertureMove(7.78, 13.05, 0.1),  // ... and the tangent is gone: the nearest point on the column
    };
    return scene;
}

}  // namespace zemsnap
