/*
 * Sorts a tracking point's polar lines by angle once, so that a query for the lines near the
 * cursor is a binary search instead of a walk over all of them. Build files each usable record
 * either under its angle or in a list that every query returns, and gathers the maxima from which
 * Window widens its answer. The record pointers are borrowed, so the owner must call Clear before
 * it deletes the records.
 */
#include "tracking/ZemPolarLineView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/ZemTolerance.h"

namespace zem {

namespace {

constexpr double kHalfPi = kPi / 2.0;

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself, so a NaN origin does not
// force a rebuild on every query.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool IsFinitePoint(const D_DOT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double MagnitudeOf(const D_DOT& p) { return std::max(std::fabs(p.x), std::fabs(p.y)); }

}  // namespace

bool IsUsableTrackingLine(const CZemAnalyzeLine* pLine) {
    if (pLine == nullptr || pLine->m_nKind == ANALYZELINE_NONE || pLine->m_pSnapLine == nullptr) return false;
    const double dx = pLine->m_dotEnd.x - pLine->m_dotStart.x;
    const double dy = pLine->m_dotEnd.y - pLine->m_dotStart.y;
    // One infinite coordinate still passes with an infinite length, which is why Build tests the
    // end point for finiteness itself.
    return std::sqrt(dx * dx + dy * dy) >= kMinLineLength;
}

void PolarLineView::Clear() {
    m_bBuilt = false;
    m_nListCount = 0;
    m_pListHead = nullptr;
    m_pListTail = nullptr;
    m_records.clear();
    m_entries.clear();
    m_irregular.clear();
    m_origin = D_DOT{0.0, 0.0};
    m_bOriginFinite = false;
    m_dWindowSlope = 0.0;
    m_dVerticalTilt = 0.0;
    m_dMaxSlope = 0.0;
    m_dMaxIntercept = 0.0;
    m_dMagnitude = 0.0;
}

void PolarLineView::Build(const CZemAnalyzeLineList& lines, const D_DOT& origin) {
    Clear();
    try {
        m_origin = origin;
        m_bOriginFinite = IsFinitePoint(origin);
        m_dMagnitude = MagnitudeOf(origin);
        m_records.reserve(static_cast<std::size_t>(lines.GetCount()));
        m_entries.reserve(static_cast<std::size_t>(lines.GetCount()));
        for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
            const CZemAnalyzeLine* pLine = lines.GetNext(pos);
            if (!IsUsableTrackingLine(pLine)) continue;
            // The index counts usable records, not list positions: with the second of four records
            // unusable, the fourth gets index 2.
            const auto nIndex = static_cast<std::uint32_t>(m_records.size());
            m_records.push_back(pLine);
            const D_DOT& start = pLine->m_dotStart;
            const D_DOT& end = pLine->m_dotEnd;
            m_dMagnitude = std::max(m_dMagnitude, std::max(MagnitudeOf(start), MagnitudeOf(end)));

            bool bRegular =
                m_bOriginFinite && IsFinitePoint(end) && SameBits(start.x, origin.x) && SameBits(start.y, origin.y);
            double dAngle = kHalfPi;
            // The tilt is relative to the height: for a record taken as vertical, |dx| = 2e-10
            // over |dy| = 1 is windowed, but over |dy| = 0.1 it gives 2e-9 and is always listed.
            if (std::fabs(start.x - end.x) < kAxisTolerance) {
                const double dTilt = std::fabs(end.x - start.x) / std::fabs(end.y - start.y);
                bRegular = bRegular && dTilt <= kPolarMaxVerticalTilt;
                if (bRegular) m_dVerticalTilt = std::max(m_dVerticalTilt, dTilt);
            } else {
                // Keep these expressions as they are: the window's guarantee holds for exactly the
                // k and b that the crossing kernel computes.
                const double k = (start.y - end.y) / (start.x - end.x);
                const double b = start.y - k * start.x;
                if (std::isfinite(k)) m_dMaxSlope = std::max(m_dMaxSlope, std::fabs(k));
                if (std::isfinite(b)) m_dMaxIntercept = std::max(m_dMaxIntercept, std::fabs(b));
                bRegular = bRegular && std::fabs(k) <= kPolarMaxWindowSlope;
                if (bRegular) {
                    m_dWindowSlope = std::max(m_dWindowSlope, std::fabs(k));
                    dAngle = std::atan(k);
                    // Opposite directions are one line, so k = -1 gives -pi/4 and is stored as 3
                    // pi/4.
                    if (dAngle < 0.0) dAngle += kPi;
                }
            }
            if (bRegular)
                m_entries.push_back(Entry{dAngle, nIndex});
            else
                m_irregular.push_back(nIndex);
        }
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.dAngle < b.dAngle || (a.dAngle == b.dAngle && a.nIndex < b.nIndex);
        });
        // Set only after the sort, together with the list's identity that IsBuiltFrom compares.
        m_bBuilt = true;
        m_nListCount = lines.GetCount();
        m_pListHead = lines.IsEmpty() ? nullptr : lines.GetHead();
        m_pListTail = lines.IsEmpty() ? nullptr : lines.GetTail();
    } catch (...) {
        Clear();
        throw;
    }
}

