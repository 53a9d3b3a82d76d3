#include "tools/ZemCrossingSearch.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ZemSnapMng/core/ZemSnapResult.h"
#include "geometry/ZemGeometry.h"
#include "model/ZemAnalyzeLineBuilders.h"
#include "model/ZemAnalyzeLineGeometry.h"
#include "model/ZemResultFill.h"
#include "model/ZemSegmentBlocks.h"
#include "tools/ZemSegmentPairs.h"
#include "tools/ZemVertexArray.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The slope window of TestSegmentPairs is widened by this relative amount,
// for the rounding of its own bound and of the slopes' subtraction.
constexpr double kSideWindowSlack = 0x1p-20;

// TestSegmentPairs runs when at least one record in this many lies away from
// the cursor along x; with fewer the plain loop is as fast.
constexpr std::size_t kSideAwayShare = 4;

// Above this many pairs the search first looks for a tighter bound among
// the records nearest the cursor; below it testing them is cheaper.
constexpr std::size_t kDirectPairs = 2048;

// Seeds per list in the rounds that look for a tighter bound.
constexpr std::size_t kSeedRounds[] = {8, 32};

double LeastReach(const CrossingCandidate& candidate) {
    return std::min(candidate.dFirstReach, candidate.dSecondReach);
}

void Compact(std::vector<CrossingCandidate>* pCandidates, double dBound) {
    pCandidates->erase(std::remove_if(pCandidates->begin(), pCandidates->end(),
                                      [dBound](const CrossingCandidate& c) { return !(LeastReach(c) <= dBound); }),
                       pCandidates->end());
}

std::size_t PairCount(const std::vector<CrossingCandidate>& first, const std::vector<CrossingCandidate>* pSecond) {
    const std::size_t n = first.size();
    return pSecond != nullptr ? n * pSecond->size() : (n < 2 ? 0 : n * (n - 1) / 2);
}

// The largest reach the pair needs: each record in the role the kernel gives it.
double PairReach(const CrossingCandidate& first, const CrossingCandidate& second) {
    return KernelTakesFirstAsCarrier(first.pRecord->m_nKind, second.pRecord->m_nKind)
               ? std::max(first.dFirstReach, second.dSecondReach)
               : std::max(second.dFirstReach, first.dSecondReach);
}

// The kinds a family holds, which fix what its partners' records can be.
bool HoldsSegments(const std::vector<const CZemAnalyzeLine*>& records, bool bPolylines) {
    return bPolylines || std::any_of(records.begin(), records.end(), [](const CZemAnalyzeLine* pRecord) {
               return pRecord->m_nKind == ANALYZELINE_SEGMENT;
           });
}
bool HoldsLines(const std::vector<const CZemAnalyzeLine*>& records) {
    return std::any_of(records.begin(), records.end(),
                       [](const CZemAnalyzeLine* pRecord) { return pRecord->m_nKind == ANALYZELINE_LINE; });
}

}  // namespace

// ---- The bounds ------------------------------------------------------------

CrossingReach::CrossingReach(const D_DOT& cursor) : m_cx(cursor.x), m_cy(cursor.y) {}

void CrossingReach::Measure(const CarrierTerms& terms, double* pFirstReach, double* pWeight) const {
    *pWeight = 0.0;
    if (terms.bVertical) {
        // p.x is X0 itself: |X0 - cx| <= rho(R).
        const double a = std::fabs(terms.dStartX - m_cx);
        const double reach = a * (1.0 - kReachRoundDown) - kDistanceAbsoluteSlack;
        *pFirstReach = reach == reach ? reach : -kInfinity;
        return;
    }
    if (!terms.bFinite) {
        *pFirstReach = kInfinity;
        return;
    }
    const double k = terms.dSlope;
    const double b = terms.dIntercept;
    const double t = std::fabs(k * m_cx + b - m_cy);
    const double s = std::sqrt(1.0 + k * k);
    const double m0 = kReachMarginUlps * kUnitRoundoff *
                          (std::fabs(b) + std::fabs(k) * (std::fabs(m_cx) + kReachSubnormalSpan) + std::fabs(m_cy)) +
                      kReachSubnormalSlack;
    const double m1 = kReachMarginUlps * kUnitRoundoff * (std::fabs(k) + 1.0);
    const double den = s * (1.0 + m1) + m1;
    if (!(std::isfinite(t) && std::isfinite(s) && std::isfinite(m0) && std::isfinite(den))) {
        *pFirstReach = -kInfinity;
        return;
    }
    // t <= (rho + m0 + m1 rho) s + m0 + m1 rho, solved for rho, then for R.
    const double rho = (t - m0 * (s + 1.0)) / den;
    const double reach = (rho - kDistanceAbsoluteSlack) * (1.0 - kReachRoundDown);
    *pFirstReach = reach == reach ? reach : -kInfinity;
    *pWeight = (s + 1.0) / den;
}

double CrossingReach::SecondReach(double dFirstReach, double dWeight, double dPartnerTerm) {
    if (dWeight == 0.0 || dPartnerTerm == 0.0) return dFirstReach;
    const double reach =
        dFirstReach - kReachMarginUlps * kUnitRoundoff * dPartnerTerm * dWeight * (1.0 + kPartnerRoundUp);
    return reach == reach ? reach : -kInfinity;
}

double CrossingReach::PartnerTerm(double dMaxIntercept, double dMaxSlope) {
    return dMaxIntercept + kReachSubnormalSpan * dMaxSlope;
}

