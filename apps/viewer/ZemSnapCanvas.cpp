/*
 * Turns mouse, wheel and key events into view changes and snaps, and paints the outcome in layers.
 * SnapAt is the hub: it runs the manager's Snap, which records into m_painter, and keeps the
 * result in m_lastSnap for paintEvent and for listeners of SnapChanged. Changes of zoom or
 * settings go through Resnap, so that result matches the current scale and tools. Tracking points
 * travel the other way, from the library through TraceProc into m_tracePoints. SetDocument must
 * have run before the other methods use the manager, which is why the constructor calls it.
 */
#include "ZemSnapCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "ZemTimerPump.h"
#include "host/ZemHostEntities.h"
#include "host/ZemReplay.h"
#include "host/ZemReplayOutput.h"

namespace zemviewer {

// SetDocument passes this as a long. Where long has 4 bytes and a pointer 8, as on 64-bit Windows,
// the cast would lose half the address, so the build stops here.
static_assert(sizeof(long) >= sizeof(void*), "DrawTraceProc's user value carries a pointer");

namespace {

constexpr double kFitMargin = 0.92;       // share of the widget a fitted drawing fills
constexpr double kWheelStepFactor = 1.2;  // zoom per wheel notch
// The limits keep the scale above zero, which the divisions in ZoomAt and PanBy need.
constexpr double kMinScale = 1e-9;        // pixels per drawing unit
constexpr double kMaxScale = 1e12;
constexpr double kPointRadius = 2.5;  // pixels, a point entity in the picture
constexpr double kArrowMargin = 4.0;  // pixels between the widget's edge and the tip of an arrow
constexpr double kArrowLength = 14.0;
constexpr double kArrowHalfWidth = 6.0;
constexpr double kBasePointRadius = 4.0;  // pixels, half the diagonal of the base point's diamond

// Starts inverted, minimum above maximum, so the first Add sets both ends without a special case
// and a box that got nothing can be told by Empty.
struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(const D_DOT& d) {
        minX = std::min(minX, d.x);
        minY = std::min(minY, d.y);
        maxX = std::max(maxX, d.x);
        maxY = std::max(maxY, d.y);
    }
    bool Empty() const { return !(minX <= maxX); }
};

Bounds GeometryBounds(const zemsnap::Geometry& g) {
    Bounds b;
    for (const D_DOT& d : g.points) b.Add(d);
    for (const auto& polyline : g.polylines) {
        for (const D_DOT& d : polyline) b.Add(d);
    }
    for (const zemsnap::Arc& arc : g.arcs) {  // the whole circle: a little more than an arc needs
        // Two opposite corners suffice, since Add widens both axes. A quarter arc of radius 10
        // around (0, 0) adds (-10, -10) and (10, 10).
        b.Add(D_DOT{arc.center.x - arc.radius, arc.center.y - arc.radius});
        b.Add(D_DOT{arc.center.x + arc.radius, arc.center.y + arc.radius});
    }
    return b;
}

// The move record of the host library's table, from the manager's current
// result, so that kinds and entities read as zemsnap prints them.
zemsnap::MoveRecord RecordOf(CZemSnapManager& manager, int type, CZemBaseSnapTool* pTool, const D_DOT& cursor) {
    zemsnap::MoveRecord record;
    record.cursor = cursor;
    record.type = type;
    // On a miss the manager's result is not read; SnapAt then takes the cursor as the position.
    if (pTool == nullptr) return record;
    record.snapped = true;
    record.tool = pTool->GetRuntimeClass()->m_lpszClassName;
    zemsnap::DescribeResult(*manager.GetSnapResult(), &record);
    return record;
}

}  // namespace

