// One acquired tracking point: its own copy of the snap result it was acquired
// from, and the extension and polar lines generated from it on demand.
//
// The lines are a cache: generated at the first export after
// RemoveAllAnalyzeLine (the snap manager drops them at every Snap) from the
// current host geometry and the current angle step, and shared by every
// export until then. Exports hand out borrowed pointers.
#pragma once

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/geometry/ZemTolerance.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

class ZEMSNAP_API CZemSnapTracePoint {
public:
    // The polar angle step in degrees, 90 at load. The host may assign it at
    // any time; it takes effect the next time polar lines are generated. A
    // step that is not a finite number above 0 gives the 0-degree line only; a
    // positive step below zem::kMinAngleStepDegrees counts as that. One value
    // for the process, read without locking: assigning it while another
    // thread snaps is a data race (see CZemSnapManager on threads).
    static double s_dAngleStep;

    CZemSnapTracePoint();
    virtual ~CZemSnapTracePoint();
    CZemSnapTracePoint(const CZemSnapTracePoint&) = delete;
    CZemSnapTracePoint& operator=(const CZemSnapTracePoint&) = delete;

    // Copies the result in (always 1). Lines already generated stay until the
    // next RemoveAllAnalyzeLine.
    int SetSnapResult(const CZemSnapResult& result);
    CZemSnapResult& GetSnapResult();
    const CZemSnapResult& GetSnapResult() const;

    // Generates the extension (polar) lines if there are none, then appends
    // their pointers, in order, to the tail of *pList and returns 1. Returns 0
    // and leaves *pList unchanged when there are no lines. pList must not be
    // null. The caller borrows the records and must not delete them.
    int ExportExtension(CZemAnalyzeLineList* pList);
    int ExportPoleLine(CZemAnalyzeLineList* pList);

    // Deletes every extension line, then every polar line.
    void RemoveAllAnalyzeLine();

protected:
    int GenerateExtension();  // 1 when the result's tool reported at least one line
    int GeneratePoleLine();   // 1 when the result has a usable first line, or names a point of an arc

    CZemSnapResult m_snapResult;
    CZemAnalyzeLineList m_listExtension;  // owned, in the order the tool filled them
    CZemAnalyzeLineList m_listPoleLine;   // owned, in increasing angle

private:
    bool PoleLineSource(CZemSnapBaseLine** ppLine, long* pSection);
};
