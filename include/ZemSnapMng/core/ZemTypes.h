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
// fixed; 8 is followed by 11.
enum enum_ZemSnapType {
    SNAPTYPE_NONE = 0,
    SNAPTYPE_POINT = 1,                // point entity
    SNAPTYPE_PORTPNT = 2,              // polyline vertex
    SNAPTYPE_MIDPNT = 3,               // segment midpoint
    SNAPTYPE_LINEINTERSECT = 4,        // crossing of two segments
    SNAPTYPE_NEARLINEFOOT = 5,         // perpendicular foot on a segment
    SNAPTYPE_EXTENDTRACE = 6,          // point on an extension line
    SNAPTYPE_TRACEINTERSECT = 7,       // crossing of two extension or two polar lines
    SNAPTYPE_EXTENDLINEINTERSECT = 8,  // crossing of an extension line with a segment
    SNAPTYPE_POLETRACE = 9,            // point on a polar line
    SNAPTYPE_RESERVED10 = 10,          // produced by nothing
    SNAPTYPE_POLELINEINTERSECT = 11,   // crossing of a polar line with a segment
    SNAPTYPE_POLEEXTINTERSECT = 12,    // crossing of a polar line with an extension line
};

// The host's procedure that hears of every tracking point acquired (bAdded 1)
// or released (bAdded 0): the window handle given to SetDrawTraceProc as a
// long, the point's position, the flag and the host's user value.
typedef void (*DrawTraceProc)(long hWnd, double x, double y, int bAdded, long lUser);