// Scales the vector from the centre to the target until it meets the inset edge. For a 200 by 100
// widget, margin 4 and target (400, 50), the half sizes are 96 and 46 and d is (300, 0), so t is
// 0.32, the tip (196, 50) and the direction (1, 0). The outputs are left untouched when it returns
// false.
bool EdgeArrow(const QSizeF& size, const QPointF& target, double margin, QPointF* pTip, QPointF* pDirection) {
    const QPointF center(size.width() / 2.0, size.height() / 2.0);
    // In a widget narrower than two margins the half size would turn negative and put the tip on
    // the wrong side of the centre.
    const double halfW = std::max(0.0, size.width() / 2.0 - margin);
    const double halfH = std::max(0.0, size.height() / 2.0 - margin);
    const QPointF d = target - center;
    if (std::fabs(d.x()) <= halfW && std::fabs(d.y()) <= halfH) return false;
    // The ray leaves the inset rectangle through the side it reaches first.
    const double tx = d.x() != 0.0 ? halfW / std::fabs(d.x()) : std::numeric_limits<double>::infinity();
    // A target level with the centre never reaches the top or bottom side; infinity leaves the
    // choice to the other axis.
    const double ty = d.y() != 0.0 ? halfH / std::fabs(d.y()) : std::numeric_limits<double>::infinity();
    const double t = std::min(tx, ty);
    // Not zero here: the test above let through only a d with a component larger than a half size,
    // which is at least 0.
    const double length = std::hypot(d.x(), d.y());
    *pTip = center + d * t;
    *pDirection = d / length;
    return true;
}

SnapCanvas::SnapCanvas(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // snap.
    setMouseTracking(true);
    // The space bar reaches keyPressEvent only when the canvas can hold the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that paintEvent covers every pixel, which its fillRect does; Qt then skips
    // erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    ZemTimerPump::Instance();
    SetDocument(DemoDocument());
    UpdateCursorShape();
}

// Members are destroyed in reverse order, so m_painter would go before m_pManager, which still
// points to it. Detaching first ends the manager while the canvas is whole.
SnapCanvas::~SnapCanvas() { DetachManager(); }

void SnapCanvas::DetachManager() {
    // There is no manager yet when the constructor opens the first document.
    if (!m_pManager) return;
    // The manager announces releases while it tears down; nobody listens now.
    m_pManager->SetDrawTraceProc(nullptr, nullptr, 0);
    m_pManager->SetExternalPaint(nullptr);
    m_pManager->DestroyToolTip();
    m_pManager.reset();
}

void SnapCanvas::SetDocument(const Document& document) {
    DetachManager();
    m_document = document;
    m_tracePoints.clear();
    m_painter.Clear();
    m_lastSnap = SnapInfo();

    // The manager is filled and wired as a local and becomes m_pManager only when complete.
    auto manager = std::make_unique<CZemSnapManager>();
    CZemSnapBuffer& buffer = *manager->GetSnapBuffer();
    const zemsnap::Geometry& g = m_document.geometry;
    // The index in its own list becomes the entity's id, so points, polylines and arcs each count
    // from 0.
    for (std::size_t i = 0; i < g.points.size(); ++i) zemsnap::AddHostPoint(buffer, static_cast<int>(i), g.points[i]);
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        zemsnap::AddHostPolyline(buffer, static_cast<int>(i), g.polylines[i]);
    }
    for (std::size_t i = 0; i < g.arcs.size(); ++i) zemsnap::AddHostArc(buffer, static_cast<int>(i), g.arcs[i]);
    // A limit of 0 or less in the document becomes 1.
    manager->GetSnapTraceBuffer()->SetMaxCount(std::max(1, m_document.maxTrace));
    zemsnap::ApplyTools(*manager, m_document.tools);
    m_toolKind = m_document.tools.kind;
    // A static member of the library class: the step holds for every manager in the process, not
    // just for this canvas.
    CZemSnapTracePoint::s_dAngleStep = m_document.angleStep;
    manager->SetExternalPaint(&m_painter);
    // The callback is a plain function pointer, so the canvas travels as the user value and
    // TraceProc casts it back. DetachManager removes it before the canvas goes.
    manager->SetDrawTraceProc(nullptr, &SnapCanvas::TraceProc, reinterpret_cast<long>(this));
    manager->CreateToolTip(nullptr);
    m_pManager = std::move(manager);

    m_bFitPending = true;
    ZoomToFit();
    // The signals come after the new manager and settings are in place, so a slot may query the
    // canvas. SnapChanged is sent even if no snap has run; LastSnap then has valid false.
    emit BasePointChanged();
    emit TracePointsChanged();
    emit SettingsChanged();
    emit SnapChanged();
}

