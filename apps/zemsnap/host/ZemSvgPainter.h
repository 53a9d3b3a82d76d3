// A painting proxy that draws into an SVG picture.
//
// It records what the library asks it to paint during a replay (a marker for
// each kind of snap, the tracking lines from their vertex to the snapped
// position) and, as a replay listener, the cursor path and the tracking
// points acquired and released. Render draws all of it over the drawing,
// drawing y growing upward.
#pragma once

#include <string>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemReplay.h"

namespace zemsnap {

class CZemSvgPainter : public CZemPaintProxy, public IReplayListener {
public:
    enum class Marker { Vertex, Midpoint, Intersection, Foot, Point, Trace };

    int PaintPortPnt(D_DOT* pPos) override { return AddMarker(Marker::Vertex, pPos); }
    int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(false, pFrom, pTo); }
    int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(true, pFrom, pTo); }
    int PaintIntersectPnt(D_DOT* pPos) override { return AddMarker(Marker::Intersection, pPos); }
    int PaintTracePnt(D_DOT* pPos) override { return AddMarker(Marker::Trace, pPos); }
    int PaintMidPnt(D_DOT* pPos) override { return AddMarker(Marker::Midpoint, pPos); }
    int PaintFootPnt(D_DOT* pPos) override { return AddMarker(Marker::Foot, pPos); }
    int PaintPoint(D_DOT* pPos) override { return AddMarker(Marker::Point, pPos); }

    void OnTrace(int event, bool bAdded, const D_DOT& position) override;
    void OnMove(const MoveRecord& record) override;
    void OnEventDone(int, const Event&, const std::vector<D_DOT>&) override {}

    // The whole picture: the geometry, then the cursor path, the tracking
    // lines, the markers and the tracking points, with a legend.
    std::string Render(const Geometry& geometry, const std::string& title) const;

private:
    struct MarkerRecord {
        Marker kind;
        D_DOT position;
    };
    struct LineRecord {
        bool bPolar;
        D_DOT from;
        D_DOT to;
    };
    struct TraceRecord {
        bool bAdded;
        D_DOT position;
    };

    int AddMarker(Marker kind, const D_DOT* pPos);
    int AddLine(bool bPolar, const D_DOT* pFrom, const D_DOT* pTo);

    std::vector<MarkerRecord> m_markers;
    std::vector<LineRecord> m_lines;
    std::vector<D_DOT> m_cursors;
    std::vector<std::pair<D_DOT, D_DOT>> m_jumps;  // cursor, snapped position
    std::vector<TraceRecord> m_traces;
};

}  // namespace zemsnap