// ---- The screen over a carrier index ---------------------------------------
//
// A line of a slab is left out only when its computed t = |fl(k cx + b) -
// cy| provably exceeds KeepBound, so that ScreenSegments would leave it out
// too. With d = cx - x0 (x0 the slab's reference; computed: dd, |d - dd| <=
// u |dd|), the exact
// T = k cx + b - cy = (b + k x0) + k d - cy, where the index promises
// b + k x0 in [v - slack, v + slack] (v the line's computed value) and k in
// [kLo, kHi]; so T lies in [v + min(kLo dd, kHi dd) - cy, v + max(kLo dd,
// kHi dd) - cy] widened by the slack, by the error of k dd against k d
// (|k|max u |dd|) and by the roundings of computing those ends (two sums and
// a product each, at most u times 2 (|v|max + slack) + 2 |k|max |dd| + |cy|
// apiece). The computed t differs from |T| by at most 3.1 u (|k|max |cx| +
// |b|max + |cy|) (a product and two sums). kCarrierSlackUlps u times the sum
// of those magnitudes, plus kValueSlackFloor for products below the normal
// range, covers both, and the final comparison's own rounding is inside
// KeepBound's relative slack. A magnitude that is not finite, or above
// kCarrierSafeMagnitude (where t itself could overflow, which the walk
// keeps), leaves nothing out.
//
// The walk reads the lines' keys: v and k as the nearest floats, within
// kFloatRoundoff |v|max + kFloatSubnormalStep of v and kFloatRoundoff
// |k|max of k (a keyed slab). The tests below take the key for v and widen
// the slab's slack by kKeySlackUlps times those bounds (the slope's times
// |dd|), so that the exact T still lies in the range they compute from the
// key, and the roundings of computing it, with magnitudes within that
// widened slack of the ones above, stay inside the same kCarrierSlackUlps.
// A slab that is not keyed is tested line by line.
//
// Per slab that test, with the slab's slopes and the widened slack, is
// monotone in the key: the lines before the run (the range ends below
// -reach) and after it (it starts above reach) are a prefix and a suffix of
// the slab's lines, sorted by v and so by key. The run's start is the
// partition point of the "before" test, found on the keys: from the
// directory bucket of an estimate of the value where the test turns (any
// bucket would do), moved back a bucket at a time while the line before the
// start is not before the run, then (in a bucket of more than
// kBucketWalkLines lines) bisected for. From there every line up to the
// directory's likely end of the run, and on while the "after" test leaves
// them in, is tested the same way on its own key, with its own key slope in
// a slab by slope (a range of one slope: the slab's slack and reach hold for
// it, its |k| being within the slab's), which needs no branch. Each line
// that passes is then tested by ScreenSegments' own expression on its
// doubles, a chunk of slabs at a time (kScreenChunk): that test decides, and
// leaves out any line before or after the run that the walk met.
namespace {

constexpr double kCarrierSlackUlps = 8.0;
constexpr double kCarrierSafeMagnitude = 1e300;

// The vertical records' reach is |X0 - cx| (1 - 2^-38) - 1e-150 (see
// CrossingReach::Measure); one within dRadius has |X0 - cx| below
// (dRadius + 1e-150) (1 + kVerticalWindowSlack), and the window's own
// rounding is covered by kVerticalWindowUlps u |cx|.
constexpr double kVerticalWindowSlack = 0x1p-30;
constexpr double kVerticalWindowUlps = 4.0;

// Slabs screened side by side (see ScreenCarriers), and the most lines the
// keys leave in that wait for their test.
constexpr std::size_t kScreenChunk = 32;
constexpr std::size_t kPendingLines = 512;

// What is prefetched of a run, every cache line (of kCacheLineBytes) of
// its keys from the one before its start to the one at its likely end, at
// most kReadAheadLines of them.
constexpr std::uint32_t kReadAheadLines = 64;
constexpr std::size_t kCacheLineBytes = 64;

// The widening of a slab's slack for its keys, in units of their rounding
// bound (twice it: room for the roundings of the widened sums).
constexpr double kKeySlackUlps = 2.0;

// A run's start is bisected for in a bucket of more lines than this (in
// fewer it is walked to).
constexpr std::uint32_t kBucketWalkLines = 16;

// One slab's part of a screen: its test's terms and where its run starts.
struct SlabRun {
    double dd;                 // cx - x0, or cy - y0 transposed
    double dOther;             // cy, or cx transposed
    double dReach;             // a line whose Q range lies beyond +-dReach is out
    double e;                  // the slab's value slack, widened for its keys
    double dHighPart;          // max(pLo dd, pHi dd) with the slab's slopes
    double dLowPart;           // min(pLo dd, pHi dd)
    std::uint32_t nBucket;     // the directory bucket the start is looked for from
    std::uint32_t nEndBucket;  // the bucket where the run ends, about
    std::uint32_t nStart;      // nBucket's first line
    std::uint32_t nLikelyEnd;  // the first line after nEndBucket (and nBucket)
    bool bAll;                 // nothing can be left out
};

// The kept segments are sorted by a radix sort of kRadixBits a pass when
// there are at least kRadixMinCount of them (fewer sort faster by std::sort)
// and pOut has room for a second copy of them (its room, nCount - 1, is at
// least the lines of one of the index's sheets and its verticals), else by
// std::sort.
constexpr int kRadixBits = 10;
constexpr long kRadixMinCount = 256;
constexpr std::size_t kRadixSize = std::size_t{1} << kRadixBits;

// Sorts p[0, n) (segment numbers, from 0 up to below 2^32) through
// pScratch[0, n).
void SortSegments(long* p, long n, long* pScratch) {
    unsigned long nAll = 0;
    for (long i = 0; i < n; ++i) nAll |= static_cast<unsigned long>(p[i]);
    long* pFrom = p;
    long* pTo = pScratch;
    for (int nShift = 0; nShift < 64 && (nAll >> nShift) != 0; nShift += kRadixBits) {
        std::size_t counts[kRadixSize] = {};
        for (long i = 0; i < n; ++i) ++counts[(static_cast<unsigned long>(pFrom[i]) >> nShift) & (kRadixSize - 1)];
        std::size_t nSum = 0;
        for (std::size_t& c : counts) {
            const std::size_t nHere = c;
            c = nSum;
            nSum += nHere;
        }
        for (long i = 0; i < n; ++i)
            pTo[counts[(static_cast<unsigned long>(pFrom[i]) >> nShift) & (kRadixSize - 1)]++] = pFrom[i];
        std::swap(pFrom, pTo);
    }
    if (pFrom != p) std::copy(pFrom, pFrom + n, p);
}

// The screen itself: hands each line it keeps to keepLine and each vertical
// segment that can reach to keepVertical, in no particular order; counts in
// *pTested (when kCount) the lines tested by the walk's expression.
template <bool kCount, class KeepLine, class KeepVertical>
void ScreenCarriersOf(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                      double dSecondRoleUlps, KeepLine keepLineOut, KeepVertical keepVertical, long* pTested) {
    long nTested = 0;
    const double cx = cursor.x;
    const double cy = cursor.y;
    const CarrierIndex::Line* const pLines = index.Lines().data();
    const CarrierIndex::Key* const pKeys = index.Keys().data();
    const std::uint32_t* const pDirectory = index.Directory().data();
    auto keepLine = [&](const CarrierIndex::Line& line) {
        if (kCount) ++nTested;
        const double ak = std::fabs(line.dSlope);
        const double dGap = screen.Gap(line.dSlope, line.dIntercept);
        if (!(dGap > dSecondRoleUlps * (2.0 + ak))) keepLineOut(line);
    };
    // The lines the keys leave in, by position, tested once a chunk's walks
    // are done (or the batch is full): the walks stay free of the test's
    // branch.
    std::uint32_t pending[kPendingLines];
    std::size_t nPending = 0;
    auto testPending = [&] {
        // The lines themselves are read only here: all asked for first.
        for (std::size_t n = 0; n < nPending; ++n) __builtin_prefetch(&pLines[pending[n]]);
        for (std::size_t n = 0; n < nPending; ++n) keepLine(pLines[pending[n]]);
        nPending = 0;
    };
    auto pend = [&](std::uint32_t i, bool bPass) {
        pending[nPending] = i;
        nPending += bPass ? 1 : 0;
        if (nPending == kPendingLines) testPending();
    };
    // The slabs go through three steps, a chunk of them at a time, each
    // chunk a step behind the one before it: the terms of each slab and a
    // prefetch of its directory entries; those entries and a prefetch of its
    // run's keys, from the one before its start to its likely end (at most
    // kReadAheadLines); the walk. So the loads of one step do not wait for
    // one another, and by the time a chunk is walked its keys have come.
    // The slabs by slope of the sheet nearest along x, then the transposed
    // ones of the sheet nearest along y.
    const CarrierIndex::Slab* const pSlabs = index.Slabs().data();
    const CarrierIndex::Sheet& byX = index.SheetNearest(cx, false);
    const CarrierIndex::Sheet& byY = index.SheetNearest(cy, true);
    const std::size_t nShallow = byX.nShallowEnd - byX.nShallowBegin;
    const std::size_t nSlabs = nShallow + (byY.nSteepEnd - byY.nShallowEnd);
    auto slabAt = [&](std::size_t n) -> const CarrierIndex::Slab& {
        return n < nShallow ? pSlabs[byX.nShallowBegin + n] : pSlabs[byY.nShallowEnd + (n - nShallow)];
    };
    auto prepare = [&](const CarrierIndex::Slab& slab, SlabRun& run) {
        // By slope: Q = T = v + k dd - cy with dd = cx - x0. Transposed:
        // Q = w + m dd - cx with dd = cy - y0, and |T| = |k| |Q|.
        const bool bT = slab.bTransposed;
        const double dd = bT ? cy - slab.dReference : cx - slab.dReference;
        const double dOther = bT ? cx : cy;
        const double add = std::fabs(dd);
        // The slack for the keys: of v, and of k dd (by slope).
        const double e =
            slab.dValueSlack + kKeySlackUlps * (kFloatRoundoff * (slab.dMaxValue + (bT ? 0.0 : slab.dMaxSlope * add)) +
                                                kFloatSubnormalStep);
        const double dKeep = screen.KeepBound(slab.dMaxSlope, slab.dMaxIntercept, dSecondRoleUlps);
        // The rounding of t against |T| (a product and two sums), and that of
        // the ends of Q's range (two sums and a product each, and dd's own).
        const double dTMagnitude = slab.dMaxSlope * std::fabs(cx) + slab.dMaxIntercept + std::fabs(cy);
        const double dQMagnitude = 2.0 * (slab.dMaxValue + e) + 2.0 * slab.dMaxParam * add + std::fabs(dOther);
        const double dTSlack = kCarrierSlackUlps * kUnitRoundoff * dTMagnitude + kValueSlackFloor;
        const double dQSlack = kCarrierSlackUlps * kUnitRoundoff * dQMagnitude + kValueSlackFloor;
        const double dReach =
            bT ? (dKeep + dTSlack) / (slab.dMinSlope * (1.0 - kIndexKeepSlack)) + dQSlack : dKeep + dTSlack + dQSlack;
        run.bAll = !slab.bKeyed || !(dTMagnitude <= kCarrierSafeMagnitude) || !(dQMagnitude <= kCarrierSafeMagnitude) ||
                   !(dReach <= kCarrierSafeMagnitude);
        run.dd = dd;
        run.dOther = dOther;
        run.dReach = dReach;
        run.e = e;
        run.dHighPart = std::max(slab.dParamLo * dd, slab.dParamHi * dd);
        run.dLowPart = std::min(slab.dParamLo * dd, slab.dParamHi * dd);
        // Where the "before" and "after" tests turn, about: only where the
        // search for the start begins, and what is read ahead.
        run.nBucket = CarrierIndex::BucketOf(slab, dOther - dReach - run.dHighPart - e);
        run.nEndBucket = CarrierIndex::BucketOf(slab, dOther + dReach - run.dLowPart + e);
        __builtin_prefetch(&pDirectory[slab.nFirstBucket + run.nBucket]);
        __builtin_prefetch(&pDirectory[slab.nFirstBucket + std::max(run.nBucket, run.nEndBucket) + 1]);
    };
    auto locate = [&](const CarrierIndex::Slab& slab, SlabRun& run) {
        run.nStart = pDirectory[slab.nFirstBucket + run.nBucket];
        run.nLikelyEnd = pDirectory[slab.nFirstBucket + std::max(run.nBucket, run.nEndBucket) + 1];
        if (run.bAll) return;
        const std::uint32_t nFrom = run.nStart > slab.nBegin ? run.nStart - 1 : run.nStart;
        const std::uint32_t nTo = std::min(run.nLikelyEnd + 1, std::min(slab.nEnd, nFrom + kReadAheadLines));
        // A key is not a whole cache line: the prefetches step by bytes.
        const char* const pFirst = reinterpret_cast<const char*>(&pKeys[nFrom]);
        const std::size_t nBytes = (nTo - 1 - nFrom) * sizeof(CarrierIndex::Key);
        for (std::size_t nByte = 0; nByte < nBytes; nByte += kCacheLineBytes) __builtin_prefetch(pFirst + nByte);
        __builtin_prefetch(&pKeys[nTo - 1]);
    };
    auto walk = [&](const CarrierIndex::Slab& slab, const SlabRun& run) {
        if (run.bAll) {
            for (std::uint32_t i = slab.nBegin; i < slab.nEnd; ++i) pend(i, true);
            return;
        }
        const double e = run.e;
        const double dOther = run.dOther;
        const double dReach = run.dReach;
        const double dHighPart = run.dHighPart;
        const double dLowPart = run.dLowPart;
        // Q of a line: [v - e + lo(p dd) - other, v + e + hi(p dd) - other],
        // v its key.
        auto before = [&](float v) { return static_cast<double>(v) + e + dHighPart - dOther < -dReach; };
        auto after = [&](float v) { return static_cast<double>(v) - e + dLowPart - dOther > dReach; };
        const std::uint32_t* const pBuckets = pDirectory + slab.nFirstBucket;
        std::uint32_t j = run.nBucket;
        std::uint32_t i = run.nStart;
        while (i > slab.nBegin && !before(pKeys[i - 1].fValue)) i = pBuckets[--j];
        const std::uint32_t nBucketEnd = pBuckets[j + 1];
        if (nBucketEnd - i > kBucketWalkLines) {
            for (std::uint32_t n = nBucketEnd - i; n > 0;) {
                const std::uint32_t nHalf = n / 2;
                if (before(pKeys[i + nHalf].fValue)) {
                    i += nHalf + 1;
                    n -= nHalf + 1;
                } else {
                    n = nHalf;
                }
            }
        }
        // From there every line up to the likely end, then on while the
        // "after" test leaves them in (rarely any), each by its own test
        // and without a branch on it: those before the start and after
        // the end are out by the slab's test.
        const std::uint32_t nLikelyEnd = std::max(run.nLikelyEnd, i);
        if (slab.bTransposed) {
            for (; i < nLikelyEnd; ++i) {
                const float v = pKeys[i].fValue;
                const bool bBefore = before(v), bAfter = after(v);
                pend(i, !bBefore && !bAfter);
            }
            for (; i < slab.nEnd && !after(pKeys[i].fValue); ++i) pend(i, !before(pKeys[i].fValue));
            return;
        }
        // By slope each line is its own slab's test with its own k (its p).
        const double dd = run.dd;
        auto inRun = [&](const CarrierIndex::Key& key) {
            const double v = static_cast<double>(key.fValue);
            const double dPart = static_cast<double>(key.fSlope) * dd;
            const bool bBefore = v + e + dPart - dOther < -dReach;
            const bool bAfter = v - e + dPart - dOther > dReach;
            return !bBefore && !bAfter;
        };
#if defined(__SSE2__)
        // Two lines at a time, the same operations in the same order on each
        // (their two keys, v then k each, are 16 bytes in a row).
        static_assert(
            sizeof(CarrierIndex::Key) == 2 * sizeof(float) && offsetof(CarrierIndex::Key, fSlope) == sizeof(float),
            "a key is its two floats");
        {
            const __m128d vE = _mm_set1_pd(e), vOther = _mm_set1_pd(dOther), vDd = _mm_set1_pd(dd);
            const __m128d vLow = _mm_set1_pd(-dReach), vHigh = _mm_set1_pd(dReach);
            for (; i + 2 <= nLikelyEnd; i += 2) {
                const __m128 ab = _mm_loadu_ps(&pKeys[i].fValue);
                const __m128 keys = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(3, 1, 2, 0));  // v of both, then k of both
                const __m128d v = _mm_cvtps_pd(keys);
                const __m128d dPart = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(keys, keys)), vDd);
                const __m128d hi = _mm_sub_pd(_mm_add_pd(_mm_add_pd(v, vE), dPart), vOther);
                const __m128d lo = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(v, vE), dPart), vOther);
                const int nOut = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(hi, vLow), _mm_cmpgt_pd(lo, vHigh)));
                pend(i, (nOut & 1) == 0);
                pend(i + 1, (nOut & 2) == 0);
            }
        }