void SnapCanvas::TraceProc(long /*hWnd*/, double x, double y, int bAdded, long lUser) {
    reinterpret_cast<SnapCanvas*>(lUser)->OnTrace(x, y, bAdded != 0);
}

void SnapCanvas::OnTrace(double x, double y, bool bAdded) {
    if (bAdded) {
        m_tracePoints.push_back(D_DOT{x, y});
    } else {
        // A release names the very position that was acquired.
        auto it = std::find_if(m_tracePoints.begin(), m_tracePoints.end(),
                               [&](const D_DOT& d) { return d.x == x && d.y == y; });
        // Takes out one entry per release, so equal positions go one at a time; a position that is
        // not in the list changes nothing but still repaints and signals.
        if (it != m_tracePoints.end()) m_tracePoints.erase(it);
    }
    update();
    emit TracePointsChanged();
}

void SnapCanvas::ZoomToFit() {
    m_view.size = QSizeF(size());
    // Before the widget shows, its size is not yet the one it will show with.
    if (!isVisible() || width() <= 0 || height() <= 0) {
        // The flag makes showEvent or the next resizeEvent call this again.
        m_bFitPending = true;
        return;
    }
    m_bFitPending = false;
    // From here a resize fits again, until SetView, ZoomAt or PanBy clears the flag.
    m_bFitted = true;
    const Bounds b = GeometryBounds(m_document.geometry);
    if (b.Empty()) {
        m_view.center = D_DOT{0.0, 0.0};
        m_view.scale = 1.0;
    } else {
        m_view.center = D_DOT{(b.minX + b.maxX) / 2.0, (b.minY + b.maxY) / 2.0};
        const double w = b.maxX - b.minX;
        const double h = b.maxY - b.minY;
        double scale = std::numeric_limits<double>::infinity();
        // The tighter axis wins: a 100 by 50 drawing in an 800 by 600 widget allows 7.36 across
        // and 11.04 upwards, so the scale is 7.36. An axis without extent, as in a horizontal
        // line, has no say.
        if (w > 0.0) scale = std::min(scale, width() * kFitMargin / w);
        if (h > 0.0) scale = std::min(scale, height() * kFitMargin / h);
        if (!std::isfinite(scale)) scale = 1.0;  // a single position
        m_view.scale = std::clamp(scale, kMinScale, kMaxScale);
    }
    m_bPictureStale = true;
    // The cursor's drawing position and the aperture in drawing units both follow from the view,
    // so the last snap no longer fits it.
    Resnap();
    update();
    emit ViewChanged();
}

void SnapCanvas::SetView(const D_DOT& center, double scale) {
    // A fit still waiting for the widget to show would otherwise replace this view.
    m_bFitPending = false;
    m_bFitted = false;
    m_view.size = QSizeF(size());
    m_view.center = center;
    m_view.scale = std::clamp(scale, kMinScale, kMaxScale);
    m_bPictureStale = true;
    Resnap();
    update();
    emit ViewChanged();
}

// Remembers the drawing point under the anchor, then solves for the centre that puts it back
// there. In an 800 by 600 widget with centre (0, 0) and scale 1, the anchor (600, 300) is the
// point (200, 0); with factor 2 the centre becomes (100, 0), and (200 - 100) * 2 + 400 is 600
// again.
void SnapCanvas::ZoomAt(const QPointF& anchor, double factor) {
    m_bFitted = false;
    const D_DOT fixed = m_view.ToDrawing(anchor);
    m_view.scale = std::clamp(m_view.scale * factor, kMinScale, kMaxScale);
    // Uses the clamped scale, not the factor, so the anchor also holds at the zoom limits. The y
    // term has the opposite sign because widget y runs down and drawing y up.
    m_view.center = D_DOT{fixed.x - (anchor.x() - m_view.size.width() / 2.0) / m_view.scale,
                          fixed.y + (anchor.y() - m_view.size.height() / 2.0) / m_view.scale};
    m_bPictureStale = true;
    Resnap();
    update();
    emit ViewChanged();
}

