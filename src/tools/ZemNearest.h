// The nearest-candidate search every tool shares, so that the tie rule lives
// in one place: a candidate replaces the best only when strictly nearer (the
// first visited wins ties), and the search succeeds only when a candidate was
// chosen and the aperture is strictly greater than its distance.
#pragma once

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

}  // namespace zem
