// A painting proxy that records what the library asks it to paint: a marker
// for each kind of snap (the curve and base-point snaps' too) at its
// position, and the tracking lines from their vertex to the snapped
// position. The library paints from inside Snap, when a host has nothing to
// paint on; a host draws the record afterwards. zemsnap's SVG picture and the viewer's overlay are
// drawn from it.
#pragma once

#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemsnap {

class CZemPaintRecorder : public CZemPaintProxy {
public:
    // One per painting operation that marks a point.
    enum class Marker {
        Vertex,
        Midpoint,
        Intersection,
        Foot,
        Point,
        Trace,
        ArcEnd,
        Center,
        Quadrant,
        ArcMidpoint,
        NearCurve,
        Tangent,       // a tangent point, seen from the base point
        Perpendicular  // the perpendicular from the base point; Foot is the cursor's
    };
    struct MarkerRecord {
        Marker kind;
        D_DOT position;
    };
    struct LineRecord {
        bool bPolar;  // a polar line; else an extension line
        D_DOT from;
        D_DOT to;
    };

    int PaintPortPnt(D_DOT* pPos) override { return AddMarker(Marker::Vertex, pPos); }
    int PaintArcEndPnt(D_DOT* pPos) override { return AddMarker(Marker::ArcEnd, pPos); }
    int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(false, pFrom, pTo); }
    int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(true, pFrom, pTo); }
    int PaintIntersectPnt(D_DOT* pPos) override { return AddMarker(Marker::Intersection, pPos); }
    int PaintTracePnt(D_DOT* pPos) override { return AddMarker(Marker::Trace, pPos); }
    int PaintMidPnt(D_DOT* pPos) override { return AddMarker(Marker::Midpoint, pPos); }
    int PaintFootPnt(D_DOT* pPos) override { return AddMarker(Marker::Foot, pPos); }
    int PaintPoint(D_DOT* pPos) override { return AddMarker(Marker::Point, pPos); }
    int PaintCenterPnt(D_DOT* pPos) override { return AddMarker(Marker::Center, pPos); }
    int PaintQuadrantPnt(D_DOT* pPos) override { return AddMarker(Marker::Quadrant, pPos); }
    int PaintArcMidPnt(D_DOT* pPos) override { return AddMarker(Marker::ArcMidpoint, pPos); }
    int PaintNearCurvePnt(D_DOT* pPos) override { return AddMarker(Marker::NearCurve, pPos); }
    int PaintTangentPnt(D_DOT* pPos) override { return AddMarker(Marker::Tangent, pPos); }
    int PaintPerpendicularPnt(D_DOT* pPos) override { return AddMarker(Marker::Perpendicular, pPos); }

    // Forgets the record.
    void Clear() {
        m_markers.clear();
        m_lines.clear();
    }
    const std::vector<MarkerRecord>& Markers() const { return m_markers; }
    const std::vector<LineRecord>& Lines() const { return m_lines; }

private:
    // 1 when recorded; 0 (and nothing recorded) for a null position.
    int AddMarker(Marker kind, const D_DOT* pPos) {
        if (pPos == nullptr) return 0;
        m_markers.push_back(MarkerRecord{kind, *pPos});
        return 1;
    }
    int AddLine(bool bPolar, const D_DOT* pFrom, const D_DOT* pTo) {
        if (pFrom == nullptr || pTo == nullptr) return 0;
        m_lines.push_back(LineRecord{bPolar, *pFrom, *pTo});
        return 1;
    }

    std::vector<MarkerRecord> m_markers;
    std::vector<LineRecord> m_lines;
};

}  // namespace zemsnap