void SnapCanvas::PanBy(const QPointF& offsetPixels) {
    m_bFitted = false;
    // The centre moves against the mouse: 100 pixels to the right at scale 2 take it 50 units to
    // the left. The picture is not marked stale, because paintEvent can shift it during a pan and
    // sees the changed view afterwards.
    m_view.center.x -= offsetPixels.x() / m_view.scale;
    m_view.center.y += offsetPixels.y() / m_view.scale;
    update();
    emit ViewChanged();
}

void SnapCanvas::SetAperturePixels(int nPixels) {
    m_nAperturePixels = std::max(1, nPixels);
    // No repaint is requested here: Resnap does so when it snaps, and otherwise the aperture box
    // is not on show.
    Resnap();
    emit SettingsChanged();
}

void SnapCanvas::SetToolSet(zemsnap::ToolChoice::Kind kind) {
    if (kind == zemsnap::ToolChoice::Kind::List) return;
    // Deleting the tools releases the tracking points acquired with them;
    // each release comes through DrawTraceProc.
    zemsnap::ToolChoice choice;
    choice.kind = kind;
    zemsnap::ApplyTools(*m_pManager, choice);
    m_toolKind = kind;
    Resnap();
    emit SettingsChanged();
}

bool SnapCanvas::IsSimpleTools() const { return m_toolKind == zemsnap::ToolChoice::Kind::Simple; }
bool SnapCanvas::IsFullTools() const { return m_toolKind == zemsnap::ToolChoice::Kind::Full; }
bool SnapCanvas::IsAllTools() const { return m_toolKind == zemsnap::ToolChoice::Kind::All; }

void SnapCanvas::SetPolarStep(double dDegrees) {
    CZemSnapTracePoint::s_dAngleStep = dDegrees;
    Resnap();
    emit SettingsChanged();
}

double SnapCanvas::GetPolarStep() const { return CZemSnapTracePoint::s_dAngleStep; }

void SnapCanvas::ClearTracePoints() {
    // Only the library's list is emptied here. OnTrace erases the matching entry of m_tracePoints
    // as each release is announced, which keeps the two lists in step.
    CZemSnapTraceBuffer& trace = *m_pManager->GetSnapTraceBuffer();
    CZemTracePointList& list = *trace.GetTracePointList();
    while (!list.IsEmpty()) trace.RemoveTracePoint(list.GetHeadPosition());
    Resnap();
}

void SnapCanvas::SetBasePointAt(const QPointF& widgetPos) {
    // Resnap does nothing while this is false, so it is set even if no move event came before the
    // click.
    m_bMouseInside = true;
    m_mousePos = widgetPos;
    // This snap still runs with the previous base point, if there was one.
    SnapAt(widgetPos);
    const D_DOT base = m_lastSnap.position;  // the cursor's when nothing snapped
    // An infinite or NaN position leaves the previous base point in force.
    if (!std::isfinite(base.x) || !std::isfinite(base.y)) return;
    m_pManager->SetBasePoint(&base);
    emit BasePointChanged();
    // What the cursor snaps to may come from the new base point.
    Resnap();
}

void SnapCanvas::ClearBasePoint() {
    if (!GetBasePoint(nullptr)) return;
    m_pManager->ClearBasePoint();
    emit BasePointChanged();
    Resnap();
    // Needed besides Resnap, which skips its work when the mouse is outside, while the diamond is
    // drawn regardless.
    update();
}

