#include "tools/ZemLineIntersectTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "tools/ZemCrossingSearch.h"
#include "tools/ZemNearest.h"
#include "tools/ZemVertexArray.h"

// The result is that of pairing every segment record i < j in enumeration
// order (record i first) through IntersectAnalyzeLine and keeping the first
// pair at the strictly smallest distance. zem::CrossingSearch tests only the
// pairs that can win (tools/ZemCrossingSearch.h proves which), so the cost
// follows the segments whose carriers pass near the cursor. One pass over
// the segments measures each carrier and keeps those; nothing in it
// allocates per segment once the scratch storage has grown.

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct VertexArray {
    CZemSnapBaseLine* pLine;
    D_DOT* pDots;
    long nCount;
};

// A segment that can take part: where it is and how near its carrier comes.
struct SegmentEntry {
    std::size_t nArray;
    long lIndex;
    double dFirstReach;
    double dWeight;
};

struct Scratch {
    std::vector<VertexArray> arrays;
    std::vector<long> screened;
    std::vector<SegmentEntry> entries;
    std::vector<CZemAnalyzeLine> records;
    std::vector<zem::CrossingCandidate> candidates;
    zem::CrossingSearch search;
};

// Scratch growth that fails leaves the rest of a polyline out, as a failed
// record allocation does in the plain algorithm.
bool Reserve(std::vector<long>* pVector, long nCount) {
    try {
        if (pVector->size() < static_cast<std::size_t>(nCount)) pVector->resize(static_cast<std::size_t>(nCount));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Append(std::vector<SegmentEntry>* pEntries, const SegmentEntry& entry) {
    try {
        pEntries->push_back(entry);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The segments that can take part in a crossing within dRadius of the
// cursor, in enumeration order; and the partner term their second-role
// reach needs.
void CollectSegments(Scratch* pScratch, const D_DOT& cursor, double dRadius, double* pPartnerTerm) {
    const zem::CrossingReach reach(cursor);
    const zem::CarrierScreen screen(cursor, dRadius);
    std::vector<SegmentEntry>& entries = pScratch->entries;
    entries.clear();
    double dMaxIntercept = 0.0, dMaxSlope = 0.0, dMinExcess = kInfinity;
    double dMinGap = kInfinity, dScreenedSlope = 0.0;
    bool bSteep = false;
    for (std::size_t a = 0; a < pScratch->arrays.size(); ++a) {
        const VertexArray& array = pScratch->arrays[a];
        // Out of memory: the rest of this polyline takes no part.
        if (!Reserve(&pScratch->screened, array.nCount)) continue;
        const long nScreened = zem::ScreenSegments(array.pDots, array.nCount, screen, 0.0, pScratch->screened.data(),
                                                   &dMinGap, &dScreenedSlope);
        for (long s = 0; s < nScreened; ++s) {
            const long i = pScratch->screened[static_cast<std::size_t>(s)];
            const zem::CarrierTerms terms = zem::MeasureCarrier(array.pDots[i], array.pDots[i + 1]);
            bSteep = bSteep || terms.bSteep;
            double dFirst = 0.0, dWeight = 0.0;
            reach.Measure(terms, &dFirst, &dWeight);
            if (dFirst <= dRadius) {
                if (!Append(&entries, SegmentEntry{a, i, dFirst, dWeight})) break;
                if (!terms.bVertical) {
                    dMaxIntercept = std::max(dMaxIntercept, std::fabs(terms.dIntercept));
                    dMaxSlope = std::max(dMaxSlope, std::fabs(terms.dSlope));
                }
            } else if (dWeight > 0.0) {
                dMinExcess = std::min(dMinExcess, (dFirst - dRadius) / dWeight);
            }
        }
    }
    bSteep = bSteep || dScreenedSlope >= zem::kSteepSlope;
    *pPartnerTerm = zem::CrossingReach::PartnerTerm(dMaxIntercept, dMaxSlope);
    // A segment left out may still reach as the second segment of a pair,
    // whose allowance grows with the partners' intercepts: look again when
    // one comes that close (rarely), or take every segment when a slope is
    // too steep for the bound.
    const double dPartnerPart = zem::CrossingReach::SecondReach(0.0, 1.0, *pPartnerTerm);
    if (!bSteep && !(dMinExcess <= -dPartnerPart * (1.0 + 0x1p-20)) &&
        !(dMinGap <= zem::CarrierScreen::SecondRoleAllowance(*pPartnerTerm, dScreenedSlope)))
        return;
    entries.clear();
    for (std::size_t a = 0; a < pScratch->arrays.size(); ++a) {
        const VertexArray& array = pScratch->arrays[a];
        for (long i = 0; i + 1 < array.nCount; ++i) {
            if (!zem::IsUsableSegment(array.pDots[i], array.pDots[i + 1])) continue;
            double dFirst = -kInfinity, dWeight = 0.0;
            if (!bSteep) reach.Measure(zem::MeasureCarrier(array.pDots[i], array.pDots[i + 1]), &dFirst, &dWeight);
            if (std::min(dFirst, zem::CrossingReach::SecondReach(dFirst, dWeight, *pPartnerTerm)) <= dRadius &&
                !Append(&entries, SegmentEntry{a, i, dFirst, dWeight}))
                break;
        }
    }
}

}  // namespace

IMPLEMENT_DYNCREATE(CZemLineIntersectSnapTool, CZemBaseSnapTool)

CZemLineIntersectSnapTool::CZemLineIntersectSnapTool() = default;
CZemLineIntersectSnapTool::~CZemLineIntersectSnapTool() = default;

int CZemLineIntersectSnapTool::OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList*, CZemSnapLineList* pLineList,
                                      CZemTracePointList*, CZemSnapResult* pResult) {
    if (pLineList == nullptr || pLineList->IsEmpty()) return 0;

    zem::ScratchLease<Scratch> scratch;
    // Every polyline's vertex array once, in list order. Out of memory: that
    // polyline takes no part.
    scratch->arrays.clear();
    zem::ForEachVertexArray(pLineList, zem::kMinSegmentCount, [&](CZemSnapBaseLine* pLine, D_DOT* pDots, long n) {
        try {
            scratch->arrays.push_back(VertexArray{pLine, pDots, n});
        } catch (const std::bad_alloc&) {
        }
    });

    // Nothing is nearer than kNoCandidateDistance or inside a non-positive
    // or NaN aperture, and a cursor that is not finite is at no finite
    // distance from anything.
    const double dRadius = std::min(dAperture, zem::kNoCandidateDistance);
    if (!(dRadius > 0.0) || pCursor == nullptr || !std::isfinite(pCursor->x) || !std::isfinite(pCursor->y)) return 0;

    const D_DOT cursor = *pCursor;
    double dPartnerTerm = 0.0;
    CollectSegments(&*scratch, cursor, dRadius, &dPartnerTerm);

    std::vector<CZemAnalyzeLine>& records = scratch->records;
    std::vector<zem::CrossingCandidate>& candidates = scratch->candidates;
    records.clear();
    candidates.clear();
    try {
        records.resize(scratch->entries.size());
        candidates.reserve(scratch->entries.size());
    } catch (const std::bad_alloc&) {
        return 0;  // no memory for the records: nothing can be paired
    }
    for (std::size_t k = 0; k < scratch->entries.size(); ++k) {
        const SegmentEntry& entry = scratch->entries[k];
        const VertexArray& array = scratch->arrays[entry.nArray];
        CZemAnalyzeLine& record = records[k];
        zem::SetAnalyzeLine(&array.pDots[entry.lIndex], &array.pDots[entry.lIndex + 1], ANALYZELINE_SEGMENT, &record);
        record.m_pSnapLine = array.pLine;
        record.m_lSection = entry.lIndex;
        candidates.push_back(zem::CrossingCandidate{
            &record, entry.dFirstReach, zem::CrossingReach::SecondReach(entry.dFirstReach, entry.dWeight, dPartnerTerm),
            zem::SeedDistance(record, cursor)});
    }

    zem::NearestCandidate<zem::CrossingPair> nearest;
    scratch->search.FindNearest(&candidates, nullptr, cursor, dRadius, &nearest);
    if (!nearest.IsInside(dAperture)) return 0;

    const zem::CrossingPair& winner = nearest.Best();
    pResult->SetBaseSnapTool(this);
    pResult->AppendLine(winner.pFirst->m_pSnapLine, winner.pFirst->m_lSection);
    pResult->AppendLine(winner.pSecond->m_pSnapLine, winner.pSecond->m_lSection);
    pResult->SetPosition(&winner.position);
    return 1;
}

int CZemLineIntersectSnapTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    return pProxy->PaintIntersectPnt(pResult->GetPosition());
}