#endif
        for (; i < nLikelyEnd; ++i) pend(i, inRun(pKeys[i]));
        for (; i < slab.nEnd && !after(pKeys[i].fValue); ++i) pend(i, inRun(pKeys[i]));
    };
    SlabRun runs[3][kScreenChunk];
    const std::size_t nChunks = (nSlabs + kScreenChunk - 1) / kScreenChunk;
    for (std::size_t nStep = 0; nStep < nChunks + 2; ++nStep) {
        // Chunk c holds slabs [c kScreenChunk, (c + 1) kScreenChunk), its runs
        // in runs[c % 3].
        auto forChunk = [&](std::size_t c, auto step) {
            const std::size_t nFirst = c * kScreenChunk;
            const std::size_t nRuns = std::min(kScreenChunk, nSlabs - nFirst);
            for (std::size_t r = 0; r < nRuns; ++r) step(slabAt(nFirst + r), runs[c % 3][r]);
        };
        if (nStep < nChunks) forChunk(nStep, prepare);
        if (nStep >= 1 && nStep - 1 < nChunks) forChunk(nStep - 1, locate);
        if (nStep >= 2) {
            forChunk(nStep - 2, walk);
            testPending();
        }
    }
    // The vertical segments that can reach, by X0.
    const std::vector<CarrierIndex::Vertical>& verticals = index.Verticals();
    if (!verticals.empty()) {
        const double w = (dRadius + kDistanceAbsoluteSlack) * (1.0 + kVerticalWindowSlack) +
                         kVerticalWindowUlps * kUnitRoundoff * std::fabs(cx);
        const double lo = cx - w, hi = cx + w;
        auto it = std::lower_bound(verticals.begin(), verticals.end(), lo,
                                   [](const CarrierIndex::Vertical& v, double x) { return v.dStartX < x; });
        for (; it != verticals.end() && it->dStartX <= hi; ++it) keepVertical(*it);
    }
    if (kCount) *pTested += nTested;
}

