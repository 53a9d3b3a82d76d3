// The view of the canvas: which drawing point sits at the centre of the
// widget and how many pixels one drawing unit spans. Drawing y grows upward,
// widget y downward.
#pragma once

#include <QPointF>
#include <QSizeF>

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemviewer {

struct ViewTransform {
    D_DOT center{0.0, 0.0};  // drawing units
    double scale = 1.0;      // pixels per drawing unit, above 0
    QSizeF size;             // widget size, pixels

    QPointF ToScreen(const D_DOT& d) const {
        return QPointF(size.width() / 2.0 + (d.x - center.x) * scale, size.height() / 2.0 - (d.y - center.y) * scale);
    }
    D_DOT ToDrawing(const QPointF& p) const {
        return D_DOT{center.x + (p.x() - size.width() / 2.0) / scale, center.y - (p.y() - size.height() / 2.0) / scale};
    }
    // A length in pixels as drawing units.
    double ToDrawingLength(double pixels) const { return pixels / scale; }

    bool operator==(const ViewTransform& o) const {
        return center.x == o.center.x && center.y == o.center.y && scale == o.scale && size == o.size;
    }
    bool operator!=(const ViewTransform& o) const { return !(*this == o); }
};

}  // namespace zemviewer