bool SnapCanvas::GetBasePoint(D_DOT* pBase) const {
    D_DOT base{0.0, 0.0};
    if (m_pManager->GetBasePoint(&base) == 0) return false;
    if (pBase != nullptr) *pBase = base;
    return true;
}

// Converts position and aperture at the current view, so 8 pixels at scale 2 search 4 drawing
// units around the cursor.
void SnapCanvas::SnapAt(const QPointF& widgetPos) {
    D_DOT cursor = m_view.ToDrawing(widgetPos);
    const double aperture = m_view.ToDrawingLength(m_nAperturePixels);
    // Must come before Snap, which records into m_painter; otherwise the marks of earlier snaps
    // would pile up.
    m_painter.Clear();
    CZemBaseSnapTool* pTool = nullptr;
    const int type = m_pManager->Snap(&cursor, aperture, &pTool);
    const zemsnap::MoveRecord record = RecordOf(*m_pManager, type, pTool, cursor);
    m_lastSnap.valid = true;
    m_lastSnap.snapped = record.snapped;
    m_lastSnap.type = type;
    // SnapInfo holds strings, not the tool pointer, so it stays valid when SetToolSet deletes the
    // tools.
    m_lastSnap.tool = record.tool;
    m_lastSnap.kind = zemsnap::TableWriter::KindOf(record);
    m_lastSnap.involves = zemsnap::TableWriter::Involves(record);
    m_lastSnap.cursor = cursor;
    m_lastSnap.position = record.snapped ? record.position : cursor;
    m_lastSnap.aperture = aperture;
    update();
    emit SnapChanged();
}

void SnapCanvas::Resnap() {
    // During a pan no snap runs; mouseReleaseEvent makes up for it once at the end.
    if (m_bMouseInside && !m_bPanning) SnapAt(m_mousePos);
}

void SnapCanvas::RebuildPicture() {
    const qreal dpr = devicePixelRatioF();
    // The pixmap has device pixels, 1600 by 1200 for an 800 by 600 widget at ratio 2, while the
    // painter keeps widget coordinates. At least 1 by 1, because QPainter cannot paint on a null
    // pixmap.
    QPixmap picture(QSize(std::max(1, width()), std::max(1, height())) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(OverlayColors::Background());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Only what can show: the widget's rectangle in drawing units.
    const D_DOT a = m_view.ToDrawing(QPointF(0.0, height()));
    const D_DOT b = m_view.ToDrawing(QPointF(width(), 0.0));
    const double slack = m_view.ToDrawingLength(2.0);
    // The widget's bottom left is the minimum corner because drawing y runs up. The slack keeps
    // strokes that lie just outside but reach in with their width.
    const D_RECT visible{a.x - slack, a.y - slack, b.x + slack, b.y + slack};

    std::vector<QLineF> segments;
    for (const auto& polyline : m_document.geometry.polylines) {
        // Written as i + 1 because size() - 1 would wrap around for an empty polyline; a single
        // vertex yields no segment.
        for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
            if (!zemsnap::SegmentTouchesRect(polyline[i], polyline[i + 1], visible)) continue;
            segments.emplace_back(m_view.ToScreen(polyline[i]), m_view.ToScreen(polyline[i + 1]));
        }
    }
    painter.setPen(QPen(OverlayColors::Drawing(), 1.0));
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));

    // Arcs and circles as curves; Qt's angles, like the drawing's, run
    // counterclockwise as the picture shows them.
    painter.setBrush(Qt::NoBrush);
    QPainterPath arcs;
    for (const zemsnap::Arc& arc : m_document.geometry.arcs) {
        const D_RECT box{arc.center.x - arc.radius, arc.center.y - arc.radius, arc.center.x + arc.radius,
                         arc.center.y + arc.radius};
        // Tests the box of the whole circle, so an arc may be kept although its drawn part is out
        // of view, but a visible one is not dropped.
        if (box.maxX < visible.minX || box.minX > visible.maxX || box.maxY < visible.minY || box.minY > visible.maxY) {
            continue;
        }
        const QPointF c = m_view.ToScreen(arc.center);
        const double r = arc.radius * m_view.scale;
        const QRectF square(c.x() - r, c.y() - r, 2 * r, 2 * r);
        const double start = arc.bFull ? 0.0 : arc.startDeg;
        // Starts a new subpath; arcTo alone would join this arc to the end of the previous one
        // with a straight line.
        arcs.arcMoveTo(square, start);
        arcs.arcTo(square, start, zemsnap::ArcSweep(arc));
    }
    painter.drawPath(arcs);

    painter.setPen(Qt::NoPen);
    painter.setBrush(OverlayColors::PointEntity());
    for (const D_DOT& d : m_document.geometry.points) {
        if (!zemsnap::PointInRect(d, visible)) continue;
        painter.drawEllipse(m_view.ToScreen(d), kPointRadius, kPointRadius);
    }
    // Ended before the assignment, since Qt copies a pixmap in full while it is being painted on
    // instead of sharing it.
    painter.end();

    m_picture = picture;
    m_pictureView = m_view;
    m_bPictureStale = false;
}

