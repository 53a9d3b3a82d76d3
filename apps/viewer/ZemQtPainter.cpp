/*
 * Replays the snap markers and tracking lines recorded during a snap onto a QPainter, and draws
 * the cross of a tracking point. The records hold drawing positions, and the view passed in turns
 * them into widget pixels only at replay, so the shapes keep their pixel size at any zoom. The
 * render functions set pen, brush and hints between save and restore, so the caller's painter
 * state comes back unchanged. DrawMarker sets none of these itself and relies on what
 * RenderMarkers has set.
 */
#include "ZemQtPainter.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

namespace zemviewer {

namespace {

// One shape per kind: vertex a square, midpoint a triangle, crossing an X,
// foot a right-angle sign, point a circle, point on a tracking line a
// diamond; arc end a square with a dot, center a circle with a dot, quadrant
// a diamond with a plus, arc midpoint a triangle pointing down, nearest on
// curve an hourglass; tangent a circle with a line touching its top,
// perpendicular from the base point an upright perpendicular sign with a
// right-angle square in its corner.
void DrawMarker(QPainter& painter, CZemQtPainter::Marker kind, const QPointF& c) {
    const double r = CZemQtPainter::kMarkerRadius;
    // Outlined with the 2-pixel pen of RenderMarkers, a 2 by 2 square has no gap inside, so it
    // reads as a solid dot without a brush.
    const auto dot = [&] { painter.drawRect(QRectF(c.x() - 1.0, c.y() - 1.0, 2.0, 2.0)); };
    const auto diamond = [&] {
        // A polyline does not close itself, so the first corner is repeated at the end.
        painter.drawPolyline(
            QPolygonF(QVector<QPointF>{QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()), QPointF(c.x(), c.y() + r),
                                       QPointF(c.x() - r, c.y()), QPointF(c.x(), c.y() - r)}));
    };
    // Widget y runs downwards, so c.y() - r is the top of a shape. There is no default branch: a
    // kind without a case draws nothing.
    switch (kind) {
        case CZemQtPainter::Marker::ArcEnd:
            painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            dot();
            break;
        case CZemQtPainter::Marker::Center:
            painter.drawEllipse(c, r, r);
            dot();
            break;
        case CZemQtPainter::Marker::Quadrant:
            diamond();
            painter.drawLine(QPointF(c.x() - r / 2, c.y()), QPointF(c.x() + r / 2, c.y()));
            painter.drawLine(QPointF(c.x(), c.y() - r / 2), QPointF(c.x(), c.y() + r / 2));
            break;
        case CZemQtPainter::Marker::ArcMidpoint:
            painter.drawPolyline(QPolygonF(QVector<QPointF>{QPointF(c.x(), c.y() + r), QPointF(c.x() + r, c.y() - r),
                                                            QPointF(c.x() - r, c.y() - r), QPointF(c.x(), c.y() + r)}));
            break;
        case CZemQtPainter::Marker::NearCurve:
            // The order of the corners makes the crossing: top left, top right, bottom left,
            // bottom right and back, so the two diagonals meet at c.
            painter.drawPolyline(QPolygonF(QVector<QPointF>{
                QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r), QPointF(c.x() - r, c.y() + r),
                QPointF(c.x() + r, c.y() + r), QPointF(c.x() - r, c.y() - r)}));
            break;
        case CZemQtPainter::Marker::Tangent:
            painter.drawEllipse(c, r, r);
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() - r));
            break;
        case CZemQtPainter::Marker::Perpendicular:
            painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
            // Two sides are enough for the square, as the upright and the base line form the
            // others; its side is r / 2, 3 pixels.
            painter.drawLine(QPointF(c.x(), c.y() + r / 2), QPointF(c.x() + r / 2, c.y() + r / 2));
            painter.drawLine(QPointF(c.x() + r / 2, c.y() + r / 2), QPointF(c.x() + r / 2, c.y() + r));
            break;
        case CZemQtPainter::Marker::Vertex:
            painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            break;
        case CZemQtPainter::Marker::Midpoint: {
            const QPolygonF triangle(QVector<QPointF>{QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y() + r),
                                                      QPointF(c.x() - r, c.y() + r), QPointF(c.x(), c.y() - r)});
            painter.drawPolyline(triangle);
            break;
        }
        case CZemQtPainter::Marker::Intersection:
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
            break;
        case CZemQtPainter::Marker::Foot:
            // The right-angle sign: an L with a small square in its corner.
            painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() - r, c.y() + r));
            painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() + r));
            painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x(), c.y()));
            painter.drawLine(QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + r));
            break;
        case CZemQtPainter::Marker::Point:
            painter.drawEllipse(c, r, r);
            painter.drawLine(QPointF(c.x() - 2, c.y()), QPointF(c.x() + 2, c.y()));
            break;
        case CZemQtPainter::Marker::Trace:
            diamond();
            break;
    }
}

}  // namespace

void CZemQtPainter::RenderLines(QPainter& painter, const ViewTransform& view) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const LineRecord& line : Lines()) {
        // The pen is made anew for each line because its colour depends on bPolar.
        QPen pen(line.bPolar ? OverlayColors::PolarLine() : OverlayColors::ExtensionLine(), 2.0);
        // Qt counts dashes in pen widths: at width 2 this gives 6 pixels of line and 4 of gap.
        pen.setDashPattern({3.0, 2.0});
        painter.setPen(pen);
        painter.drawLine(view.ToScreen(line.from), view.ToScreen(line.to));
    }
    painter.restore();
}

void CZemQtPainter::RenderMarkers(QPainter& painter, const ViewTransform& view) const {
    painter.save();
    // Antialiasing would blend the edges with what lies beneath; without it the pixels keep the
    // exact overlay colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(OverlayColors::Marker(), 2.0));
    for (const MarkerRecord& marker : Markers()) DrawMarker(painter, marker.kind, view.ToScreen(marker.position));
    painter.restore();
}

// Takes p in widget pixels, already transformed, unlike the records above. The arms reach 5 pixels
// each way, so the cross spans 10 pixels at any zoom.
void DrawTraceCross(QPainter& painter, const QPointF& p) {
    constexpr double r = 5.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OverlayColors::TracePoint(), 2.0));
    painter.drawLine(QPointF(p.x() - r, p.y()), QPointF(p.x() + r, p.y()));
    painter.drawLine(QPointF(p.x(), p.y() - r), QPointF(p.x(), p.y() + r));
    painter.restore();
}

}  // namespace zemviewer