bool PolarLineView::IsBuiltFrom(const CZemAnalyzeLineList& lines, const D_DOT& origin) const {
    if (!m_bBuilt || lines.GetCount() != m_nListCount || !SameBits(origin.x, m_origin.x) ||
        !SameBits(origin.y, m_origin.y))
        return false;
    // Only addresses are compared, so a change to a record in place goes unnoticed.
    return lines.IsEmpty() || (lines.GetHead() == m_pListHead && lines.GetTail() == m_pListTail);
}

void PolarLineView::AppendRange(double dLow, double dHigh, std::vector<std::uint32_t>* pOut) const {
    // Needs the order Build sorted; both ends of the range are inclusive.
    auto first = std::lower_bound(m_entries.begin(), m_entries.end(), dLow,
                                  [](const Entry& e, double d) { return e.dAngle < d; });
    for (; first != m_entries.end() && first->dAngle <= dHigh; ++first) pOut->push_back(first->nIndex);
}

void PolarLineView::Window(const D_DOT& cursor, double dReach, std::vector<std::uint32_t>* pOut) const {
    // *pOut may already hold indices; only those added from here on are sorted.
    const std::size_t nStart = pOut->size();
    auto listAll = [&] {
        for (std::uint32_t i = 0; i < m_records.size(); ++i) pOut->push_back(i);
    };
    if (m_entries.empty() || !m_bOriginFinite || !IsFinitePoint(cursor)) return listAll();

    const double dx = cursor.x - m_origin.x;
    const double dy = cursor.y - m_origin.y;
    // An offset that overflows has lost its direction.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return listAll();
    const double dOffset =
        kPolarOffsetUlps * kUnitRoundoff * (m_dWindowSlope * std::fabs(m_origin.x) + std::fabs(m_origin.y)) +
        kPolarOffsetFloor;
    // Shortening the distance and enlarging the ratio both err towards a wider window.
    const double dLength = std::hypot(dx, dy) * (1.0 - kPolarRatioSlack);
    const double dRatio = (dReach + dOffset) / dLength * (1.0 + kPolarRatioSlack);
    // Negated so that a NaN ratio also lists everything. A reach of 10 at distance 15 gives about
    // 0.67 and lists all; at distance 100 it gives 0.1 and is windowed.
    if (!(dRatio < kPolarWindowMaxRatio)) return listAll();

    const double dAlpha = std::asin(dRatio) * (1.0 + kPolarAsinSlack) + m_dVerticalTilt + kPolarAngleSlack;
    // With phi = 0.05 and alpha = 0.1, the copy shifted by +pi covers about 3.09 to 3.29 and so
    // finds a line stored at 3.12.
    double dPhi = std::atan2(dy, dx);
    if (dPhi < 0.0) dPhi += kPi;
    // phi and phi + pi are one direction modulo pi; the copies shifted by pi
    // catch the windows that cross 0 or pi.
    for (double dCenter : {dPhi - kPi, dPhi, dPhi + kPi}) AppendRange(dCenter - dAlpha, dCenter + dAlpha, pOut);
    pOut->insert(pOut->end(), m_irregular.begin(), m_irregular.end());
    // Hits arrive in angle order with the irregular ones last; sorting by index restores the
    // list's order.
    std::sort(pOut->begin() + static_cast<std::ptrdiff_t>(nStart), pOut->end());
}

}  // namespace zem
