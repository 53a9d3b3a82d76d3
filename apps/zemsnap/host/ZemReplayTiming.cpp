/*
 * Collects the Snap time of each move in a replay and prints the median and the 99th percentile in
 * microseconds.
 */
#include "host/ZemReplayTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zemsnap {

namespace {

// Needs a non-empty ascending list. The rank ceil(q * n) is clamped to 1..n: five samples at q
// 0.50 give ceil(2.5) = 3, so sorted[2].
double NearestRank(const std::vector<double>& sorted, double q) {
    const std::size_t rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

}  // namespace

void TimingListener::Report(std::ostream& out) const {
    if (m_seconds.empty()) {
        out << "timing: no moves\n";
        return;
    }
    std::vector<double> sorted = m_seconds;
    std::sort(sorted.begin(), sorted.end());
    char text[128];
    std::snprintf(text, sizeof text, "timing: %zu moves, Snap p50 %.1f us, p99 %.1f us\n", sorted.size(),
                  NearestRank(sorted, 0.50) * 1e6, NearestRank(sorted, 0.99) * 1e6);
    out << text;
}

}  // namespace zemsnap
