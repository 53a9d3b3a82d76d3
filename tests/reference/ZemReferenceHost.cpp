/*
 * Supplies the host side of the reference tests: simple point, polyline and arc objects, a loader
 * that fills a manager's buffers from a scene, and a recorder that turns a snap into a comparable
 * Outcome. LoadScene stores the scene index of an object as its id, and Fill reads those ids back,
 * so outcomes from different managers can be compared without comparing pointers. Load the scene
 * first, then set traces, then snap, and capture before the manager snaps again, because the
 * capture reads the manager's current result.
 */
#include "reference/ZemReferenceHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "geometry/ZemArcGeometry.h"
#include "model/ZemArcParts.h"
#include "reference/ZemReferenceTools.h"

// The buffer is handed a class record and makes the object itself, so these classes need dynamic
// creation.
IMPLEMENT_DYNCREATE(CZemRefPoint, CZemSnapBasePoint)
IMPLEMENT_DYNCREATE(CZemRefPolyline, CZemSnapBaseLine)
IMPLEMENT_DYNCREATE(CZemRefArc, CZemSnapBaseArc)

namespace {

// Edges belong to the rectangle, so a point exactly on a side is inside. A NaN coordinate fails
// the comparisons and counts as outside.
bool InRect(const D_DOT& p, const D_RECT& r) {
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
}

// The sign of (b - a) x (c - a).
int Side(const D_DOT& a, const D_DOT& b, double cx, double cy) {
    // With a (0, 0), b (10, 0) and c (5, 2) the product is 10 * 2 - 0 * 5 = 20, so c lies on the
    // positive side. Zero means on the line.
    const double cross = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
    return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ, while two NaNs
// with the same bits are equal.
std::uint64_t Bits(double d) {
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

}  // namespace

int CZemRefPoint::GetPointPosition(D_DOT* pDot) {
    *pDot = m_position;
    return 1;
}

int CZemRefPoint::IsInsideRect(D_RECT* pRect) { return InRect(m_position, *pRect) ? 1 : 0; }

int CZemRefPoint::GetBoundRect(D_RECT* pRect) {
    // Returning 0 declines to answer and leaves the caller's rectangle unwritten.
    if (!m_bAnswerBounds) return 0;
    *pRect = D_RECT{m_position.x, m_position.y, m_position.x, m_position.y};
    return 1;
}

// The caller receives a pointer into m_vertices, not a copy, so it holds only until the vertices
// are next changed.
int CZemRefPolyline::GetLinePosition(D_DOT** ppDots, long* pCount) {
    if (m_vertices.empty()) return 0;
    *ppDots = m_vertices.data();
    *pCount = static_cast<long>(m_vertices.size());
    return 1;
}

int CZemRefPolyline::IsInsideRect(D_RECT* pRect) {
    if (m_vertices.empty()) return 0;
    // With a non-finite vertex the stored bounds cannot be relied on, so the polyline reports
    // itself inside instead of being rejected by them. GetBoundRect declines for the same reason.
    if (m_bAlwaysInside || m_bNonFinite) return 1;
    const D_RECT& r = *pRect;
    if (m_bounds.maxX < r.minX || m_bounds.minX > r.maxX || m_bounds.maxY < r.minY || m_bounds.minY > r.maxY) return 0;
    // A single vertex forms no segment, so the loop below would miss it.
    if (m_vertices.size() == 1) return InRect(m_vertices[0], r) ? 1 : 0;
    for (std::size_t i = 0; i + 1 < m_vertices.size(); ++i)
        if (zemref::SegmentTouches(m_vertices[i], m_vertices[i + 1], r)) return 1;
    return 0;
}

int CZemRefPolyline::GetBoundRect(D_RECT* pRect) {
    if (!m_bAnswerBounds || m_bAlwaysInside || m_bNonFinite || m_vertices.empty()) return 0;
    *pRect = m_bounds;
    return 1;
}

void CZemRefPolyline::Set(int nId, const std::vector<D_DOT>& vertices, bool bAlwaysInside) {
    m_nId = nId;
    m_vertices = vertices;
    m_bAlwaysInside = bAlwaysInside;
    m_bNonFinite = false;
    // Bounds from an earlier call stay in place here; the queries test for an empty polyline
    // before they use them.
    if (m_vertices.empty()) return;
    m_bounds = D_RECT{m_vertices[0].x, m_vertices[0].y, m_vertices[0].x, m_vertices[0].y};
    for (const D_DOT& v : m_vertices) {
        // std::min and std::max as called below drop a NaN that follows a good value, so the box
        // alone would not reveal it.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) m_bNonFinite = true;
        m_bounds.minX = std::min(m_bounds.minX, v.x);
        m_bounds.minY = std::min(m_bounds.minY, v.y);
        m_bounds.maxX = std::max(m_bounds.maxX, v.x);
        m_bounds.maxY = std::max(m_bounds.maxY, v.y);
    }
}

int CZemRefArc::GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) {
    *pCenter = m_center;
    *pRadius = m_dRadius;
    *pStartDeg = m_dStartDeg;
    *pSweepDeg = m_dSweepDeg;
    return 1;
}

int CZemRefArc::IsInsideRect(D_RECT* pRect) {
    if (m_bAlwaysInside) return 1;
    // This is the same box that GetBoundRect reports, so an arc is refused here wherever a caller
    // culling by that box would have skipped it. Both answers then agree.
    if (m_bAnswerBounds) {
        const D_RECT b = zemref::ArcBounds(m_center, m_dRadius);
        const D_RECT& r = *pRect;
        if (r.minX > b.maxX || r.maxX < b.minX || r.minY > b.maxY || r.maxY < b.minY) return 0;
    }
    return zemref::ArcMeetsRect(m_center, m_dRadius, m_dStartDeg, m_dSweepDeg, *pRect) ? 1 : 0;
}

int CZemRefArc::GetBoundRect(D_RECT* pRect) {
    if (!m_bAnswerBounds || m_bAlwaysInside) return 0;
    *pRect = zemref::ArcBounds(m_center, m_dRadius);
    return 1;
}

namespace zemref {

// A segment misses the rectangle if their boxes are apart or if the four corners lie strictly on
// one side of its line. For (0, 0)-(10, 10) and the rectangle (6, 0)-(8, 2) the boxes overlap, but
// the cross products are -60, -80, -60 and -40, so the answer is false. A segment of zero length
// gives four zeros, which leaves the decision to the box test.
bool SegmentTouches(const D_DOT& a, const D_DOT& b, const D_RECT& r) {
    if (std::max(a.x, b.x) < r.minX || std::min(a.x, b.x) > r.maxX || std::max(a.y, b.y) < r.minY ||
        std::min(a.y, b.y) > r.maxY)
        return false;
    const int s[4] = {Side(a, b, r.minX, r.minY), Side(a, b, r.maxX, r.minY), Side(a, b, r.maxX, r.maxY),
                      Side(a, b, r.minX, r.maxY)};
    bool bPositive = false, bNegative = false;
    for (int v : s) {
        // Zero counts for both sides, so a line that just passes through a corner touches.
        if (v >= 0) bPositive = true;
        if (v <= 0) bNegative = true;
    }
    return bPositive && bNegative;
}

// The tests run from cheap to costly, and the first hit decides. A centre inside the rectangle
// counts as a meeting even if the curve itself stays outside. Ends and quadrant points find arcs
// that lie within the rectangle without crossing a side; the side intersections find the rest. An
// invalid arc meets nothing.
bool ArcMeetsRect(D_DOT center, double dRadius, double dStartDeg, double dSweepDeg, const D_RECT& rect) {
    const zem::ZemArc arc{center, dRadius, dStartDeg, dSweepDeg};
    if (!zem::IsValidArc(arc)) return false;
    if (InRect(center, rect)) return true;
    D_DOT point;
    for (int nEnd = 0; nEnd < 2; ++nEnd)
        if (zem::CalcArcEnd(arc, nEnd, &point) && InRect(point, rect)) return true;
    for (int nQuadrant = 0; nQuadrant < 4; ++nQuadrant)
        if (zem::CalcArcQuadrant(arc, nQuadrant, &point) && InRect(point, rect)) return true;
    // The first corner is repeated so that &corners[i] addresses both ends of side i, including
    // the closing side from corner 3.
    const D_DOT corners[5] = {{rect.minX, rect.minY},
                              {rect.maxX, rect.minY},
                              {rect.maxX, rect.maxY},
                              {rect.minX, rect.maxY},
                              {rect.minX, rect.minY}};
    D_DOT crossings[2];
    for (int i = 0; i < 4; ++i)
        if (zem::IntersectArcSegment(arc, &corners[i], crossings) > 0) return true;
    return false;
}

// The box covers the full circle whatever the sweep, so it may be loose for a partial arc. It is
// widened by twice the touch tolerance plus a rounding allowance that grows with the largest of
// the centre coordinates and the radius, because doubles are coarser far from the origin.
D_RECT ArcBounds(D_DOT center, double dRadius) {
    const double dMagnitude = std::max({std::fabs(center.x), std::fabs(center.y), dRadius});
    const double dReach =
        dRadius + 2.0 * (zem::kArcTouchTolerance + zem::kArcGapErrorUlps * zem::kArcErrorUnit * dMagnitude);
    return D_RECT{center.x - dReach, center.y - dReach, center.x + dReach, center.y + dReach};
}

void LoadScene(CZemSnapManager& manager, const Scene& scene, CZemBaseSnapTool* pTraceTool) {
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    // Clearing first makes buffer indices start at 0 and equal the scene indices, which the ids
    // and the trace plans depend on.
    pBuffer->Clear();
    const int nFirstPoint = 0;
    const int nFirstLine = 0;
    for (std::size_t i = 0; i < scene.points.size(); ++i) {
        pBuffer->AppendPoint(RUNTIME_CLASS(CZemRefPoint));
        auto* pPoint = static_cast<CZemRefPoint*>(pBuffer->GetPointAt(nFirstPoint + static_cast<int>(i)));
        pPoint->m_nId = static_cast<int>(i);
        pPoint->m_position = scene.points[i];
    }
    for (std::size_t i = 0; i < scene.polylines.size(); ++i) {
        pBuffer->AppendLine(RUNTIME_CLASS(CZemRefPolyline));
        auto* pLine = static_cast<CZemRefPolyline*>(pBuffer->GetLineAt(nFirstLine + static_cast<int>(i)));
        pLine->Set(static_cast<int>(i), scene.polylines[i], scene.bAlwaysInside);
    }
    for (std::size_t i = 0; i < scene.arcs.size(); ++i) {
        pBuffer->AppendArc(RUNTIME_CLASS(CZemRefArc));
        auto* pArc = static_cast<CZemRefArc*>(pBuffer->GetArcAt(static_cast<int>(i)));
        const ArcPlan& plan = scene.arcs[i];
        pArc->m_nId = static_cast<int>(i);
        pArc->m_center = plan.center;
        pArc->m_dRadius = plan.dRadius;
        pArc->m_dStartDeg = plan.dStartDeg;
        pArc->m_dSweepDeg = plan.dSweepDeg;
        pArc->m_bAlwaysInside = scene.bAlwaysInside;
    }
    // Traces refer to objects by index, so they come after the buffer is filled.
    SetTraces(manager, scene, scene.traces, pTraceTool);
}

// Replaces the trace points of the manager. The buffer must already hold this scene, since the
// plans' indices are used on both without a range check; a negative index means no object of that
// kind.
void SetTraces(CZemSnapManager& manager, const Scene& scene, const std::vector<TracePlan>& traces,
               CZemBaseSnapTool* pTraceTool) {
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    CZemSnapTraceBuffer* pTraces = manager.GetSnapTraceBuffer();
    pTraces->RemoveAllTracePoint();
    // The limit is raised before appending so that it is not below the plan: 3 traces give 7, 10
    // traces give 10.
    pTraces->SetMaxCount(std::max(7, static_cast<int>(traces.size())));
    for (const TracePlan& trace : traces) {
        CZemSnapResult result;
        result.SetBaseSnapTool(pTraceTool);
        D_DOT position = trace.position;
        if (trace.nPoint >= 0) result.AppendPoint(pBuffer->GetPointAt(trace.nPoint));
        if (trace.nLine >= 0) {
            result.AppendLine(pBuffer->GetLineAt(trace.nLine), trace.lSection);
            const std::vector<D_DOT>& vertices = scene.polylines[static_cast<std::size_t>(trace.nLine)];
            // A section outside the vertex list keeps the planned position.
            if (trace.bAtVertex && trace.lSection >= 0 && trace.lSection < static_cast<long>(vertices.size()))
                position = vertices[static_cast<std::size_t>(trace.lSection)];
        }
        if (trace.nArc >= 0) {
            CZemSnapBaseArc* pArc = pBuffer->GetArcAt(trace.nArc);
            result.AppendArc(pArc, trace.lArcPart);
            zem::ZemArc arc;
            // The arc part moves the position only when the trace has no line; with both, the
            // line's vertex or the planned position stands.
            D_DOT partPosition;
            if (trace.nLine < 0 && trace.bAtVertex && zem::ReadArc(pArc, &arc) &&
                zem::ArcPartPosition(arc, trace.lArcPart, &partPosition))
                position = partPosition;
        }
        result.SetPosition(&position);
        pTraces->AppendTracePoint(result);
    }
}

// Positions are compared by their bits, so even a difference in the last digit counts. The
// readable x and y are left out.
bool Outcome::operator==(const Outcome& other) const {
    return bSnapped == other.bSnapped && nType == other.nType && toolClass == other.toolClass &&
           points == other.points && lines == other.lines && sections == other.sections &&
           lineParts == other.lineParts && arcs == other.arcs && arcParts == other.arcParts && xBits == other.xBits &&
           yBits == other.yBits;
}

std::string Outcome::Describe() const {
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so a mismatch in the last
    // bit shows in the text.
    out.precision(17);
    if (!bSnapped) return "no snap (type " + std::to_string(nType) + ")";
    out << toolClass << " type " << nType << " at (" << x << ", " << y << ") points [";
    for (int p : points) out << ' ' << p;
    out << " ] lines [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << ' ' << lines[i] << ':' << sections[i];
        if (lineParts[i] >= 0) out << " (part " << lineParts[i] << " of arc " << lines[i] << ')';
    }
    out << " ] arcs [";
    for (std::size_t i = 0; i < arcs.size(); ++i) out << ' ' << arcs[i] << ':' << arcParts[i];
    out << " ]";
    return out.str();
}

namespace {

// The exact class is required before the cast. A null or foreign object gives -2, which cannot be
// mistaken for a scene index.
int IdOf(const CZemSnapBasePoint* pPoint) {
    return pPoint != nullptr && pPoint->GetRuntimeClass() == RUNTIME_CLASS(CZemRefPoint)
               ? static_cast<const CZemRefPoint*>(pPoint)->m_nId
               : -2;
}

int IdOf(const CZemSnapBaseArc* pArc) {
    return pArc != nullptr && pArc->GetRuntimeClass() == RUNTIME_CLASS(CZemRefArc)
               ? static_cast<const CZemRefArc*>(pArc)->m_nId
               : -2;
}

// A polyline's id (a class derived from the reference polyline, such as the
// benchmark's, included); an arc's part line gives its arc's id.
int IdOf(const CZemSnapBaseLine* pLine) {
    // Part lines are tested first, because they belong to an arc and are not reference polylines.
    if (const CZemSnapBaseArc* pArc = CZemSnapBaseArc::FromPartLine(pLine)) return IdOf(pArc);
    return pLine != nullptr && pLine->IsKindOf(RUNTIME_CLASS(CZemRefPolyline))
               ? static_cast<const CZemRefPolyline*>(pLine)->m_nId
               : -2;
}

// Appends to the outcome's lists, so it expects a fresh Outcome. Lines, sections and lineParts
// grow together, as do arcs and arcParts, and Describe indexes them in parallel. The tool is named
// by its library class, so a reference tool and its twin compare equal.
void Fill(Outcome* pOutcome, const CZemSnapResult& result) {
    const CZemBaseSnapTool* pTool = result.GetBaseSnapTool();
    const CRuntimeClass* pLibrary = pTool != nullptr ? LibraryClassOf(pTool->GetRuntimeClass()) : nullptr;
    pOutcome->toolClass = pLibrary != nullptr ? pLibrary->m_lpszClassName : "(unknown tool)";
    for (int i = 0; i < result.GetPointCount(); ++i) pOutcome->points.push_back(IdOf(result.GetSnapPoint(i)));
    for (int i = 0; i < result.GetLineCount(); ++i) {
        pOutcome->lines.push_back(IdOf(result.GetSnapLine(i)));
        pOutcome->sections.push_back(result.GetSnapLineSection(i));
        // A value of -1 stands for a line that is no part of an arc; Describe prints parts from 0
        // up.
        long lPart = -1;
        CZemSnapBaseArc::FromPartLine(result.GetSnapLine(i), &lPart);
        pOutcome->lineParts.push_back(lPart);
    }
    for (int i = 0; i < result.GetArcCount(); ++i) {
        pOutcome->arcs.push_back(IdOf(result.GetSnapArc(i)));
        pOutcome->arcParts.push_back(result.GetSnapArcPart(i));
    }
    const D_DOT* pPosition = result.GetPosition();
    pOutcome->x = pPosition->x;
    pOutcome->y = pPosition->y;
    pOutcome->xBits = Bits(pPosition->x);
    pOutcome->yBits = Bits(pPosition->y);
}

}  // namespace

Outcome CaptureSnap(CZemSnapManager& manager, enum_ZemSnapType type, CZemBaseSnapTool* pTool) {
    Outcome outcome;
    // The type is kept even without a tool, so a manager that returns a different type here still
    // shows up as a mismatch.
    if (pTool == nullptr) {
        outcome.nType = type;
        return outcome;
    }
    outcome.bSnapped = true;
    // A reference tool is not in the library's type table; its twin's type is
    // what the library would have returned.
    const bool bReference = LibraryClassOf(pTool->GetRuntimeClass()) != pTool->GetRuntimeClass();
    outcome.nType = bReference ? SnapTypeOf(pTool->GetRuntimeClass()) : type;
    Fill(&outcome, *manager.GetSnapResult());
    return outcome;
}

Outcome CaptureTool(int nReturned, const CZemSnapResult& result) {
    Outcome outcome;
    // A clean refusal becomes type 0. A refusal that left a tool or a line behind becomes -1 and
    // so differs from a clean one.
    if (nReturned == 0) {
        // A refusing tool must leave the result untouched (it is offered empty).
        outcome.nType = result.GetBaseSnapTool() == nullptr && result.GetLineCount() == 0 ? 0 : -1;
        return outcome;
    }
    outcome.bSnapped = true;
    outcome.nType = result.GetBaseSnapTool() != nullptr ? SnapTypeOf(result.GetBaseSnapTool()->GetRuntimeClass()) : -1;
    Fill(&outcome, result);
    return outcome;
}

// The cursor is taken by value, so the caller's point stays as it was whatever Snap does through
// the pointer.
Outcome SnapOnce(CZemSnapManager& manager, D_DOT cursor, double dAperture) {
    CZemBaseSnapTool* pTool = nullptr;
    const enum_ZemSnapType type = manager.Snap(&cursor, dAperture, &pTool);
    return CaptureSnap(manager, type, pTool);
}

}  // namespace zemref
