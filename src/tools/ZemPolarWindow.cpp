/*
 * Turns an aperture or a crossing bound into a window reach around the cursor, then hands a
 * crossing family only the polar lines each view lists within it. Each reach is rounded upward:
 * one too small would drop a line that could win, one too large only costs time. CollectPolarViews
 * has to run before AddPolarLinesNear, which walks the views it gathered, and
 * AddTrackingLinesMeasured supplies the partner terms when extension lines are crossed. Views,
 * indices and families belong to the caller, so no state survives a call here.
 */
#include "tools/ZemPolarWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"
#include "tracking/ZemTracePointLines.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// As a reach this asks a view for every record; as a cursor coordinate it turns the windows off.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

bool IsFinitePoint(const D_DOT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The widening of a reach for its own few roundings.
constexpr double kReachRoundUp = 1.0 + kDistanceRelativeSlack;

}  // namespace

double FollowWindowReach(const PolarLineView& view, const D_DOT& cursor, double dAperture) {
    const D_DOT& p = view.Origin();
    const double dSum = std::fabs(p.x) + std::fabs(p.y) + std::fabs(cursor.x) + std::fabs(cursor.y);
    // A candidate at kNoCandidateDistance or beyond never becomes the best, so a larger aperture
    // needs no wider reach. A NaN aperture stays NaN, because std::min returns its first argument
    // when the comparison is false.
    const double dRadius = std::min(dAperture, kNoCandidateDistance);
    return (dRadius * kReachRoundUp + kFollowMarginUlps * kUnitRoundoff * dSum + kDistanceAbsoluteSlack) *
           kReachRoundUp;
}

double CrossingWindowReach(const PolarLineView& view, const D_DOT& cursor, double dBound) {
    const D_DOT& p = view.Origin();
    const double k = view.MaxWindowSlope();
    const double dLambda = kCrossingReachUlps * kUnitRoundoff * (k + 1.0) + kCrossingReachRelative;
    // Keeps the divisor below above one half, and the negated form also catches NaN. With u =
    // 2^-53 the slope factor is 2^-44, so a slope near 2^43 already gives up the window.
    if (!(dLambda < 0.5)) return kInfinity;
    const double dMagnitude = std::max({std::fabs(cursor.x), std::fabs(cursor.y), view.Magnitude()});
    if (!(dMagnitude <= kCrossingWindowMaxMagnitude)) return kInfinity;
    const double dMu =
        kCrossingReachUlps * kUnitRoundoff *
            (k * (std::fabs(cursor.x) + std::fabs(p.x) + kReachSubnormalSpan) + std::fabs(p.y) + std::fabs(cursor.y)) +
        kCrossingReachFloor;
    return (dBound + dMu) / (1.0 - dLambda) * kReachRoundUp;
}

// A line playing the second role has an allowance taken off its reach, so one just outside dRadius
// may still pair. The allowance is added back here at its largest.
double SecondRoleBound(double dRadius, double dMaxIntercept, double dMaxSlope) {
    const double dTerm = CrossingReach::PartnerTerm(dMaxIntercept, dMaxSlope);
    // SecondReach subtracts 64 u P w (1 + 2^-30) with w <= 2.
    return (dRadius + 2.0 * kReachMarginUlps * kUnitRoundoff * dTerm * (1.0 + kSecondRoleCheckSlack)) * kReachRoundUp;
}

// The margin grows with the coordinates: 64 u is 2^-47, so a magnitude of 2^20 widens the reach by
// 2^-27.
double ArcWindowReach(double dAperture, double dMagnitude) {
    const double dRadius = std::min(dAperture, kNoCandidateDistance);
    return (dRadius * kReachRoundUp + kDistanceAbsoluteSlack + kArcWindowMarginUlps * kUnitRoundoff * dMagnitude) *
           kReachRoundUp;
}