// The kept segments' numbers, sorted.
template <bool kCount>
long ScreenSegmentNumbers(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                          double dSecondRoleUlps, long* pOut, long* pTested) {
    long nOut = 0;
    ScreenCarriersOf<kCount>(
        index, cursor, dRadius, screen, dSecondRoleUlps,
        [&](const CarrierIndex::Line& line) { pOut[nOut++] = static_cast<long>(line.nSegment); },
        [&](const CarrierIndex::Vertical& vertical) { pOut[nOut++] = static_cast<long>(vertical.nSegment); }, pTested);
    if (nOut >= kRadixMinCount &&
        static_cast<std::size_t>(nOut) * 2 <= index.LinesPerSheet() + index.Verticals().size())
        SortSegments(pOut, nOut, pOut + nOut);
    else
        std::sort(pOut, pOut + nOut);
    return nOut;
}

}  // namespace

long ScreenCarriers(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                    double dSecondRoleUlps, long* pOut) {
    return ScreenSegmentNumbers<false>(index, cursor, dRadius, screen, dSecondRoleUlps, pOut, nullptr);
}

long ScreenCarriersCounted(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                           double dSecondRoleUlps, long* pOut, long* pTested) {
    return ScreenSegmentNumbers<true>(index, cursor, dRadius, screen, dSecondRoleUlps, pOut, pTested);
}

void ScreenCarrierLines(const CarrierIndex& index, const D_DOT& cursor, double dRadius, const CarrierScreen& screen,
                        double dSecondRoleUlps, std::vector<const CarrierIndex::Line*>* pLines,
                        std::vector<const CarrierIndex::Vertical*>* pVerticals) {
    pLines->clear();
    pVerticals->clear();
    ScreenCarriersOf<false>(
        index, cursor, dRadius, screen, dSecondRoleUlps,
        [pLines](const CarrierIndex::Line& line) { pLines->push_back(&line); },
        [pVerticals](const CarrierIndex::Vertical& vertical) { pVerticals->push_back(&vertical); }, nullptr);
}

// As the first record of a pair a record is L1 unless it is a segment and
// its partner a line; as the second it is L2 unless it is a line and its
// partner a segment.
CrossingRoles RolesOf(int nKind, bool bFirstOfPair, bool bSecondOfPair, bool bPartnerSegments, bool bPartnerLines) {
    const bool bLine = nKind == ANALYZELINE_LINE;
    const bool bAnyPartner = bPartnerSegments || bPartnerLines;
    CrossingRoles roles;
    if (bFirstOfPair) {
        roles.bFirstLine = roles.bFirstLine || (bLine ? bAnyPartner : bPartnerSegments);
        roles.bSecondLine = roles.bSecondLine || (!bLine && bPartnerLines);
    }
    if (bSecondOfPair) {
        roles.bFirstLine = roles.bFirstLine || (bLine && bPartnerSegments);
        roles.bSecondLine = roles.bSecondLine || (bLine ? bPartnerLines : bAnyPartner);
    }
    return roles;
}

double SeedDistance(const CZemAnalyzeLine& record, const D_DOT& cursor) {
    const double dx = record.m_dotEnd.x - record.m_dotStart.x;
    const double dy = record.m_dotEnd.y - record.m_dotStart.y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0.0) || !std::isfinite(length2)) return kInfinity;
    double t = ((cursor.x - record.m_dotStart.x) * dx + (cursor.y - record.m_dotStart.y) * dy) / length2;
    if (record.m_nKind == ANALYZELINE_SEGMENT) t = std::min(1.0, std::max(0.0, t));
    const double ex = record.m_dotStart.x + t * dx - cursor.x;
    const double ey = record.m_dotStart.y + t * dy - cursor.y;
    const double d = std::sqrt(ex * ex + ey * ey);
    return d == d ? d : kInfinity;
}

// ---- The families ----------------------------------------------------------

void CrossingFamily::Clear() {
    m_polylines.clear();
    m_bAnyIndexed = false;
    m_records.clear();
}

void CrossingFamily::AddPolyline(CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount, const CarrierIndex* pCarriers) {
    m_polylines.push_back(Polyline{pLine, pDots, nCount, pCarriers});
    if (pCarriers != nullptr) m_bAnyIndexed = m_bAnyIndexed || m_polylines.back().IsIndexed();
}

void CrossingFamily::AddRecord(const CZemAnalyzeLine* pRecord) {
    if (pRecord->m_nKind == ANALYZELINE_LINE || pRecord->m_nKind == ANALYZELINE_SEGMENT) m_records.push_back(pRecord);
}

