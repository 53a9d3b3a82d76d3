// The viewer's painting proxy. The library calls it from inside Snap, when
// there is nothing to paint on yet: it records what it is asked to draw (a
// marker for each kind of snap, the tracking lines from their vertex to the
// snapped position), and the canvas replays the record with QPainter in its
// paint event, over the cached picture of the drawing.
#pragma once

#include <vector>

#include <QColor>
#include <QPainter>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemViewTransform.h"

namespace zemviewer {

// Colours of what the overlay draws; the tests look for them in the picture.
struct OverlayColors {
    static QColor Background() { return QColor(24, 26, 31); }
    static QColor Drawing() { return QColor(196, 202, 210); }
    static QColor PointEntity() { return QColor(236, 120, 110); }
    static QColor Marker() { return QColor(255, 190, 0); }
    static QColor ExtensionLine() { return QColor(60, 220, 100); }
    static QColor PolarLine() { return QColor(90, 170, 255); }
    static QColor TracePoint() { return QColor(255, 90, 220); }
    static QColor Crosshair() { return QColor(235, 235, 235); }
};

class CZemQtPainter : public CZemPaintProxy {
public:
    enum class Marker { Vertex, Midpoint, Intersection, Foot, Point, Trace };
    struct MarkerRecord {
        Marker kind;
        D_DOT position;
    };
    struct LineRecord {
        bool bPolar;
        D_DOT from;
        D_DOT to;
    };

    CZemQtPainter() = default;
    CZemQtPainter(const CZemQtPainter&) = delete;
    CZemQtPainter& operator=(const CZemQtPainter&) = delete;
    virtual ~CZemQtPainter() = default;

    int PaintPortPnt(D_DOT* pPos) override { return AddMarker(Marker::Vertex, pPos); }
    int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(false, pFrom, pTo); }
    int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) override { return AddLine(true, pFrom, pTo); }
    int PaintIntersectPnt(D_DOT* pPos) override { return AddMarker(Marker::Intersection, pPos); }
    int PaintTracePnt(D_DOT* pPos) override { return AddMarker(Marker::Trace, pPos); }
    int PaintMidPnt(D_DOT* pPos) override { return AddMarker(Marker::Midpoint, pPos); }
    int PaintFootPnt(D_DOT* pPos) override { return AddMarker(Marker::Foot, pPos); }
    int PaintPoint(D_DOT* pPos) override { return AddMarker(Marker::Point, pPos); }

    // Forgets the record; the canvas calls it before every Snap, so the
    // record is what the last Snap painted (nothing after a miss).
    void Clear();
    const std::vector<MarkerRecord>& Markers() const { return m_markers; }
    const std::vector<LineRecord>& Lines() const { return m_lines; }

    // Draws the record's tracking lines, or its markers; the canvas puts the
    // tracking points' crosses between the two.
    void RenderLines(QPainter& painter, const ViewTransform& view) const;
    void RenderMarkers(QPainter& painter, const ViewTransform& view) const;

    // Half the size of a marker, pixels.
    static constexpr double kMarkerRadius = 6.0;

private:
    int AddMarker(Marker kind, const D_DOT* pPos);
    int AddLine(bool bPolar, const D_DOT* pFrom, const D_DOT* pTo);

    std::vector<MarkerRecord> m_markers;
    std::vector<LineRecord> m_lines;
};

// The small cross of an acquired tracking point, centred on p.
void DrawTraceCross(QPainter& painter, const QPointF& p);

}  // namespace zemviewer
