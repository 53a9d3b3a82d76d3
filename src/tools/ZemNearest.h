// The nearest-candidate search every tool shares, so that the tie rule lives
// in one place: a candidate replaces the best only when strictly nearer (the
// first visited wins ties), and the search succeeds only when a candidate was
// chosen and the aperture is strictly greater than its distance.
#pragma once

#include <algorithm>

#include "geometry/ZemTolerance.h"

namespace zem {

template <class Candidate>
class NearestCandidate {
public:
    // True when the candidate became the best.
    bool Offer(double dDistance, const Candidate& candidate) {
        if (!(dDistance < m_dBest)) return false;
        m_dBest = dDistance;
        m_best = candidate;
        m_bChosen = true;
        return true;
    }
    bool IsInside(double dAperture) const { return m_bChosen && dAperture > m_dBest; }
    bool HasCandidate() const { return m_bChosen; }
    double BestDistance() const { return m_dBest; }
    const Candidate& Best() const { return m_best; }

private:
    double m_dBest = kNoCandidateDistance;
    Candidate m_best{};
    bool m_bChosen = false;
};

// Prefilters that skip a candidate before its distance is taken. Each skips
// only candidates whose distance, as CalcDotDistance would compute it, is at
// or beyond the aperture; such a candidate can never be the winner of a
// search that succeeds, so skipping it changes no result, ties included.

// Rounding slack of SquaredReach: fl(r * r) is within one rounding of r^2,
// far inside this factor.
constexpr double kSquaredReachSlack = 1.0 + 0x1p-40;

// A candidate whose squared distance dx * dx + dy * dy (the expression
// CalcDotDistance takes the root of, with the same dx and dy) exceeds this
// has a distance of at least the aperture: sqrt and its rounding are
// monotone. A NaN aperture gives NaN, which skips nothing.
inline double SquaredReach(double dAperture) {
    const double r = std::min(dAperture, kNoCandidateDistance);
    return r * r * kSquaredReachSlack;
}

// Slack of AxisReach: the distance of a foot is at least its offset along
// one axis, up to a few roundings of the subtraction and the root.
constexpr double kAxisReachSlack = 1.0 + 0x1p-30;
// Covers offsets so small that their squares lose precision.
constexpr double kAxisReachFloor = 1e-140;

// A foot whose coordinate along one axis differs from the cursor's by more
// than this lies at or beyond the aperture.
inline double AxisReach(double dAperture) {
    return std::min(dAperture, kNoCandidateDistance) * kAxisReachSlack + kAxisReachFloor;
}

}  // namespace zem
