// The viewer's painting proxy. The library calls it from inside Snap, when
// there is nothing to paint on yet: it records what it is asked to draw (as
// every zemsnap::CZemPaintRecorder does), and the canvas replays the record
// with QPainter in its paint event, over the cached picture of the drawing.
#pragma once

#include <vector>

#include <QColor>
#include <QPainter>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemViewTransform.h"
#include "host/ZemPaintRecorder.h"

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
    static QColor BasePoint() { return QColor(120, 230, 230); }
};

class CZemQtPainter : public zemsnap::CZemPaintRecorder {
public:
    CZemQtPainter() = default;
    CZemQtPainter(const CZemQtPainter&) = delete;
    CZemQtPainter& operator=(const CZemQtPainter&) = delete;
    virtual ~CZemQtPainter() = default;

    // Draws the record's tracking lines, or its markers; the canvas puts the
    // tracking points' crosses between the two. The canvas clears the record
    // before every Snap, so that it is what the last Snap painted (nothing
    // after a miss).
    void RenderLines(QPainter& painter, const ViewTransform& view) const;
    void RenderMarkers(QPainter& painter, const ViewTransform& view) const;

    // Half the size of a marker, pixels.
    static constexpr double kMarkerRadius = 6.0;
};

// The small cross of an acquired tracking point, centred on p.
void DrawTraceCross(QPainter& painter, const QPointF& p);

}  // namespace zemviewer