void SnapCanvas::paintEvent(QPaintEvent* /*event*/) {
    m_view.size = QSizeF(size());
    // A shift can make up for a moved centre only. Another scale or size forces a rebuild, even in
    // the middle of a pan.
    const bool bSameZoom =
        !m_picture.isNull() && m_pictureView.scale == m_view.scale && m_pictureView.size == m_view.size;
    // While panning the old picture moves with the mouse; it is rebuilt once
    // the pan ends.
    if (m_bPictureStale || !bSameZoom || (!m_bPanning && m_pictureView != m_view)) RebuildPicture();

    QPainter painter(this);
    // A shifted picture leaves a strip of the widget uncovered during a pan; the fill gives it the
    // background colour.
    painter.fillRect(rect(), OverlayColors::Background());
    // Where the picture's centre lies now, less where it lay when painted: (30, 0) after a pan of
    // 30 pixels to the right, and zero when the views agree.
    const QPointF shift = m_view.ToScreen(m_pictureView.center) - m_pictureView.ToScreen(m_pictureView.center);
    painter.drawPixmap(shift, m_picture);

    const bool bOverlay = m_bMouseInside && !m_bPanning;
    if (bOverlay) {
        const QPointF c = m_lastSnap.valid ? m_view.ToScreen(m_lastSnap.position) : m_mousePos;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(OverlayColors::Crosshair(), 1.0));
        painter.drawLine(QPointF(0.0, c.y()), QPointF(width(), c.y()));
        painter.drawLine(QPointF(c.x(), 0.0), QPointF(c.x(), height()));
        const double r = m_nAperturePixels;
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        m_painter.RenderLines(painter, m_view);
    }
    for (const D_DOT& d : m_tracePoints) {
        const QPointF p = m_view.ToScreen(d);
        QPointF tip;
        QPointF direction;
        // The rectangle is tested first because a point between the inset edge and the widget's
        // edge is still visible: it gets a cross, although EdgeArrow would return true for it.
        if (!rect().contains(p.toPoint()) && EdgeArrow(m_view.size, p, kArrowMargin, &tip, &direction)) {
            DrawEdgeArrow(painter, tip, direction);
        } else {
            DrawTraceCross(painter, p);
        }
    }
    D_DOT base{0.0, 0.0};
    if (GetBasePoint(&base)) DrawBasePoint(painter, m_view.ToScreen(base));
    // The library's marker of the last snap, on top of everything.
    if (bOverlay) m_painter.RenderMarkers(painter, m_view);
}

int SnapCanvas::TracePointsOutsideView() const {
    int n = 0;
    // The same rounded test as in paintEvent, so the count agrees with what is shown as arrows.
    for (const D_DOT& d : m_tracePoints) n += rect().contains(m_view.ToScreen(d).toPoint()) ? 0 : 1;
    return n;
}