void AddPolylines(CZemSnapLineList* pLineList, CrossingFamily* pFamily) {
    const std::size_t nFirst = pFamily->m_polylines.size();
    bool bLong = false;
    ForEachVertexArray(pLineList, kMinSegmentCount,
                       [pFamily, &bLong](CZemSnapBaseLine* pLine, D_DOT* pDots, long nCount) {
                           pFamily->AddPolyline(pLine, pDots, nCount);
                           bLong = bLong || nCount >= SegmentBlocks::kMinVertices;
                       });
    // The carrier indexes once every vertex array is in hand: host code (the
    // vertex reads) may report a change and drop an index, and none runs
    // from here to the end of the search.
    for (std::size_t a = nFirst; bLong && a < pFamily->m_polylines.size(); ++a) {
        CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
        if (polyline.nCount >= SegmentBlocks::kMinVertices)
            polyline.pCarriers = CarrierIndexOf(polyline.pLine, polyline.pDots, polyline.nCount);
        pFamily->m_bAnyIndexed = pFamily->m_bAnyIndexed || polyline.IsIndexed();
    }
}

bool AddTrackingLines(CZemTracePointList* pTraceList, ExportTrackingLines pfnExport, CrossingFamily* pFamily) {
    CZemAnalyzeLineList lines;  // borrowed records
    if (!CollectTrackingLines(pTraceList, pfnExport, &lines)) return false;
    for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
        const CZemAnalyzeLine* pLine = lines.GetNext(pos);
        if (IsUsableTrackingLine(pLine)) pFamily->AddRecord(pLine);
    }
    return true;
}

// ---- The search ------------------------------------------------------------

void CrossingSearch::Clear() {
    m_first.Clear();
    m_second.Clear();
}

bool CrossingSearch::FindNearest(CrossingPairs pairs, const D_DOT* pCursor, double dAperture, CrossingPair* pWinner) {
    m_bBoundsOff = false;
    const bool bWithinFirst = pairs == CrossingPairs::kWithinFirst;
    if (m_first.IsEmpty() || (!bWithinFirst && m_second.IsEmpty())) return false;
    // Nothing is nearer than kNoCandidateDistance or inside a non-positive
    // or NaN aperture, and a cursor that is not finite is at no finite
    // distance from anything.
    const double dRadius = std::min(dAperture, kNoCandidateDistance);
    if (!(dRadius > 0.0) || pCursor == nullptr || !std::isfinite(pCursor->x) || !std::isfinite(pCursor->y))
        return false;
    const D_DOT cursor = *pCursor;

    if (bWithinFirst && m_first.m_records.empty() && m_first.m_polylines.size() == 1 &&
        m_first.m_polylines.front().IsIndexed()) {
        const CrossingFamily::Polyline& polyline = m_first.m_polylines.front();
        switch (m_self.FindNearest(polyline.pLine, polyline.pDots, polyline.nCount, *polyline.pCarriers, cursor,
                                   dRadius, pWinner)) {
            case SelfCrossingSearch::Outcome::kFound:
                return true;
            case SelfCrossingSearch::Outcome::kNone:
                return false;
            case SelfCrossingSearch::Outcome::kNotHandled:
                break;
        }
    }
    MeasureFamilies(bWithinFirst, cursor, dRadius);
    NearestCandidate<CrossingPair> nearest;
    TestPairs(&m_first.m_candidates, bWithinFirst ? nullptr : &m_second.m_candidates, cursor, dRadius, &nearest);
    if (!nearest.IsInside(dAperture)) return false;
    *pWinner = nearest.Best();
    return true;
}

// The roles of every record, the partner terms of the second roles, the
// screened segments (measured again when the final partner term could bring
// back a segment the screen left out), then the candidates; with a steep
// slope anywhere every record is a candidate at every bound.
void CrossingSearch::MeasureFamilies(bool bWithinFirst, const D_DOT& cursor, double dRadius) {
    CrossingFamily* families[2] = {&m_first, &m_second};
    const int nFamilies = bWithinFirst ? 1 : 2;
    auto partnerOf = [&](int f) -> CrossingFamily& { return *families[bWithinFirst ? f : 1 - f]; };

    for (int f = 0; f < nFamilies; ++f)
        SetRoles(families[f], partnerOf(f), bWithinFirst || f == 0, bWithinFirst || f == 1);
    const CrossingReach reach(cursor);
    bool bSteep = false;
    for (int f = 0; f < nFamilies; ++f) MeasureRecords(families[f], reach, dRadius, &bSteep);
    // Two families are screened in turn: the second's partner is screened by then.
    for (int f = 0; f < nFamilies; ++f)
        ScreenPolylines(families[f], partnerOf(f), reach, cursor, dRadius, !bWithinFirst && f == 1, &bSteep);
    for (int f = 0; f < nFamilies; ++f) families[f]->m_dPartnerTerm = partnerOf(f).m_firstLines.Term();
    for (int f = 0; f < nFamilies; ++f) {
        CrossingFamily& family = *families[f];
        if (bSteep)
            MeasureEverySegment(&family, nullptr, dRadius);
        else if (LeftOutMayReach(family))
            MeasureEverySegment(&family, &reach, dRadius);
    }
    for (int f = 0; f < nFamilies; ++f) BuildCandidates(families[f], cursor, bSteep);
    m_bBoundsOff = bSteep;
}

void CrossingFamily::FirstLines::Add(const CarrierTerms& terms) {
    if (terms.bVertical) return;
    dIntercept = std::max(dIntercept, std::fabs(terms.dIntercept));
    dSlope = std::max(dSlope, std::fabs(terms.dSlope));
}

void CrossingSearch::SetRoles(CrossingFamily* pFamily, const CrossingFamily& partner, bool bFirstOfPair,
                              bool bSecondOfPair) {
    const bool bSegments = HoldsSegments(partner.m_records, !partner.m_polylines.empty());
    const bool bLines = HoldsLines(partner.m_records);
    pFamily->m_lineRoles = RolesOf(ANALYZELINE_LINE, bFirstOfPair, bSecondOfPair, bSegments, bLines);
    pFamily->m_segmentRoles = RolesOf(ANALYZELINE_SEGMENT, bFirstOfPair, bSecondOfPair, bSegments, bLines);
    pFamily->m_firstLines = CrossingFamily::FirstLines{};
}

// Every borrowed record's reach as a first line and weight; those that can
// be first lines within the radius count for their partners' term.
void CrossingSearch::MeasureRecords(CrossingFamily* pFamily, const CrossingReach& reach, double dRadius, bool* pSteep) {
    pFamily->m_recordFirstReaches.clear();
    pFamily->m_recordWeights.clear();
    for (const CZemAnalyzeLine* pRecord : pFamily->m_records) {
        const CarrierTerms terms = MeasureCarrier(pRecord->m_dotStart, pRecord->m_dotEnd);
        *pSteep = *pSteep || terms.bSteep;
        double dFirst = 0.0, dWeight = 0.0;
        reach.Measure(terms, &dFirst, &dWeight);
        pFamily->m_recordFirstReaches.push_back(dFirst);
        pFamily->m_recordWeights.push_back(dWeight);
        if (pFamily->Roles(pRecord->m_nKind).bFirstLine && dFirst <= dRadius) pFamily->m_firstLines.Add(terms);
    }
}

