// How long each move's Snap took in a replay, summarised for `zemsnap replay
// --timing`: the count of moves and the 50th and 99th percentiles of the
// time one Snap call took (the library's work only; the replay's own
// bookkeeping is not counted).
#pragma once

#include <ostream>
#include <vector>

#include "host/ZemReplay.h"

namespace zemsnap {

class TimingListener : public IReplayListener {
public:
    void OnTrace(int, bool, const D_DOT&) override {}
    void OnMove(const MoveRecord& record) override { m_seconds.push_back(record.snapSeconds); }
    void OnEventDone(int, const Event&, const std::vector<D_DOT>&) override {}

    // One line: "timing: N moves, Snap p50 X us, p99 Y us" (percentiles by
    // the nearest rank; "timing: no moves" when there were none).
    void Report(std::ostream& out) const;

private:
    std::vector<double> m_seconds;
};

}  // namespace zemsnap
