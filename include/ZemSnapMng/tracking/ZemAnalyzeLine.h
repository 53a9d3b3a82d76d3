// The analysis-line record: one straight line a snap tool measures against,
// with the polyline and vertex or segment it derives from.
//
// Records are created one by one on the heap and deleted through the virtual
// destructor by their owner (a tracking point, or an intersection tool for
// the length of one call). The field order is part of the interface.
#pragma once

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/geometry/ZemTolerance.h"

class CZemSnapBaseLine;

enum {
    ANALYZELINE_NONE = 0,     // a record no builder has filled
    ANALYZELINE_SEGMENT = 1,  // the bounded segment between the two points
    ANALYZELINE_LINE = 2,     // the unbounded line through the two points
};

class CZemAnalyzeLine {
public:
    // Both points (0, 0), sine 0, kind ANALYZELINE_NONE, no source, section -1.
    CZemAnalyzeLine() = default;
    virtual ~CZemAnalyzeLine() = default;
    CZemAnalyzeLine(const CZemAnalyzeLine&) = default;
    CZemAnalyzeLine& operator=(const CZemAnalyzeLine&) = default;

    D_DOT m_dotStart{0.0, 0.0};  // origin of a tracking line; first vertex of a segment
    D_DOT m_dotEnd{0.0, 0.0};    // fixes the direction together with the start
    // (end.y - start.y) / |end - start|, set when that length is at least
    // zem::kMinLineLength.
    double m_dSine = 0.0;
    int m_nKind = ANALYZELINE_NONE;
    CZemSnapBaseLine* m_pSnapLine = nullptr;  // source polyline; not owned
    long m_lSection = -1;                     // segment: first vertex index; tracking line: acquired vertex index
};
