// A painting proxy that draws into an SVG picture.
//
// It records what the library asks it to paint during a replay (as every
// CZemPaintRecorder does) and, as a replay listener, the cursor path, the
// base points set and the tracking points acquired and released. Render
// draws all of it over the drawing (arcs and circles as curves), drawing y
// growing upward.
#pragma once

#include <string>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemPaintRecorder.h"
#include "host/ZemReplay.h"

namespace zemsnap {

class CZemSvgPainter : public CZemPaintRecorder, public IReplayListener {
public:
    void OnTrace(int event, bool bAdded, const D_DOT& position) override;
    void OnMove(const MoveRecord& record) override;
    void OnEventDone(int event, const Event& e, const std::vector<D_DOT>& tracePoints) override;

    // The whole picture: the geometry, then the cursor path, the tracking
    // lines, the markers, the base points set and the tracking points, with
    // a legend (a second row for the curve snaps when the geometry has arcs,
    // and for the base-point snaps when the run has a base point).
    std::string Render(const Geometry& geometry, const std::string& title) const;

private:
    struct TraceRecord {
        bool bAdded;
        D_DOT position;
    };

    std::vector<D_DOT> m_cursors;
    std::vector<std::pair<D_DOT, D_DOT>> m_jumps;  // cursor, snapped position
    std::vector<TraceRecord> m_traces;
    std::vector<D_DOT> m_bases;  // every base point set, in event order
};

}  // namespace zemsnap