// The segments that can take part in a role they play, screened and then
// measured against the partner term known now: the partner's records, and
// the partner's segments once they were screened (for pairs within one
// family, none yet). The polylines with a carrier index come second, screened
// through it against an upper bound of the final partner term when one is
// known by then (every polyline of the partner indexed, or screened already):
// none of their left-out segments can then come back, whatever the term
// grows to. Without such a bound they are walked like the others.
void CrossingSearch::ScreenPolylines(CrossingFamily* pFamily, const CrossingFamily& partner, const CrossingReach& reach,
                                     const D_DOT& cursor, double dRadius, bool bPartnerScreened, bool* pSteep) {
    pFamily->m_segments.clear();
    pFamily->m_dMinGap = kInfinity;
    pFamily->m_dScreenedSlope = 0.0;
    pFamily->m_dMinExcess = kInfinity;
    pFamily->m_dKnownTerm = partner.m_firstLines.Term();
    if (pFamily->m_polylines.empty()) return;
    const CrossingRoles roles = pFamily->m_segmentRoles;
    const double dKnownTerm = pFamily->m_dKnownTerm;
    const CarrierScreen screen(cursor, dRadius);
    const double dSecondRoleUlps = roles.bSecondLine ? CarrierScreen::SecondRoleUlps(dKnownTerm) : 0.0;
    // The screened segments of polyline a (m_screened), measured: kept when
    // they reach in a role they play against dTerm; with bTrackExcess, the
    // smallest excess of the others is kept for LeftOutMayReach.
    auto measureScreened = [&](std::size_t a, long nScreened, double dTerm, bool bTrackExcess) {
        const CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
        for (long k = 0; k < nScreened; ++k) {
            const long i = pFamily->m_screened[static_cast<std::size_t>(k)];
            const CarrierTerms terms = MeasureCarrier(polyline.pDots[i], polyline.pDots[i + 1]);
            *pSteep = *pSteep || terms.bSteep;
            double dFirst = 0.0, dWeight = 0.0;
            reach.Measure(terms, &dFirst, &dWeight);
            const bool bFirstInReach = roles.bFirstLine && dFirst <= dRadius;
            const bool bSecondInReach =
                roles.bSecondLine && CrossingReach::SecondReach(dFirst, dWeight, dTerm) <= dRadius;
            if (bFirstInReach || bSecondInReach) {
                pFamily->m_segments.push_back(CrossingFamily::Segment{a, i, dFirst, dWeight});
                if (bFirstInReach) pFamily->m_firstLines.Add(terms);
            } else if (bTrackExcess && roles.bSecondLine && dWeight > 0.0) {
                pFamily->m_dMinExcess = std::min(pFamily->m_dMinExcess, (dFirst - dRadius) / dWeight);
            }
        }
    };
    // Walks the polylines without a carrier index, or those with one.
    auto walk = [&](bool bIndexed) {
        for (std::size_t a = 0; a < pFamily->m_polylines.size(); ++a) {
            const CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
            if (polyline.IsIndexed() != bIndexed) continue;
            if (pFamily->m_screened.size() < static_cast<std::size_t>(polyline.nCount))
                pFamily->m_screened.resize(static_cast<std::size_t>(polyline.nCount));
            const long nScreened =
                ScreenSegments(polyline.pDots, polyline.nCount, screen, dSecondRoleUlps, pFamily->m_screened.data(),
                               &pFamily->m_dMinGap, &pFamily->m_dScreenedSlope);
            measureScreened(a, nScreened, dKnownTerm, true);
        }
    };
    if (!pFamily->m_bAnyIndexed) {
        // The usual case, every polyline short: the walk as it always was,
        // written out rather than through measureScreened, which measured 12 %
        // slower on the 1,000-chords case.
        for (std::size_t a = 0; a < pFamily->m_polylines.size(); ++a) {
            const CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
            if (pFamily->m_screened.size() < static_cast<std::size_t>(polyline.nCount))
                pFamily->m_screened.resize(static_cast<std::size_t>(polyline.nCount));
            const long nScreened =
                ScreenSegments(polyline.pDots, polyline.nCount, screen, dSecondRoleUlps, pFamily->m_screened.data(),
                               &pFamily->m_dMinGap, &pFamily->m_dScreenedSlope);
            for (long k = 0; k < nScreened; ++k) {
                const long i = pFamily->m_screened[static_cast<std::size_t>(k)];
                const CarrierTerms terms = MeasureCarrier(polyline.pDots[i], polyline.pDots[i + 1]);
                *pSteep = *pSteep || terms.bSteep;
                double dFirst = 0.0, dWeight = 0.0;
                reach.Measure(terms, &dFirst, &dWeight);
                const bool bFirstInReach = roles.bFirstLine && dFirst <= dRadius;
                const bool bSecondInReach =
                    roles.bSecondLine && CrossingReach::SecondReach(dFirst, dWeight, dKnownTerm) <= dRadius;
                if (bFirstInReach || bSecondInReach) {
                    pFamily->m_segments.push_back(CrossingFamily::Segment{a, i, dFirst, dWeight});
                    if (bFirstInReach) pFamily->m_firstLines.Add(terms);
                } else if (roles.bSecondLine && dWeight > 0.0) {
                    pFamily->m_dMinExcess = std::min(pFamily->m_dMinExcess, (dFirst - dRadius) / dWeight);
                }
            }
        }
    } else {
        walk(false);
        double dBound = 0.0;
        if (!PartnerTermBound(partner, bPartnerScreened || &partner == pFamily, &dBound)) {
            walk(true);
        } else {
            const double dBoundUlps = roles.bSecondLine ? CarrierScreen::SecondRoleUlps(dBound) : 0.0;
            for (std::size_t a = 0; a < pFamily->m_polylines.size(); ++a) {
                const CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
                if (!polyline.IsIndexed()) continue;
                if (pFamily->m_screened.size() < static_cast<std::size_t>(polyline.nCount))
                    pFamily->m_screened.resize(static_cast<std::size_t>(polyline.nCount));
                const long nScreened = ScreenCarriers(*polyline.pCarriers, cursor, dRadius, screen, dBoundUlps,
                                                      pFamily->m_screened.data());
                // The kept segments lie anywhere in a long array: ask for all
                // their vertices before measuring them one by one.
                for (long k = 0; k < nScreened; ++k)
                    __builtin_prefetch(&polyline.pDots[pFamily->m_screened[static_cast<std::size_t>(k)]]);
                measureScreened(a, nScreened, dBound, false);
            }
        }
        // The indexed polylines came second: back to the enumeration order
        // (already so when only one polyline was screened, the index's kept
        // segments coming out sorted).
        auto before = [](const CrossingFamily::Segment& x, const CrossingFamily::Segment& y) {
            return x.nPolyline < y.nPolyline || (x.nPolyline == y.nPolyline && x.lIndex < y.lIndex);
        };
        if (!std::is_sorted(pFamily->m_segments.begin(), pFamily->m_segments.end(), before))
            std::sort(pFamily->m_segments.begin(), pFamily->m_segments.end(), before);
    }
    *pSteep = *pSteep || pFamily->m_dScreenedSlope >= kSteepSlope;
}

