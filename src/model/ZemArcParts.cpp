/*
 * Turns a host arc into checked geometry, and that geometry into the point of a numbered part. A
 * part line keeps just its arc and part number and repeats both steps at each GetLinePosition, so
 * its vertex follows an arc the host has changed.
 */
#include "model/ZemArcParts.h"

#include <limits>

namespace zem {

bool ReadArc(CZemSnapBaseArc* pArc, ZemArc* pOut) {
    if (pArc == nullptr) return false;
    // Starting from zeros would let a center the host never wrote pass as the point (0,0).
    constexpr double kUnwritten = std::numeric_limits<double>::quiet_NaN();
    ZemArc arc{{kUnwritten, kUnwritten}, kUnwritten, kUnwritten, kUnwritten};
    if (pArc->GetArcGeometry(&arc.center, &arc.radius, &arc.startAngle, &arc.sweepAngle) == 0) return false;
    if (!IsValidArc(arc)) return false;
    *pOut = arc;
    return true;
}

bool ArcPartPosition(const ZemArc& arc, long lPart, D_DOT* pOut) {
    switch (lPart) {
        case ARCPART_START:
            return CalcArcEnd(arc, 0, pOut);
        case ARCPART_END:
            return CalcArcEnd(arc, 1, pOut);
        case ARCPART_MID:
            return CalcArcMidpoint(arc, pOut);
        case ARCPART_CENTER:
            if (!IsValidArc(arc)) return false;
            *pOut = arc.center;
            return true;
        case ARCPART_QUADRANT0:
        case ARCPART_QUADRANT1:
        case ARCPART_QUADRANT2:
        case ARCPART_QUADRANT3:
            // Gives quadrant numbers 0 to 3, which relies on the four constants being consecutive.
            return CalcArcQuadrant(arc, static_cast<int>(lPart - ARCPART_QUADRANT0), pOut);
        default:
            return false;
    }
}

ArcPartLines::ArcPartLines(CZemSnapBaseArc* pArc) {
    // The index doubles as the part number, so the array order must follow the ARCPART_ values.
    for (long i = 0; i < kCount; ++i) {
        lines[i].m_pArc = pArc;
        lines[i].m_lPart = i;
    }
}

}  // namespace zem

CRuntimeClass CZemArcPartLine::classCZemArcPartLine = {"CZemArcPartLine", 0xFFFF, nullptr,
                                                       RUNTIME_CLASS(CZemSnapBaseLine), nullptr};

CRuntimeClass* CZemArcPartLine::GetRuntimeClass() const { return &classCZemArcPartLine; }

int CZemArcPartLine::GetLinePosition(D_DOT** ppDots, long* pCount) {
    zem::ZemArc arc;
    // On failure the caller's pointer and count stay as they were. On success the pointer refers
    // to m_vertex, which this object owns and the next successful call overwrites.
    if (!zem::ReadArc(m_pArc, &arc) || !zem::ArcPartPosition(arc, m_lPart, &m_vertex)) return 0;
    *ppDots = &m_vertex;
    *pCount = 1;
    return 1;
}
