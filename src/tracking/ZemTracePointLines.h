// The tracking tools' access to a tracking point's polar lines by direction.
#pragma once

#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"
#include "tracking/ZemPolarLineView.h"

namespace zem {

struct TracePointLines {
    // Does what ExportPoleLine does before it appends (the check the last
    // RefreshAnalyzeLine asked for, generation when there are no lines), then
    // returns the lines' view, built now when the lines changed since it was
    // last built. Its records are the ones ExportPoleLine would hand out,
    // less the unusable ones, and stay valid as long as those. Out of memory
    // raises std::bad_alloc.
    static const PolarLineView& PoleLines(CZemSnapTracePoint* pPoint);
};

}  // namespace zem
