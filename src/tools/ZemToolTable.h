// The library's tools, one line each. Adding a tool is its unit, the include
// of its header below and one line of ZEM_TOOL_TABLE: the tool sets, the snap
// type of its results (CZemSnapResult::GetSnapType), the reference twin the
// differential test compares it with and the names the fuzzer creates tools
// by all come from this table.
//
//   TOOL(class, snap type, full, simple, all, reference twin)
//
// - snap type: what GetSnapType reports for a result whose tool is exactly
//   of this class (a derived class gets SNAPTYPE_NONE);
// - full, simple, all: the 1-based place in the full, the simple and the
//   all-tools set, 0 for a set that does not hold the tool; each set's
//   positions run 1, 2, ... without gaps (checked when the table is
//   compiled). The all-tools set keeps the full set's order and puts each
//   curve tool right after its straight counterpart; its crossing tool for
//   segments and arcs takes the place of the segment crossing tool, and the
//   base-point tools (tangent, perpendicular) come before the perpendicular
//   foot;
// - reference twin: the test-only plain version of the tool that the
//   differential test and the benchmark compare it with
//   (tests/reference/ZemReferenceTools.h), or the tool itself when it has
//   nothing to prune; only the reference expands this column.
//
// A tool's name, for CRuntimeClass::FromName and the fuzzer, is its class name.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "model/ZemToolCatalog.h"
#include "tools/ZemArcTools.h"
#include "tools/ZemBasePointTools.h"
#include "tools/ZemCurveCrossingTools.h"
#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemTraceFollowToolsInternal.h"
#include "tools/ZemTraceIntersectToolsInternal.h"
#include "tools/ZemTraceLineIntersectToolsInternal.h"

// clang-format off
#define ZEM_TOOL_TABLE(TOOL)                                                                                               \
    TOOL(CZemPointSnapTool,                 SNAPTYPE_POINT,                 1, 1,  1, CZemPointSnapTool)                   \
    TOOL(CZemPortPntSnapTool,               SNAPTYPE_PORTPNT,               2, 0,  2, CZemRefPortPntSnapTool)              \
    TOOL(CZemArcEndSnapTool,                SNAPTYPE_ARCEND,                0, 0,  3, CZemArcEndSnapTool)                  \
    TOOL(CZemMidPntSnapTool,                SNAPTYPE_MIDPNT,                3, 0,  4, CZemRefMidPntSnapTool)               \
    TOOL(CZemArcMidPntSnapTool,             SNAPTYPE_ARCMIDPNT,             0, 0,  5, CZemArcMidPntSnapTool)               \
    TOOL(CZemArcCenterSnapTool,             SNAPTYPE_ARCCENTER,             0, 0,  6, CZemArcCenterSnapTool)               \
    TOOL(CZemQuadrantSnapTool,              SNAPTYPE_QUADRANT,              0, 0,  7, CZemQuadrantSnapTool)                \
    TOOL(CZemLineIntersectSnapTool,         SNAPTYPE_LINEINTERSECT,         4, 0,  0, CZemRefLineIntersectSnapTool)        \
    TOOL(CZemExtendLineIntersectSnapTool,   SNAPTYPE_EXTENDLINEINTERSECT,   5, 0,  9, CZemRefExtendLineIntersectSnapTool)  \
    TOOL(CZemPoleLineIntersectSnapTool,     SNAPTYPE_POLELINEINTERSECT,     6, 0, 11, CZemRefPoleLineIntersectSnapTool)    \
    TOOL(CZemPoleExtIntersectSnapTool,      SNAPTYPE_POLEEXTINTERSECT,      7, 0, 13, CZemRefPoleExtIntersectSnapTool)     \
    TOOL(CZemPoleIntersectSnapTool,         SNAPTYPE_TRACEINTERSECT,        8, 0, 14, CZemRefPoleIntersectSnapTool)        \
    TOOL(CZemExtIntersectSnapTool,          SNAPTYPE_TRACEINTERSECT,        9, 0, 15, CZemRefExtIntersectSnapTool)         \
    TOOL(CZemNearLineFootSnapTool,          SNAPTYPE_NEARLINEFOOT,         10, 2, 18, CZemRefNearLineFootSnapTool)         \
    TOOL(CZemNearCurveSnapTool,             SNAPTYPE_NEARCURVE,             0, 0, 19, CZemNearCurveSnapTool)               \
    TOOL(CZemExtendTraceSnapTool,           SNAPTYPE_EXTENDTRACE,          11, 0, 20, CZemExtendTraceSnapTool)             \
    TOOL(CZemPoleTraceSnapTool,             SNAPTYPE_POLETRACE,            12, 0, 21, CZemPoleTraceSnapTool)               \
    TOOL(CZemCurveIntersectSnapTool,        SNAPTYPE_CURVEINTERSECT,        0, 0,  8, CZemRefCurveIntersectSnapTool)       \
    TOOL(CZemExtendCurveIntersectSnapTool,  SNAPTYPE_EXTENDCURVEINTERSECT,  0, 0, 10, CZemRefExtendCurveIntersectSnapTool) \
    TOOL(CZemPoleCurveIntersectSnapTool,    SNAPTYPE_POLECURVEINTERSECT,    0, 0, 12, CZemRefPoleCurveIntersectSnapTool)   \
    TOOL(CZemTangentSnapTool,               SNAPTYPE_TANGENT,               0, 0, 16, CZemTangentSnapTool)                 \
    TOOL(CZemPerpendicularSnapTool,         SNAPTYPE_PERPENDICULAR,         0, 0, 17, CZemPerpendicularSnapTool)           \
    /* every line above ends in a backslash, so that a new tool is one new line */
// clang-format on

// The library's descriptor of a table line (model/ZemToolCatalog.h); the
// reference twin is not part of it.
#define ZEM_TOOL_DESCRIPTOR(toolClass, snapType, nFullPosition, nSimplePosition, nAllPosition, referenceTwin) \
    zem::ToolDescriptor{RUNTIME_CLASS(toolClass), snapType, nFullPosition, nSimplePosition, nAllPosition, #toolClass},