// An upper bound of the partner's final term (the largest |b| and |k| of its
// first lines within the radius): its records and screened polylines are
// counted in its first lines already, an indexed polyline by the largest |b|
// and |k| over all its lines; any other polyline leaves it unknown.
bool CrossingSearch::PartnerTermBound(const CrossingFamily& partner, bool bPartnerWalked, double* pBound) {
    double dIntercept = partner.m_firstLines.dIntercept;
    double dSlope = partner.m_firstLines.dSlope;
    for (const CrossingFamily::Polyline& polyline : partner.m_polylines) {
        if (polyline.IsIndexed()) {
            dIntercept = std::max(dIntercept, polyline.pCarriers->MaxIntercept());
            dSlope = std::max(dSlope, polyline.pCarriers->MaxSlope());
        } else if (!bPartnerWalked) {
            return false;
        }
    }
    *pBound = CrossingReach::PartnerTerm(dIntercept, dSlope);
    return true;
}

// Whether a segment left out may still reach as the second line, now that
// its allowance grew with the partner's segments after the screen: one that
// comes that close (rarely) has every segment measured again.
bool CrossingSearch::LeftOutMayReach(const CrossingFamily& family) {
    if (family.m_polylines.empty() || !family.m_segmentRoles.bSecondLine) return false;
    if (!(family.m_dPartnerTerm > family.m_dKnownTerm)) return false;
    const double dPartnerPart = CrossingReach::SecondReach(0.0, 1.0, family.m_dPartnerTerm);
    return family.m_dMinExcess <= -dPartnerPart * (1.0 + kSecondRoleCheckSlack) ||
           family.m_dMinGap <= CarrierScreen::SecondRoleAllowance(family.m_dPartnerTerm, family.m_dScreenedSlope);
}

// Every usable segment measured without the screen, kept when it reaches in
// a role it plays against the final partner term; with pReach null (the
// bounds off) every usable segment.
void CrossingSearch::MeasureEverySegment(CrossingFamily* pFamily, const CrossingReach* pReach, double dRadius) {
    pFamily->m_segments.clear();
    const CrossingRoles roles = pFamily->m_segmentRoles;
    for (std::size_t a = 0; a < pFamily->m_polylines.size(); ++a) {
        const CrossingFamily::Polyline& polyline = pFamily->m_polylines[a];
        for (long i = 0; i + 1 < polyline.nCount; ++i) {
            if (!IsUsableSegment(polyline.pDots[i], polyline.pDots[i + 1])) continue;
            double dFirst = -kInfinity, dWeight = 0.0;
            if (pReach != nullptr) {
                pReach->Measure(MeasureCarrier(polyline.pDots[i], polyline.pDots[i + 1]), &dFirst, &dWeight);
                const bool bFirstInReach = roles.bFirstLine && dFirst <= dRadius;
                const bool bSecondInReach =
                    roles.bSecondLine &&
                    CrossingReach::SecondReach(dFirst, dWeight, pFamily->m_dPartnerTerm) <= dRadius;
                if (!bFirstInReach && !bSecondInReach) continue;
            }
            pFamily->m_segments.push_back(CrossingFamily::Segment{a, i, dFirst, dWeight});
        }
    }
}

// The family's candidates in enumeration order: a record for each segment
// that takes part, then its borrowed records, each with its reach in the
// roles it plays against the final partner term and +infinity for a role it
// never plays; with the bounds off every record is tried at every bound.
void CrossingSearch::BuildCandidates(CrossingFamily* pFamily, const D_DOT& cursor, bool bBoundsOff) {
    std::vector<CZemAnalyzeLine>& records = pFamily->m_segmentRecords;
    std::vector<CrossingCandidate>& candidates = pFamily->m_candidates;
    records.clear();
    candidates.clear();
    records.resize(pFamily->m_segments.size());
    candidates.reserve(pFamily->m_segments.size() + pFamily->m_records.size());
    auto reaches = [&](const CZemAnalyzeLine* pRecord, double dFirst, double dWeight) {
        const CrossingRoles& roles = pFamily->Roles(pRecord->m_nKind);
        CrossingCandidate candidate{pRecord, kInfinity, kInfinity, SeedDistance(*pRecord, cursor)};
        if (bBoundsOff) {
            candidate.dFirstReach = candidate.dSecondReach = -kInfinity;
        } else {
            if (roles.bFirstLine) candidate.dFirstReach = dFirst;
            if (roles.bSecondLine)
                candidate.dSecondReach = CrossingReach::SecondReach(dFirst, dWeight, pFamily->m_dPartnerTerm);
        }
        return candidate;
    };
    for (std::size_t k = 0; k < pFamily->m_segments.size(); ++k) {
        const CrossingFamily::Segment& segment = pFamily->m_segments[k];
        const CrossingFamily::Polyline& polyline = pFamily->m_polylines[segment.nPolyline];
        CZemAnalyzeLine& record = records[k];
        SetAnalyzeLine(&polyline.pDots[segment.lIndex], &polyline.pDots[segment.lIndex + 1], ANALYZELINE_SEGMENT,
                       &record);
        record.m_pSnapLine = polyline.pLine;
        record.m_lSection = segment.lIndex;
        candidates.push_back(reaches(&record, segment.dFirstReach, segment.dWeight));
    }
    for (std::size_t i = 0; i < pFamily->m_records.size(); ++i)
        candidates.push_back(
            reaches(pFamily->m_records[i], pFamily->m_recordFirstReaches[i], pFamily->m_recordWeights[i]));
}

void CrossingSearch::TestPairs(std::vector<CrossingCandidate>* pFirst, std::vector<CrossingCandidate>* pSecond,
                               const D_DOT& cursor, double dRadius, NearestCandidate<CrossingPair>* pNearest) {
    double dBound = dRadius;
    Compact(pFirst, dBound);
    if (pSecond != nullptr) Compact(pSecond, dBound);
    // A tighter bound: the distance of a real pair among the records nearest
    // the cursor (the winner is at most that far).
    for (std::size_t nSeeds : kSeedRounds) {
        if (PairCount(*pFirst, pSecond) <= kDirectPairs) break;
        const double dSeedBound = SeedBound(*pFirst, pSecond, nSeeds, cursor, dBound);
        if (dSeedBound < dBound) {
            dBound = dSeedBound;
            Compact(pFirst, dBound);
            if (pSecond != nullptr) Compact(pSecond, dBound);
        }
    }

    const bool bOneList = pSecond == nullptr;
    if (bOneList && PairCount(*pFirst, nullptr) > kDirectPairs && TestSegmentPairs(*pFirst, cursor, dBound, pNearest))
        return;
    const std::vector<CrossingCandidate>& first = *pFirst;
    const std::vector<CrossingCandidate>& second = bOneList ? *pFirst : *pSecond;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const CrossingCandidate& a = first[i];
        if (LeastReach(a) > std::min(dBound, pNearest->BestDistance())) continue;
        for (std::size_t j = bOneList ? i + 1 : 0; j < second.size(); ++j) {
            const CrossingCandidate& b = second[j];
            if (PairReach(a, b) > std::min(dBound, pNearest->BestDistance())) continue;
            D_DOT crossing;
            if (!IntersectAnalyzeLine(a.pRecord, b.pRecord, &crossing)) continue;
            pNearest->Offer(CalcDotDistance(&crossing, &cursor), CrossingPair{a.pRecord, b.pRecord, crossing});
        }
    }
}

