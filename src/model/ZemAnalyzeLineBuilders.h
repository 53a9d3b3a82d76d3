// The two builders that fill an analysis-line record. Neither touches the
// record's source line or section; the caller sets them. Pointers must be valid.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/platform/types.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

namespace zem {

// Writes kind and both points, then the sine when the points are at least
// kMinLineLength apart (returns 1); closer points return 0 and leave the sine
// as it was.
BOOL SetAnalyzeLine(const D_DOT* pStart, const D_DOT* pEnd, int nKind, CZemAnalyzeLine* pRecord);

// The line from pOrigin at dAngleDegrees, its second point kPolarLineLength
// away; kind 0 returns 0 and leaves the record unchanged.
BOOL SetPoleLine(const D_DOT* pOrigin, int nKind, double dAngleDegrees, CZemAnalyzeLine* pRecord);

}  // namespace zem
