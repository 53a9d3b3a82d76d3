// Plain records and values that cross the boundary between host and library.
#pragma once

// A point in drawing units. A polyline's vertices are a contiguous array of
// D_DOT; a segment is a pointer to two consecutive D_DOTs.
struct D_DOT {
    double x;
    double y;
};

// An axis-aligned rectangle in drawing units; borders belong to it.
struct D_RECT {
    double minX;
    double minY;
    double maxX;
    double maxY;
};

// What a snap found, by the class of the tool that found it. The values are
// fixed; new kinds only ever join at the end.
enum enum_ZemSnapType {
    SNAPTYPE_NONE = 0,
    SNAPTYPE_POINT = 1,                  // point entity
    SNAPTYPE_PORTPNT = 2,                // polyline vertex
    SNAPTYPE_MIDPNT = 3,                 // segment midpoint
    SNAPTYPE_LINEINTERSECT = 4,          // crossing of two segments
    SNAPTYPE_NEARLINEFOOT = 5,           // perpendicular foot on a segment
    SNAPTYPE_EXTENDTRACE = 6,            // point on an extension line
    SNAPTYPE_TRACEINTERSECT = 7,         // crossing of two extension or two polar lines
    SNAPTYPE_EXTENDLINEINTERSECT = 8,    // crossing of an extension line with a segment
    SNAPTYPE_POLETRACE = 9,              // point on a polar line
    SNAPTYPE_RESERVED10 = 10,            // produced by nothing
    SNAPTYPE_POLELINEINTERSECT = 11,     // crossing of a polar line with a segment
    SNAPTYPE_POLEEXTINTERSECT = 12,      // crossing of a polar line with an extension line
    SNAPTYPE_ARCCENTER = 13,             // center of an arc or circle
    SNAPTYPE_QUADRANT = 14,              // point of an arc at 0, 90, 180 or 270 degrees from its center
    SNAPTYPE_ARCEND = 15,                // end of an arc
    SNAPTYPE_ARCMIDPNT = 16,             // point halfway along an arc
    SNAPTYPE_NEARCURVE = 17,             // foot of the cursor on an arc or circle
    SNAPTYPE_CURVEINTERSECT = 18,        // crossing of two segments, a segment and an arc, or two arcs
    SNAPTYPE_EXTENDCURVEINTERSECT = 19,  // crossing of an extension line with an arc or circle
    SNAPTYPE_POLECURVEINTERSECT = 20,    // crossing of a polar line with an arc or circle
    SNAPTYPE_TANGENT = 21,               // point of an arc where a line from the base point touches it
    SNAPTYPE_PERPENDICULAR = 22,         // foot of the base point on a segment, an arc or a circle
};

// Which point of an arc a result names, beside the arc itself
// (CZemSnapResult::GetSnapArcPart). The values are fixed.
enum enum_ZemArcPart {
    ARCPART_START = 0,      // end 0, at the start angle
    ARCPART_END = 1,        // end 1, at the start angle plus the sweep
    ARCPART_MID = 2,        // halfway along the arc
    ARCPART_CENTER = 3,     // the center
    ARCPART_QUADRANT0 = 4,  // the point at 0 degrees from the center (+x)
    ARCPART_QUADRANT1 = 5,  // at 90 degrees (+y)
    ARCPART_QUADRANT2 = 6,  // at 180 degrees
    ARCPART_QUADRANT3 = 7,  // at 270 degrees
    ARCPART_CURVE = 8,      // some other point on the curve (the result's position)
};

// The host's procedure that hears of every tracking point acquired (bAdded 1)
// or released (bAdded 0): the window handle given to SetDrawTraceProc as a
// long, the point's position, the flag and the host's user value.
typedef void (*DrawTraceProc)(long hWnd, double x, double y, int bAdded, long lUser);
