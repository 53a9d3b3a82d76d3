// Reading a host arc and the positions of its parts, for the curve tools and
// the stand-in polylines through which tracking lines name an arc's point.
#pragma once

#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemTypes.h"
#include "geometry/ZemArcGeometry.h"

namespace zem {

// The arc's geometry as its GetArcGeometry gives it now; false for a null
// arc, a GetArcGeometry that answers 0, or geometry IsValidArc refuses
// (outputs the host left unwritten count as not finite).
bool ReadArc(CZemSnapBaseArc* pArc, ZemArc* pOut);

// The position of part lPart (ARCPART_START to ARCPART_QUADRANT3) of the
// arc, computed as the curve tools compute it; false when the arc has no
// such point (the ends and the midpoint of a full circle, a quadrant the arc
// does not cover) and for any other part number.
bool ArcPartPosition(const ZemArc& arc, long lPart, D_DOT* pOut);

}  // namespace zem

// The stand-in polyline of one part of an arc (CZemSnapBaseArc::GetPartLine):
// one vertex, the part's position as the arc gives it at each
// GetLinePosition.
class CZemArcPartLine : public CZemSnapBaseLine {
public:
    static CRuntimeClass classCZemArcPartLine;  // not creatable, not registered by name
    CRuntimeClass* GetRuntimeClass() const override;

    int GetLinePosition(D_DOT** ppDots, long* pCount) override;

    CZemArcPartLine() = default;
    ~CZemArcPartLine() override = default;

    CZemSnapBaseArc* m_pArc = nullptr;  // the owner
    long m_lPart = -1;
    D_DOT m_vertex{0.0, 0.0};  // written by each GetLinePosition that answers 1
};

namespace zem {

// The part lines of one arc, one per part that can hold a tracking point's
// origin, indexed by part number.
struct ArcPartLines {
    static constexpr long kCount = ARCPART_QUADRANT3 + 1;

    explicit ArcPartLines(CZemSnapBaseArc* pArc);

    CZemArcPartLine lines[kCount];
};

}  // namespace zem
