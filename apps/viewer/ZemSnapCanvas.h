// The canvas: draws the drawing, snaps on every mouse move and draws what the
// library painted.
//
// One CZemSnapManager per open drawing holds the drawing's entities (host
// points, polylines and arcs with their scene ids). On every mouse move the cursor
// becomes a drawing position (y up), the aperture in pixels becomes drawing
// units at the current zoom, and Snap runs; the library paints its marker and
// tracking lines into the recording proxy, which the paint event draws over a
// cached picture of the drawing. The picture is rebuilt only when the view
// changes, so a move costs one Snap and an overlay, not a redraw of the
// drawing. The tip window's dwell timer runs on Qt's event loop
// (ZemTimerPump); the tracking points it acquires are announced through
// DrawTraceProc and drawn as small crosses.
//
// A tracking point outside the widget is drawn as an arrow at the widget's
// edge, on the line from the widget's centre towards it.
//
// Mouse: wheel zooms around the cursor; middle drag, or left drag with the
// space bar held, pans; a left click sets the manager's base point where the
// cursor snaps (where it is when nothing snaps), shown as a small diamond,
// for the tangent and perpendicular snaps of the set of all tools. A new
// drawing starts without one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemQtPainter.h"
#include "ZemViewTransform.h"
#include "ZemViewerDocument.h"

namespace zemviewer {

// What the last snap found, for the status bar.
// Where the arrow towards a point outside a widget of this size sits: on the
// edge of the widget inset by margin, on the line from the centre to the
// point; its direction is the unit vector from the centre to the point. False
// for a point inside the inset edge.
bool EdgeArrow(const QSizeF& size, const QPointF& target, double margin, QPointF* pTip, QPointF* pDirection);

struct SnapInfo {
    bool valid = false;    // a snap has run since the drawing opened
    bool snapped = false;  // a tool won
    int type = SNAPTYPE_NONE;
    std::string tool;      // the winner's class name
    std::string kind;      // readable kind ("vertex", "polar trace" ...)
    std::string involves;  // entities by scene id ("polyline 2 vertex 3")
    D_DOT cursor{0.0, 0.0};
    D_DOT position{0.0, 0.0};
    double aperture = 0.0;  // drawing units
};

class SnapCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultAperturePixels = 8;
    static constexpr int kPolarSteps[] = {90, 45, 30, 15, 5};

    explicit SnapCanvas(QWidget* parent = nullptr);
    ~SnapCanvas() override;

    // Replaces the drawing: a fresh manager with the document's entities and
    // settings, no tracking points; zooms to fit once the widget has a size.
    void SetDocument(const Document& document);
    const Document& GetDocument() const { return m_document; }

    void ZoomToFit();
    // Puts the drawing point center at the middle of the widget, at scale
    // pixels per drawing unit.
    void SetView(const D_DOT& center, double scale);
    // Zooms by factor, keeping the drawing point under the widget position
    // anchor where it is.
    void ZoomAt(const QPointF& anchor, double factor);
    // Moves the view by a widget offset (the drawing follows the mouse).
    void PanBy(const QPointF& offsetPixels);

    void SetAperturePixels(int nPixels);  // at least 1
    int GetAperturePixels() const { return m_nAperturePixels; }
    // The set of all tools, the full or the simple one (Kind::List is not a
    // set: it is ignored); a document with its own tool list counts as none
    // of them until one is chosen.
    void SetToolSet(zemsnap::ToolChoice::Kind kind);
    zemsnap::ToolChoice::Kind GetToolSet() const { return m_toolKind; }
    bool IsSimpleTools() const;
    bool IsFullTools() const;
    bool IsAllTools() const;
    void SetPolarStep(double dDegrees);
    double GetPolarStep() const;
    // Releases every tracking point, each announced through DrawTraceProc.
    void ClearTracePoints();
    // The base point at the snap of the widget position (or at the cursor's
    // drawing position when nothing snaps there); snaps again with it.
    void SetBasePointAt(const QPointF& widgetPos);
    // No base point from now on (nothing happens when none is set).
    void ClearBasePoint();
    // Whether a base point is set, and where (into *pBase).
    bool GetBasePoint(D_DOT* pBase) const;

    const ViewTransform& View() const { return m_view; }
    const SnapInfo& LastSnap() const { return m_lastSnap; }
    const std::vector<D_DOT>& TracePoints() const { return m_tracePoints; }
    // How many tracking points lie outside the widget; each is shown by an
    // arrow at the widget's edge that points towards it.
    int TracePointsOutsideView() const;
    const CZemQtPainter& Painter() const { return m_painter; }
    CZemSnapManager& Manager() { return *m_pManager; }

signals:
    void SnapChanged();         // after every snap
    void TracePointsChanged();  // a tracking point acquired or released
    void SettingsChanged();     // tool set, polar step or aperture
    void ViewChanged();         // zoom, pan or size
    void BasePointChanged();    // the base point set, cleared, or gone with the drawing

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static void TraceProc(long hWnd, double x, double y, int bAdded, long lUser);
    void OnTrace(double x, double y, bool bAdded);
    void SnapAt(const QPointF& widgetPos);
    void Resnap();  // again at the last cursor position, after a change of view or settings
    void DetachManager();
    void RebuildPicture();
    void UpdateCursorShape();
    static void DrawEdgeArrow(QPainter& painter, const QPointF& tip, const QPointF& direction);
    static void DrawBasePoint(QPainter& painter, const QPointF& p);

    std::unique_ptr<CZemSnapManager> m_pManager;
    CZemQtPainter m_painter;
    Document m_document;
    std::vector<D_DOT> m_tracePoints;  // as DrawTraceProc announced them, oldest first
    SnapInfo m_lastSnap;

    ViewTransform m_view;
    bool m_bFitPending = true;
    bool m_bFitted = false;  // the view is a fit nobody has moved since: a resize fits again
    int m_nAperturePixels = kDefaultAperturePixels;

    QPixmap m_picture;            // the drawing as m_pictureView shows it
    ViewTransform m_pictureView;  // meaningless while m_picture is null
    bool m_bPictureStale = true;

    zemsnap::ToolChoice::Kind m_toolKind = zemsnap::ToolChoice::Kind::Full;

    bool m_bMouseInside = false;
    QPointF m_mousePos;
    bool m_bPanning = false;
    bool m_bSpaceDown = false;
    QPointF m_panLast;
};

}  // namespace zemviewer
