// The library's tools, one line each. Adding a tool is its unit, the include
// of its header below and one line of ZEM_TOOL_TABLE: the tool sets, the snap
// type of its results (CZemSnapResult::GetSnapType), the reference twin the
// differential test compares it with and the names the fuzzer creates tools
// by all come from this table.
//
//   TOOL(class, snap type, full-set position, simple-set position, reference twin)
//
// - snap type: what GetSnapType reports for a result whose tool is exactly
//   of this class (a derived class gets SNAPTYPE_NONE);
// - positions: the 1-based place in the full and in the simple tool set, 0
//   for a set that does not hold the tool; each set's positions run 1, 2, ...
//   without gaps (checked when the table is compiled);
// - reference twin: the test-only plain version of the tool that the
//   differential test and the benchmark compare it with
//   (tests/reference/ZemReferenceTools.h), or the tool itself when it has
//   nothing to prune; only the reference expands this column.
//
// A tool's name, for CRuntimeClass::FromName and the fuzzer, is its class name.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "model/ZemToolCatalog.h"
#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemTraceFollowToolsInternal.h"
#include "tools/ZemTraceIntersectToolsInternal.h"
#include "tools/ZemTraceLineIntersectToolsInternal.h"

// clang-format off
#define ZEM_TOOL_TABLE(TOOL)                                                                                       \
    TOOL(CZemPointSnapTool,               SNAPTYPE_POINT,               1,  1, CZemPointSnapTool)                  \
    TOOL(CZemPortPntSnapTool,             SNAPTYPE_PORTPNT,             2,  0, CZemRefPortPntSnapTool)             \
    TOOL(CZemMidPntSnapTool,              SNAPTYPE_MIDPNT,              3,  0, CZemRefMidPntSnapTool)              \
    TOOL(CZemLineIntersectSnapTool,       SNAPTYPE_LINEINTERSECT,       4,  0, CZemRefLineIntersectSnapTool)       \
    TOOL(CZemExtendLineIntersectSnapTool, SNAPTYPE_EXTENDLINEINTERSECT, 5,  0, CZemRefExtendLineIntersectSnapTool) \
    TOOL(CZemPoleLineIntersectSnapTool,   SNAPTYPE_POLELINEINTERSECT,   6,  0, CZemRefPoleLineIntersectSnapTool)   \
    TOOL(CZemPoleExtIntersectSnapTool,    SNAPTYPE_POLEEXTINTERSECT,    7,  0, CZemRefPoleExtIntersectSnapTool)    \
    TOOL(CZemPoleIntersectSnapTool,       SNAPTYPE_TRACEINTERSECT,      8,  0, CZemRefPoleIntersectSnapTool)       \
    TOOL(CZemExtIntersectSnapTool,        SNAPTYPE_TRACEINTERSECT,      9,  0, CZemRefExtIntersectSnapTool)        \
    TOOL(CZemNearLineFootSnapTool,        SNAPTYPE_NEARLINEFOOT,        10, 2, CZemRefNearLineFootSnapTool)        \
    TOOL(CZemExtendTraceSnapTool,         SNAPTYPE_EXTENDTRACE,         11, 0, CZemExtendTraceSnapTool)            \
    TOOL(CZemPoleTraceSnapTool,           SNAPTYPE_POLETRACE,           12, 0, CZemPoleTraceSnapTool)              \
    /* every line above ends in a backslash, so that a new tool is one new line */
// clang-format on

// The library's descriptor of a table line (model/ZemToolCatalog.h); the
// reference twin is not part of it.
#define ZEM_TOOL_DESCRIPTOR(toolClass, snapType, nFullPosition, nSimplePosition, referenceTwin) \
    zem::ToolDescriptor{RUNTIME_CLASS(toolClass), snapType, nFullPosition, nSimplePosition, #toolClass},