// Expects a unit direction. Tip (196, 50) with direction (1, 0) puts the base's middle at (182,
// 50) and its corners at (182, 56) and (182, 44).
void SnapCanvas::DrawEdgeArrow(QPainter& painter, const QPointF& tip, const QPointF& direction) {
    const QPointF back = tip - direction * kArrowLength;
    const QPointF side(-direction.y() * kArrowHalfWidth, direction.x() * kArrowHalfWidth);
    const QPointF triangle[3] = {tip, back + side, back - side};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OverlayColors::TracePoint());
    painter.drawPolygon(triangle, 3);
    painter.restore();
}

void SnapCanvas::DrawBasePoint(QPainter& painter, const QPointF& p) {
    const double r = kBasePointRadius;
    const QPointF diamond[4] = {QPointF(p.x(), p.y() - r), QPointF(p.x() + r, p.y()), QPointF(p.x(), p.y() + r),
                                QPointF(p.x() - r, p.y())};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OverlayColors::BasePoint());
    painter.drawPolygon(diamond, 4);
    painter.restore();
}

void SnapCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_bFitPending) ZoomToFit();
}

void SnapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A fitted view fits again; a moved one keeps its centre and scale.
    m_view.size = QSizeF(size());
    m_bPictureStale = true;
    if (m_bFitPending || m_bFitted) ZoomToFit();
    // ZoomToFit may have emitted this already, so a listener can get it twice for one resize.
    emit ViewChanged();
}

void SnapCanvas::mouseMoveEvent(QMouseEvent* event) {
    m_bMouseInside = true;
    const QPointF pos = event->localPos();
    if (m_bPanning) {
        PanBy(pos - m_panLast);
        // PanBy takes the step since the last event, not since the press, so the reference moves
        // along.
        m_panLast = pos;
        m_mousePos = pos;
        return;
    }
    m_mousePos = pos;
    SnapAt(pos);
}

void SnapCanvas::mousePressEvent(QMouseEvent* event) {
    const bool bPan = event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_bSpaceDown);
    if (!bPan) {
        // A left click during a middle-button pan must not set a base point; it goes to the base
        // class instead.
        if (event->button() == Qt::LeftButton && !m_bPanning) {
            SetBasePointAt(event->localPos());
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
        return;
    }
    m_bPanning = true;
    m_panLast = event->localPos();
    UpdateCursorShape();
    update();
}

void SnapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bPanning) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // buttons() no longer holds the released button, so with both pressed the pan lasts until the
    // second one is up.
    if (event->buttons() & (Qt::MiddleButton | Qt::LeftButton)) return;
    m_bPanning = false;
    UpdateCursorShape();
    m_mousePos = event->localPos();
    Resnap();
    // Resnap may do nothing, yet the shifted picture has to be rebuilt now that the pan is over.
    update();
}

void SnapCanvas::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 per notch of a common wheel, and finer devices send parts of it: two notches
    // zoom by 1.44, half a notch by about 1.095. Purely horizontal scrolling gives 0 and is left
    // alone.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) return;
    m_bMouseInside = true;
    m_mousePos = event->position();
    ZoomAt(event->position(), std::pow(kWheelStepFactor, notches));
    event->accept();
}

void SnapCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // A held key repeats as press and release pairs; skipping them in both handlers keeps
        // m_bSpaceDown steady.
        if (!event->isAutoRepeat()) {
            m_bSpaceDown = true;
            UpdateCursorShape();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void SnapCanvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            // A pan under way goes on without the space bar, since only mouseReleaseEvent ends it.
            m_bSpaceDown = false;
            UpdateCursorShape();
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SnapCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Hides the crosshair, lines and markers and stops Resnap; m_lastSnap keeps the last result.
    m_bMouseInside = false;
    update();
}

void SnapCanvas::UpdateCursorShape() {
    // The crosshair shows where the cursor snapped; the system cursor would
    // only show where it is.
    if (m_bPanning) {
        setCursor(Qt::ClosedHandCursor);
    } else if (m_bSpaceDown) {
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(Qt::BlankCursor);
    }
}

}  // namespace zemviewer