// Pairs within one list of segment records, with the side bound of
// ZemSegmentPairs.h besides the reaches: the records whose segment lies at
// least the radius away from the cursor along x ("far") can only be the
// second of a pair whose first has nearly their slope, so for each first
// record they are looked up in a list sorted by slope, within the window
// outside which the bound rules every one of them out; the others ("near")
// are tried as before. The pairs tried are the plain loop's minus some, in
// its order (i, then j, ascending), each skipped one provably beyond the
// bound. False, having tested nothing, when the side bound does not apply or
// too few records lie away from the cursor for it to pay.
bool CrossingSearch::TestSegmentPairs(const std::vector<CrossingCandidate>& list, const D_DOT& cursor, double dBound,
                                      NearestCandidate<CrossingPair>* pNearest) {
    // Worth it only where many records lie away from the cursor along x
    // (a rough count: which loop runs changes nothing but the time).
    std::size_t nAway = 0;
    for (const CrossingCandidate& candidate : list) {
        const D_DOT& a = candidate.pRecord->m_dotStart;
        const D_DOT& z = candidate.pRecord->m_dotEnd;
        if (std::min(a.x, z.x) - cursor.x > dBound || cursor.x - std::max(a.x, z.x) > dBound) ++nAway;
    }
    if (nAway * kSideAwayShare < list.size()) return false;
    m_sideRecords.clear();
    for (const CrossingCandidate& candidate : list) m_sideRecords.push_back(candidate.pRecord);
    if (!m_sideBound.Prepare(m_sideRecords, cursor, dBound)) return false;
    const std::size_t n = list.size();
    // Far: lines at least dBound away along x, by slope; near: the rest, ascending.
    m_near.clear();
    m_far.clear();
    double dFarGap = kInfinity, dFarSlack = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const SideTerms& terms = m_sideBound.Terms(j);
        if (terms.bLine && terms.dGap >= dBound) {
            m_far.push_back(SlopeEntry{terms.dSlope, j});
            dFarGap = std::min(dFarGap, terms.dGap);
            dFarSlack = std::max(dFarSlack, terms.dOwnSlack);
        } else {
            m_near.push_back(j);
        }
    }
    std::sort(m_far.begin(), m_far.end(), [](const SlopeEntry& x, const SlopeEntry& y) { return x.dSlope < y.dSlope; });
    auto test = [&](const CrossingCandidate& a, const SideTerms& aTerms, std::size_t j) {
        const CrossingCandidate& b = list[j];
        if (PairReach(a, b) > std::min(dBound, pNearest->BestDistance())) return;
        if (SegmentPairBound::Beyond(aTerms, m_sideBound.Terms(j))) return;
        D_DOT crossing;
        if (!IntersectAnalyzeLine(a.pRecord, b.pRecord, &crossing)) return;
        pNearest->Offer(CalcDotDistance(&crossing, &cursor), CrossingPair{a.pRecord, b.pRecord, crossing});
    };
    for (std::size_t i = 0; i < n; ++i) {
        const CrossingCandidate& a = list[i];
        if (LeastReach(a) > std::min(dBound, pNearest->BestDistance())) continue;
        const SideTerms& aTerms = m_sideBound.Terms(i);
        if (!aTerms.bLine || m_far.empty()) {
            // No window: every later record, as the plain loop.
            for (std::size_t j = i + 1; j < n; ++j) test(a, aTerms, j);
            continue;
        }
        // The far records outside the window are all beyond the bound:
        // |k_i - k_j| > w, their gap at least dFarGap, their slack at most
        // dFarSlack.
        const double w = (aTerms.dSideSlack + aTerms.dOwnSlack + dFarSlack) * (1.0 + kSidePruneSlack) /
                             (dFarGap * (1.0 - kSidePruneSlack)) * (1.0 + kSideWindowSlack) +
                         kSideTinySlack;
        const double lo = aTerms.dSlope - w, hi = aTerms.dSlope + w;
        m_window.clear();
        for (auto it = std::lower_bound(m_far.begin(), m_far.end(), lo,
                                        [](const SlopeEntry&e, double x) { return e.dSlope < x; });
             it != m_far.end() && !(it->dSlope > hi); ++it)
            if (it->nIndex > i) m_window.push_back(it->nIndex);
        std::sort(m_window.begin(), m_window.end());
        // The near records after i and the window, merged in index order.
        auto nearIt = std::upper_bound(m_near.begin(), m_near.end(), i);
        auto farIt = m_window.begin();
        while (nearIt != m_near.end() || farIt != m_window.end()) {
            if (farIt == m_window.end() || (nearIt != m_near.end() && *nearIt < *farIt))
                test(a, aTerms, *nearIt++);
            else
                test(a, aTerms, *farIt++);
        }
    }
    return true;
}

double CrossingSearch::SeedBound(const std::vector<CrossingCandidate>& first,
                                 const std::vector<CrossingCandidate>* pSecond, std::size_t nSeeds, const D_DOT& cursor,
                                 double dBound) {
    PickSeeds(first, nSeeds, &m_firstSeeds);
    const std::vector<CrossingCandidate>& second = pSecond != nullptr ? *pSecond : first;
    if (pSecond != nullptr) PickSeeds(*pSecond, nSeeds, &m_secondSeeds);
    const std::vector<std::size_t>& secondSeeds = pSecond != nullptr ? m_secondSeeds : m_firstSeeds;
    for (std::size_t a = 0; a < m_firstSeeds.size(); ++a) {
        for (std::size_t b = pSecond != nullptr ? 0 : a + 1; b < secondSeeds.size(); ++b) {
            // Only pairs of the enumeration: in one list, the earlier record first.
            const CrossingCandidate& x = first[m_firstSeeds[a]];
            const CrossingCandidate& y = second[secondSeeds[b]];
            D_DOT crossing;
            if (!IntersectAnalyzeLine(x.pRecord, y.pRecord, &crossing)) continue;
            const double d = CalcDotDistance(&crossing, &cursor);
            if (d < dBound) dBound = d;
        }
    }
    return dBound;
}

void CrossingSearch::PickSeeds(const std::vector<CrossingCandidate>& candidates, std::size_t nSeeds,
                               std::vector<std::size_t>* pSeeds) {
    pSeeds->clear();
    m_order.clear();
    for (std::size_t i = 0; i < candidates.size(); ++i) m_order.push_back(i);
    if (m_order.size() > nSeeds) {
        std::nth_element(m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(nSeeds), m_order.end(),
                         [&](std::size_t x, std::size_t y) { return candidates[x].dSeed < candidates[y].dSeed; });
        m_order.resize(nSeeds);
    }
    std::sort(m_order.begin(), m_order.end());
    pSeeds->assign(m_order.begin(), m_order.end());
}

void FillCrossingResult(CZemBaseSnapTool* pTool, const CrossingPair& winner, CZemSnapResult* pResult) {
    ResultFill fill(pResult);
    pResult->SetBaseSnapTool(pTool);
    pResult->AppendLine(winner.pFirst->m_pSnapLine, winner.pFirst->m_lSection);
    pResult->AppendLine(winner.pSecond->m_pSnapLine, winner.pSecond->m_lSection);
    pResult->SetPosition(&winner.position);
    fill.Commit();
}

}  // namespace zem