bool CollectPolarViews(CZemTracePointList* pTraceList, std::vector<const PolarLineView*>* pViews) {
    pViews->clear();
    if (pTraceList == nullptr) return true;
    for (POSITION pos = pTraceList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapTracePoint* pTracePoint = pTraceList->GetNext(pos);
        // The views before the null entry stay in *pViews, so the result must be checked before
        // they are used.
        if (pTracePoint == nullptr) return false;
        // Only the address is kept, so the list must not outlive the lines the trace point holds.
        pViews->push_back(&TracePointLines::PoleLines(pTracePoint));
    }
    return true;
}

// The terms are only ever raised, never reset, so *pTerms must start out default-constructed
// unless several lists are meant to be combined.
bool AddTrackingLinesMeasured(CZemTracePointList* pTraceList, ExportTrackingLines pfnExport, CrossingFamily* pFamily,
                              TrackingLineTerms* pTerms) {
    CZemAnalyzeLineList lines;  // borrowed records
    if (!CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (!IsUsableTrackingLine(pLine)) continue;
        pFamily->AddRecord(pLine);
        const CarrierTerms terms = MeasureCarrier(pLine->m_dotStart, pLine->m_dotEnd);
        // A vertical line has no slope or intercept to measure, but it is already in the family
        // and still takes part.
        if (terms.bVertical) continue;
        // A slope that is finite counts even beside an infinite intercept:
        // the test for steep records may only err towards "steep".
        if (std::isfinite(terms.dSlope)) {
            pTerms->dMaxSlope = std::max(pTerms->dMaxSlope, std::fabs(terms.dSlope));
            pTerms->bSteep = pTerms->bSteep || std::fabs(terms.dSlope) >= kSteepSlope;
        }
        if (std::isfinite(terms.dIntercept))
            pTerms->dMaxIntercept = std::max(pTerms->dMaxIntercept, std::fabs(terms.dIntercept));
    }
    return true;
}

void AddPolarLinesNear(const std::vector<const PolarLineView*>& views, const D_DOT* pCursor, double dAperture,
                       PolarRole role, const TrackingLineTerms* pPartner, bool bWindow, CrossingFamily* pFamily,
                       std::vector<std::uint32_t>* pIndices, bool* pWindowed) {
    *pWindowed = false;
    // A null cursor becomes a NaN point, which fails IsFinitePoint below and so leads to every
    // usable line being added.
    const D_DOT cursor = pCursor != nullptr ? *pCursor : D_DOT{kNotANumber, kNotANumber};
    const double dRadius = std::min(dAperture, kNoCandidateDistance);
    // The search turns its bounds off for a steep record of either family:
    // then every record takes part.
    bool bSteep = pPartner != nullptr && pPartner->bSteep;
    double dMaxIntercept = pPartner != nullptr ? pPartner->dMaxIntercept : 0.0;
    double dMaxSlope = pPartner != nullptr ? pPartner->dMaxSlope : 0.0;
    // This pass must finish before any window is taken: a steep record in the last view turns the
    // window off for the first one too.
    for (const PolarLineView* pView : views) {
        bSteep = bSteep || pView->MaxSlope() >= kSteepSlope;
        // Only when polar lines cross one another can they be each other's first line; otherwise
        // the limits come from pPartner alone.
        if (role == PolarRole::kBothRoles) {
            dMaxIntercept = std::max(dMaxIntercept, pView->MaxIntercept());
            dMaxSlope = std::max(dMaxSlope, pView->MaxSlope());
        }
    }
    const bool bUseWindow = bWindow && !bSteep && IsFinitePoint(cursor);
    const double dBound =
        role == PolarRole::kFirstLineOnly ? dRadius : SecondRoleBound(dRadius, dMaxIntercept, dMaxSlope);
    for (const PolarLineView* pView : views) {
        const double dReach = bUseWindow ? CrossingWindowReach(*pView, cursor, dBound) : kNotANumber;
        // Afterwards pIndices holds just this view's window, so its size against the record count
        // shows whether anything was left out.
        ForEachPolarLineNear(*pView, cursor, dReach, pIndices,
                             [pFamily](const CZemAnalyzeLine* pRecord) { pFamily->AddRecord(pRecord); });
        *pWindowed = *pWindowed || pIndices->size() < pView->Records().size();
    }
}

}  // namespace zem
