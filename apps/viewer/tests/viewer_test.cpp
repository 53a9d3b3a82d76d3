// The viewer driven as a person drives it: a small scene opened from a file,
// the mouse moved onto known positions, the status bar read, and the grabbed
// picture searched for what the library painted. Runs on the offscreen
// platform with the real event loop: the dwell timer really waits.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemSnapCanvas.h"
#include "ZemTimerPump.h"
#include "ZemViewerWindow.h"

using zemviewer::OverlayColors;
using zemviewer::SnapCanvas;
using zemviewer::ViewerWindow;

namespace {

// Outer walls (polyline 0, closed), an L-shaped wall with its corner at
// (16, 14) (polyline 1), a wall crossing it at (24, 14) (polyline 2), one
// column centre (point 0).
const char* const kScene = R"({
  "angleStep": 90,
  "points": [[8, 8]],
  "polylines": [
    [[0, 0], [40, 0], [40, 24], [0, 24], [0, 0]],
    [[16, 0], [16, 14], [28, 14]],
    [[24, 4], [24, 20]]
  ]
})";

// Longer than the second tick of the 500 ms dwell timer after a move.
constexpr int kRestMs = 1200;
// Tests wait kRestMs outright and then poll for up to this long, so a point may take about 4.2 s
// to appear before a test fails. One that is already there ends the poll at once.
constexpr int kLateMs = 3000;  // how much later still counts as on time

// Inclusive bounding box of the pixels found. Empty is count 0 with the maxima at -1, below the
// minima, so check count before using the box: Center() of an empty box is (-0.5, -0.5), which is
// no position in the image.
struct PixelBox {
    int count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    // Dividing by 2.0 keeps the half pixel of an even width: columns 10 to 13 centre on 11.5.
    QPointF Center() const { return QPointF((minX + maxX) / 2.0, (minY + maxY) / 2.0); }
};

// The pixels of exactly this colour, within radius of around (all of the
// image when radius is negative).
PixelBox FindColor(const QImage& image, const QColor& color, QPointF around = QPointF(), int radius = -1) {
    // Scans the whole image row by row and grows the box around each match. Two separate shapes of
    // the same colour therefore come back as one box spanning both, which the size check in
    // CheckMarkerAt relies on to notice a stray second marker.
    PixelBox box;
    const QRgb want = color.rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The neighbourhood is a square, not a disc: radius 3 around (50, 50) takes columns
            // and rows 47 to 53. The centre may lie between pixels, since it comes unrounded from
            // ToScreen.
            if (radius >= 0 && (std::abs(x - around.x()) > radius || std::abs(y - around.y()) > radius)) continue;
            // The mask drops the alpha byte and compares red, green and blue exactly. Pixels that
            // antialiasing blended with their surroundings do not match, so thin or slanted shapes
            // yield fewer pixels than they cover.
            if ((image.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) continue;
            // The first match seeds both ends of the box. Without this the initial 0 would win
            // every std::min, and the box would stretch to the image's top left corner.
            if (box.count++ == 0) {
                box.minX = box.maxX = x;
                box.minY = box.maxY = y;
            }
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

// Asks a fresh manager for the size of its full SetAllSnapTool() set, so the tests compare against
// the library itself and need no edit when a tool is added to that set.
int AllToolCount() {
    CZemSnapManager manager;
    manager.SetAllSnapTool();
    return manager.GetToolCount();
}

// Compares each axis on its own, bounds included. A tolerance of 0.0 thus demands exactly equal
// coordinates, which the tests use where a snap must return the drawing's own point rather than a
// computed one.
bool Near(const D_DOT& a, const D_DOT& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace

// Drives one ViewerWindow through synthetic mouse and key events and checks three views of the
// result: the canvas state, the status texts and the grabbed pixels. Qt Test calls initTestCase()
// once, then init() and cleanup() around each test and each data row, so a window never carries
// over. The scene files in m_dir do, and so does the library's static polar step, which opening
// the plan sets again. Helpers turn drawing positions into canvas pixels through the current view,
// so they must be called after any zoom, resize or new drawing.
class ViewerTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and deleted with the test object. Tests write their own file names into
    // it; missing.dxf is the name no test creates, so it stands for a file that cannot be opened.
    QTemporaryDir m_dir;

    // Starts from the real environment so that the child still finds its libraries, then takes
    // away both display variables.
    static QProcessEnvironment WithoutDisplay() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Replaces any platform inherited from the test run. With offscreen left in place the
        // viewer would start happily and the missing display would go unnoticed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    // Owned by the test: init() creates it and cleanup() deletes it, so pointers to its children
    // are valid only within one test.
    ViewerWindow* m_pWindow = nullptr;

    SnapCanvas* Canvas() const { return m_pWindow->Canvas(); }

    // Moves the mouse to a drawing position, plus a few pixels. Qt drops a
    // move to where the mouse already is (where an earlier test may have
    // left it), so the mouse comes from a pixel beside.
    void MoveTo(const D_DOT& d, QPoint offset = QPoint()) {
        // toPoint() rounds to a whole pixel, so the mouse may sit up to half a pixel per axis from
        // the drawing position. Tests that compare cursor positions allow for that; those that
        // compare snaps can ask for far more.
        const QPoint p = Canvas()->View().ToScreen(d).toPoint() + offset;
        QTest::mouseMove(Canvas(), p + QPoint(1, 0));
        QTest::mouseMove(Canvas(), p);
        // Lets pending events, repaints among them, run before the caller reads the snap or grabs
        // the picture.
        QApplication::processEvents();
    }

    // A move with a button held. (QTest's own moves carry no buttons.)
    void DragTo(QPoint p, Qt::MouseButton button) {
        // For a move event the changed button is NoButton and the held one goes into the buttons
        // argument, which is where a drag is recognised.
        QMouseEvent move(QEvent::MouseMove, p, Canvas()->mapToGlobal(p), Qt::NoButton, button, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the event can live on the stack.
        QApplication::sendEvent(Canvas(), &move);
    }

    // Renders the canvas afresh instead of reading the screen, which works without a display. The
    // 32-bit format gives FindColor plain RGB values to compare.
    QImage Grab() const { return Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The library's marker is drawn, once, centred where the snap landed.
    void CheckMarkerAt(const D_DOT& position) {
        // The QVERIFY macros return from this helper only. A failure here is recorded against the
        // running test, but the caller goes on with its next line.
        const QImage image = Grab();
        const PixelBox box = FindColor(image, OverlayColors::Marker());
        QVERIFY2(box.count > 0, "no marker drawn");
        const QPointF expected = Canvas()->View().ToScreen(position);
        // The expected centre is unrounded while the box is made of whole pixels, hence 1.5 pixels
        // of play on each axis. The emptiness check has to come first, because an empty box has no
        // meaningful centre.
        QVERIFY2(std::abs(box.Center().x() - expected.x()) <= 1.5 && std::abs(box.Center().y() - expected.y()) <= 1.5,
                 qPrintable(QStringLiteral("marker centred at (%1, %2), snap at (%3, %4)")
                                .arg(box.Center().x())
                                .arg(box.Center().y())
                                .arg(expected.x())
                                .arg(expected.y())));
        // A single marker reaches kMarkerRadius to either side, with 3 pixels added for pen width
        // and rounding. A second marker elsewhere would widen the box past this even if the centre
        // happened to agree.
        const double size = 2 * zemviewer::CZemQtPainter::kMarkerRadius + 3;
        QVERIFY(box.maxX - box.minX <= size && box.maxY - box.minY <= size);
    }

    // A plan with a circle (arc 0, center (10, 10), radius 3) and a quarter
    // arc (arc 1, center (30, 10), radius 4, from 0 to 90 degrees).
    bool OpenCurves() {
        // Writes the file anew on each call and closes it before opening it in the viewer, so that
        // the buffered text is on disk. The result is a bool because QVERIFY can only be used in
        // functions returning void; callers wrap the call in QVERIFY instead.
        QFile file(m_dir.filePath(QStringLiteral("curves.json")));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(R"({"tools": "all", "polylines": [[[0, 0], [40, 0]]],
                       "arcs": [[10, 10, 3], [30, 10, 4, 0, 90]]})");
        file.close();
        QString error;
        return m_pWindow->Open(file.fileName(), &error);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("plan.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // There is no explicit close: the QFile closes and flushes when this function returns,
        // before the first init() opens the plan.
        file.write(kScene);
    }

    // The order matters: the drawing is loaded and the size set before the window shows, exposure
    // is awaited before any mouse move or grab, and activation before any key, because window
    // shortcuts fire only in the active window.
    void init() {
        m_pWindow = new ViewerWindow;
        QString error;
        QVERIFY2(m_pWindow->Open(m_dir.filePath(QStringLiteral("plan.json")), &error), qPrintable(error));
        m_pWindow->resize(900, 640);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow));
        m_pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow));
        Canvas()->setFocus();
    }

    void cleanup() {
        delete m_pWindow;
        m_pWindow = nullptr;
    }

    void opensFittedWithItsSettings() {
        // The whole plan shows: both far corners lie inside the canvas.
        for (const D_DOT& corner : {D_DOT{0, 0}, D_DOT{40, 24}}) {
            const QPointF p = Canvas()->View().ToScreen(corner);
            QVERIFY(Canvas()->rect().contains(p.toPoint()));
        }
        // The plan names no tool set and holds no arcs, and for such a drawing the full set is
        // expected. The 90 degrees below come from its angleStep.
        QVERIFY(Canvas()->IsFullTools());
        QCOMPARE(Canvas()->GetPolarStep(), 90.0);
        // A fitted view fits again when the window changes size; a zoomed one
        // keeps its scale.
        const double fitted = Canvas()->View().scale;
        m_pWindow->resize(600, 640);
        // The resize may reach the canvas only through the event loop, so the test polls.
        // Narrowing the window from 900 to 600 forces the 40-unit-wide plan to a smaller scale.
        QTRY_VERIFY(Canvas()->View().scale < fitted);
        QVERIFY(Canvas()->rect().contains(Canvas()->View().ToScreen(D_DOT{40, 24}).toPoint()));
        // Zooming by hand ends the fitted state, so the resize back to 900 must leave this scale
        // untouched. Waiting for the canvas width first makes sure the resize has really happened
        // before the scale is compared.
        Canvas()->ZoomAt(QPointF(100, 100), 2.0);
        const double zoomed = Canvas()->View().scale;
        m_pWindow->resize(900, 640);
        QTRY_COMPARE(Canvas()->width(), 900);
        QCOMPARE(Canvas()->View().scale, zoomed);

        QCOMPARE(Canvas()->GetAperturePixels(), 8);
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("0 tracking points"));
    }

    void opensWithTheScenesSettings() {
        QFile file(m_dir.filePath(QStringLiteral("settings.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"angleStep": 15, "tools": "simple", "points": [[1, 2]]})");
        // Closed before Open() so that the text has left the write buffer; the same object stays
        // in scope to the end of the test.
        file.close();
        QString error;
        QVERIFY2(m_pWindow->Open(file.fileName(), &error), qPrintable(error));
        QCOMPARE(Canvas()->GetPolarStep(), 15.0);
        QVERIFY(Canvas()->IsSimpleTools());
        QVERIFY(m_pWindow->findChild<QAction*>(QStringLiteral("simpleTools"))->isChecked());
        // The simple set holds two tools, which also proves that the scene's setting reached the
        // library's manager and not just the menu's check mark.
        QCOMPARE(Canvas()->Manager().GetToolCount(), 2);
        // With no file the viewer shows the demo plan.
        ViewerWindow demo;
        // QCOMPARE needs both sides to have the same type, hence the std::size_t literals here and
        // in other tests.
        QCOMPARE(demo.Canvas()->GetDocument().geometry.points.size(), std::size_t{3});
        QCOMPARE(demo.Canvas()->GetDocument().geometry.polylines.size(), std::size_t{5});
        QCOMPARE(demo.Canvas()->Manager().GetToolCount(), AllToolCount());
        QVERIFY(demo.Canvas()->IsAllTools());
    }

    // Every kind of snap on the plan, and the curve snaps on a plan with a
    // circle and an arc (OpenCurves): the status bar's kind and position,
    // the marker where the snap landed.
    void snapsShowKindPositionAndMarker_data() {
        // Each row below must give its values in this column order and with these exact types. The
        // offset moves the mouse a few pixels off the target but within the 8-pixel aperture, as
        // (-3, 4) does at a distance of 5, so that a pass shows the snap pulling the cursor in.
        QTest::addColumn<bool>("curves");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QString>("status");  // the status bar's text starts with it
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<bool>("footX");        // x of the snap is the cursor's x
        QTest::addColumn<double>("tolerance");  // of the snap's position
        QTest::newRow("point entity") << false << 8.0 << 8.0 << QPoint(3, -2) << "point   (8.0" << 8.0 << 8.0 << false
                                      << 1e-9;
        QTest::newRow("vertex") << false << 16.0 << 14.0 << QPoint(-3, 4) << "vertex   (16.0" << 16.0 << 14.0 << false
                                << 1e-9;
        QTest::newRow("midpoint") << false << 20.0 << 0.0 << QPoint(2, -3) << "midpoint   (20.0" << 20.0 << 0.0 << false
                                  << 1e-9;
        QTest::newRow("crossing") << false << 24.0 << 14.0 << QPoint(4, 3) << "intersection   (24.0" << 24.0 << 14.0
                                  << false << 1e-9;
        // The mouse is 5 pixels off the bottom wall at x = 31, far from its midpoint at 20 and its
        // end at 40, so neither takes the snap. The foot has the cursor's x, which pixel rounding
        // may move slightly off 31.
        QTest::newRow("perpendicular foot")
            << false << 31.0 << 0.0 << QPoint(0, -5) << "perpendicular foot   (31.0" << 31.0 << 0.0 << true << 1e-9;
        // The middle of the quarter arc lies at 45 degrees: 4 * 0.7071 = 2.828, so the point is
        // (32.828, 12.828) and the status starts with 32.8.
        const double d45 = 4 * std::sqrt(0.5);
        // At 20 degrees the mouse is clear of both the arc's end at 0 and its midpoint at 45. The
        // point is (33.759, 11.368). The status prefix is 33.7, the leading digits and not a
        // rounded value.
        const double t20 = 20 * 3.14159265358979323846 / 180;
        QTest::newRow("center") << true << 10.0 << 10.0 << QPoint(3, 2) << "center   (10.0" << 10.0 << 10.0 << false
                                << 1e-9;
        QTest::newRow("quadrant") << true << 10.0 << 13.0 << QPoint(-2, -3) << "quadrant   (10.0" << 10.0 << 13.0
                                  << false << 1e-9;
        QTest::newRow("arc end") << true << 34.0 << 10.0 << QPoint(3, -1) << "arc end   (34.0" << 34.0 << 10.0 << false
                                 << 1e-9;
        QTest::newRow("arc midpoint") << true << 30 + d45 << 10 + d45 << QPoint(2, 2) << "arc midpoint   (32.8"
                                      << 30 + d45 << 10 + d45 << false << 1e-9;
        // The foot of the cursor, on the pixel nearest the point at 20 degrees.
        QTest::newRow("nearest on curve")
            << true << 30 + 4 * std::cos(t20) << 10 + 4 * std::sin(t20) << QPoint(0, 0) << "nearest on curve   (33.7"
            << 30 + 4 * std::cos(t20) << 10 + 4 * std::sin(t20) << false << 0.05;
    }

    void snapsShowKindPositionAndMarker() {
        // QFETCH looks a column up by name and needs the type it was declared with in the data
        // function.
        QFETCH(bool, curves);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QPoint, offset);
        QFETCH(QString, status);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(bool, footX);
        QFETCH(double, tolerance);
        // init() has already opened the plan; rows on curves replace it before the mouse moves,
        // since the new drawing brings its own view and tool set.
        if (curves) {
            QVERIFY(OpenCurves());
            QVERIFY(Canvas()->IsAllTools());
        }
        MoveTo(D_DOT{x, y}, offset);
        const zemviewer::SnapInfo& snap = Canvas()->LastSnap();
        QVERIFY2(snap.snapped, qPrintable(m_pWindow->SnapStatusText()));
        // For a foot on a horizontal wall the expected x is wherever the rounded cursor really is,
        // so it is taken from the snap's own record of the cursor. The y still comes from the row.
        if (footX) sx = snap.cursor.x;
        QVERIFY2(Near(snap.position, D_DOT{sx, sy}, tolerance), qPrintable(m_pWindow->SnapStatusText()));
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(status), qPrintable(m_pWindow->SnapStatusText()));
        CheckMarkerAt(snap.position);
    }

    void statusNamesTheEntitiesInvolved() {
        // Indices count from zero. Polyline 1 runs (16, 0), (16, 14), (28, 14), so the corner is
        // its vertex 1, and the crossing at (24, 14) lies on its segment 1 and on segment 0 of
        // polyline 2.
        MoveTo(D_DOT{16, 14}, QPoint(2, 2));
        QVERIFY2(m_pWindow->SnapStatusText().endsWith(QStringLiteral("polyline 1 vertex 1")),
                 qPrintable(m_pWindow->SnapStatusText()));
        MoveTo(D_DOT{24, 14}, QPoint(2, 2));
        QVERIFY2(m_pWindow->SnapStatusText().endsWith(QStringLiteral("polyline 1 segment 1, polyline 2 segment 0")),
                 qPrintable(m_pWindow->SnapStatusText()));
    }

    void missShowsCursorAndNoMarker() {
        // The nearest wall or corner is some 6 drawing units away, far more than 8 pixels at the
        // fitted scale. The status is checked only up to the decimal point, because the cursor
        // sits on a whole pixel near 10.
        MoveTo(D_DOT{10, 18});
        QVERIFY(!Canvas()->LastSnap().snapped);
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("no snap   cursor (10.")),
                 qPrintable(m_pWindow->SnapStatusText()));
        QCOMPARE(FindColor(Grab(), OverlayColors::Marker()).count, 0);
        // The marker of an earlier snap goes with the miss.
        MoveTo(D_DOT{16, 14});
        QVERIFY(Canvas()->LastSnap().snapped);
        MoveTo(D_DOT{10, 18});
        QCOMPARE(FindColor(Grab(), OverlayColors::Marker()).count, 0);
    }

    void apertureIsInPixelsAtEveryZoom() {
        // 10 px right of the corner (40, 24): outside 8 px, inside 12 px.
        MoveTo(D_DOT{40, 24}, QPoint(10, 0));
        QVERIFY(!Canvas()->LastSnap().snapped);
        // Set through the spin box, as a user would, so this also covers its connection to the
        // canvas.
        m_pWindow->findChild<QSpinBox*>(QStringLiteral("aperture"))->setValue(12);
        QCOMPARE(Canvas()->GetAperturePixels(), 12);
        QVERIFY(Canvas()->LastSnap().snapped);  // the change snaps again where the mouse is
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_PORTPNT));
        // Zoomed in twice as far the same 10 px are half the drawing units.
        const double before = Canvas()->LastSnap().aperture;
        // The zoom is anchored on the corner, which therefore stays in the canvas. The recorded
        // aperture is in drawing units: 12 pixels are 0.6 units at 20 pixels per unit and 0.3 at
        // 40, which is the halving checked below.
        Canvas()->ZoomAt(Canvas()->View().ToScreen(D_DOT{40, 24}), 2.0);
        MoveTo(D_DOT{40, 24}, QPoint(10, 0));
        QVERIFY(Canvas()->LastSnap().snapped);
        QCOMPARE(Canvas()->LastSnap().aperture, before / 2.0);
    }

    void restingAcquiresFollowsAndReleasesATrackingPoint() {
        QCOMPARE(zemviewer::ZemTimerPump::Instance().ArmedMilliseconds() >= 0,
                 true);  // the tip window's timer is armed
        const D_DOT corner{16, 14};
        MoveTo(corner, QPoint(2, -1));
        QVERIFY(Canvas()->TracePoints().empty());  // not before the rest
        QTest::qWait(kRestMs);
        // A loaded machine may deliver the tick late.
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{1}, kLateMs);
        // Tolerance 0.0: the point acquired is the wall corner itself, although the mouse rested 2
        // pixels beside it.
        QVERIFY(Near(Canvas()->TracePoints()[0], corner, 0.0));
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("1 tracking point"));

        // Along the vertical wall's extension above the corner.
        MoveTo(D_DOT{16, 19}, QPoint(3, 0));
        const zemviewer::SnapInfo& snap = Canvas()->LastSnap();
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("extension trace   (16.0")),
                 qPrintable(m_pWindow->SnapStatusText()));
        // The mouse is 3 pixels to the right of the extension, and the snap drops it back onto x =
        // 16.
        QCOMPARE(snap.position.x, 16.0);
        const auto& lines = Canvas()->Painter().Lines();
        QCOMPARE(lines.size(), std::size_t{1});
        // The line continues a wall that ends at the corner, so it counts as an extension and not
        // as a polar line; it ends exactly at the snap.
        QVERIFY(!lines[0].bPolar);
        QVERIFY(Near(lines[0].to, snap.position, 0.0));
        const QImage image = Grab();
        CheckMarkerAt(snap.position);
        // The tracking line shows between the corner and the snap, the
        // tracking point's cross on the corner.
        const D_DOT middle{16, (14 + snap.position.y) / 2};
        // Both searches stay close to where the shape must be, so the same colour elsewhere cannot
        // satisfy them. The middle of the line is used because the cross and the marker cover its
        // ends.
        QVERIFY(FindColor(image, OverlayColors::ExtensionLine(), Canvas()->View().ToScreen(middle), 3).count > 0);
        QVERIFY(FindColor(image, OverlayColors::TracePoint(), Canvas()->View().ToScreen(corner), 6).count > 0);

        // With a polar step of 45 degrees, along the diagonal from the corner.
        QTest::keyClick(m_pWindow, Qt::Key_P);
        QCOMPARE(Canvas()->GetPolarStep(), 45.0);
        MoveTo(D_DOT{20, 18}, QPoint(2, 0));
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("polar trace")),
                 qPrintable(m_pWindow->SnapStatusText()));
        QCOMPARE(Canvas()->Painter().Lines().size(), std::size_t{1});
        QVERIFY(Canvas()->Painter().Lines()[0].bPolar);
        // The mouse is 2 pixels right of the diagonal, so its foot lies about 1 pixel right of and
        // 1 above (20, 18). The check accepts x from 20 to 21 and y from 18 to 19.
        QVERIFY(Near(Canvas()->LastSnap().position, D_DOT{20.0 + 1.0 / 2, 18.0 + 1.0 / 2}, 0.5));

        // Resting on it again releases it.
        MoveTo(corner, QPoint(-2, 1));
        // Acquiring is a toggle: the same rest that added the point removes it. Afterwards no
        // pixel in the whole picture may carry its colour.
        QTest::qWait(kRestMs);
        QTRY_VERIFY_WITH_TIMEOUT(Canvas()->TracePoints().empty(), kLateMs);
        QCOMPARE(FindColor(Grab(), OverlayColors::TracePoint()).count, 0);
    }

    void keysSwitchToolsStepAndClearTracking() {
        MoveTo(D_DOT{24, 14}, QPoint(3, 3));
        // The mouse stays put through the three key presses that follow. Each switch must snap
        // again by itself: the simple set finds just a foot on the wall there, and the set of all
        // tools reports the same crossing under its curve type.
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_LINEINTERSECT));
        // T steps through the sets: simple, all, full.
        QTest::keyClick(m_pWindow, Qt::Key_T);
        QVERIFY(Canvas()->IsSimpleTools());
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_NEARLINEFOOT));
        QVERIFY(m_pWindow->findChild<QAction*>(QStringLiteral("simpleTools"))->isChecked());
        QTest::keyClick(m_pWindow, Qt::Key_T);
        QVERIFY(Canvas()->IsAllTools());
        QCOMPARE(Canvas()->Manager().GetToolCount(), AllToolCount());
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_CURVEINTERSECT));
        QVERIFY(m_pWindow->findChild<QAction*>(QStringLiteral("allTools"))->isChecked());
        QTest::keyClick(m_pWindow, Qt::Key_T);
        QVERIFY(Canvas()->IsFullTools());
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_LINEINTERSECT));

        // Starting from the plan's 90 degrees, five presses run through the list and wrap round to
        // 90.
        const double expected[] = {45, 30, 15, 5, 90};
        for (double step : expected) {
            QTest::keyClick(m_pWindow, Qt::Key_P);
            QCOMPARE(Canvas()->GetPolarStep(), step);
            // The library keeps the step in a static member, so the canvas value and this one must
            // move together for the polar lines to match what the viewer shows.
            QCOMPARE(CZemSnapTracePoint::s_dAngleStep, step);
        }

        MoveTo(D_DOT{16, 14});
        QTest::qWait(kRestMs);
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{1}, kLateMs);
        MoveTo(D_DOT{8, 8});
        QTest::qWait(kRestMs);
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{2}, kLateMs);
        // The canvas's list and the library's own buffer are checked side by side, here and after
        // clearing, because the tracking uses the buffer while the viewer reports the list.
        QCOMPARE(Canvas()->Manager().GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 2);
        QTest::keyClick(m_pWindow, Qt::Key_C);
        QVERIFY(Canvas()->TracePoints().empty());
        QCOMPARE(Canvas()->Manager().GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 0);
    }

    void wheelZoomsAroundTheCursorPanAndFit() {
        const double fitted = Canvas()->View().scale;
        const QPointF anchor(300, 200);
        const D_DOT under = Canvas()->View().ToDrawing(anchor);
        // An angle delta of 120 is one notch of an ordinary wheel, and it multiplies the scale by
        // 1.2.
        QWheelEvent wheel(anchor, QPointF(Canvas()->mapToGlobal(anchor.toPoint())), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &wheel);
        QCOMPARE(Canvas()->View().scale, fitted * 1.2);
        // The drawing position under the cursor must stay under it, which holds only if the zoom
        // moves the view's centre along with the scale.
        QVERIFY(Near(Canvas()->View().ToDrawing(anchor), under, 1e-9));

        // Middle drag, then space + left drag: the drawing follows the mouse.
        for (bool bSpace : {false, true}) {
            // Remembers what lies under the press point. The two moves add up to (30, 20), so that
            // same drawing position must end under (130, 120). Using two moves shows that the
            // steps accumulate instead of the last one replacing the first.
            const D_DOT before = Canvas()->View().ToDrawing(QPointF(100, 100));
            const Qt::MouseButton button = bSpace ? Qt::LeftButton : Qt::MiddleButton;
            if (bSpace) QTest::keyPress(Canvas(), Qt::Key_Space);
            QTest::mousePress(Canvas(), button, Qt::NoModifier, QPoint(100, 100));
            DragTo(QPoint(120, 110), button);
            DragTo(QPoint(130, 120), button);
            QTest::mouseRelease(Canvas(), button, Qt::NoModifier, QPoint(130, 120));
            // Space is released inside the loop, or the canvas would go on treating left clicks as
            // pans.
            if (bSpace) QTest::keyRelease(Canvas(), Qt::Key_Space);
            QVERIFY(Near(Canvas()->View().ToDrawing(QPointF(130, 120)), before, 1e-9));
            QVERIFY(Canvas()->TracePoints().empty());  // panning acquires nothing
        }

        QTest::keyClick(m_pWindow, Qt::Key_F);
        QCOMPARE(Canvas()->View().scale, fitted);
        // The picture follows the view: a wall corner is drawn where it now is.
        const QImage image = Grab();
        // Looks at the 3 x 3 pixels around the corner, because rounding and antialiasing can shift
        // the brightest pixel by one.
        const QPoint corner = Canvas()->View().ToScreen(D_DOT{0, 0}).toPoint();
        int lit = 0;  // the drawing is antialiased: pixels much brighter than the background
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) lit += qGray(image.pixel(corner + QPoint(dx, dy))) > 100 ? 1 : 0;
        }
        QVERIFY(lit > 0);
        // Twenty pixels right and down from the plan's lower left corner is outside the walls, so
        // the bare background must show there.
        QCOMPARE(qGray(image.pixel(corner + QPoint(20, 20))), qGray(OverlayColors::Background().rgb()));
    }

    void curvesAreDrawnAndTheirPointsTrack() {
        QVERIFY(OpenCurves());
        MoveTo(D_DOT{10, 10}, QPoint(2, 2));
        QVERIFY2(m_pWindow->SnapStatusText().endsWith(QStringLiteral("arc 0 center")),
                 qPrintable(m_pWindow->SnapStatusText()));
        MoveTo(D_DOT{34, 10}, QPoint(-1, 2));
        QVERIFY2(m_pWindow->SnapStatusText().endsWith(QStringLiteral("arc 1 start")),
                 qPrintable(m_pWindow->SnapStatusText()));
        // The circle all round, the quarter arc only where it runs.
        QTest::mouseMove(Canvas(), QPoint(5, 5));
        // The mouse was parked near the canvas corner first, so that no marker from the last snap
        // brightens the pixels examined below.
        const QImage image = Grab();
        const auto lit = [&](const D_DOT& d) {
            const QPoint p = Canvas()->View().ToScreen(d).toPoint();
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) n += qGray(image.pixel(p + QPoint(dx, dy))) > 100 ? 1 : 0;
            }
            return n > 0;
        };
        const double c = std::sqrt(0.5);
        // With c = 0.7071 the circle is tested at (7.88, 7.88) and the quarter arc at its middle,
        // (32.83, 12.83). The two points after that, at 225 and 180 degrees around (30, 10), would
        // be lit only if the arc were drawn as a full circle.
        QVERIFY(lit(D_DOT{10 - 3 * c, 10 - 3 * c}));
        QVERIFY(lit(D_DOT{30 + 4 * c, 10 + 4 * c}));
        QVERIFY(!lit(D_DOT{30 - 4 * c, 10 - 4 * c}));
        QVERIFY(!lit(D_DOT{30 - 4, 10}));

        // Resting on the center acquires it; its polar line runs down.
        MoveTo(D_DOT{10, 10}, QPoint(1, -2));
        QTest::qWait(kRestMs);
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{1}, kLateMs);
        QVERIFY(Near(Canvas()->TracePoints()[0], D_DOT{10, 10}, 0.0));
        MoveTo(D_DOT{10, 5}, QPoint(3, 0));
        // The position is 5 units below the center, beyond the circle's radius of 3, so the polar
        // line at a 90 degree step is what the cursor meets there.
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("polar trace   (10.0")) &&
                     m_pWindow->SnapStatusText().endsWith(QStringLiteral("tracking line from arc 0 center")),
                 qPrintable(m_pWindow->SnapStatusText()));
        // The full set leaves the curves alone, and releases the point.
        m_pWindow->findChild<QAction*>(QStringLiteral("fullTools"))->trigger();
        QCOMPARE(m_pWindow->NoticeText(), QStringLiteral("the full tool set released the tracking point"));
        MoveTo(D_DOT{10, 10}, QPoint(2, 2));
        // The center snapped a moment ago under the set of all tools; under the full set the same
        // spot yields nothing.
        QVERIFY(!Canvas()->LastSnap().snapped);
    }

    void drawingsWithArcsOpenWithTheSetOfAllTools() {
        const QString arcs = m_dir.filePath(QStringLiteral("swing.dxf"));
        const QString lines = m_dir.filePath(QStringLiteral("lines.dxf"));
        for (const auto& [path, entity] :
             {std::make_pair(arcs, QByteArray("0\nARC\n8\n0\n10\n0\n20\n0\n40\n4\n50\n0\n51\n90\n")),
              std::make_pair(lines, QByteArray("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n"))}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // DXF is a list of group code and value lines. For the arc, 10 and 20 are the centre,
            // 40 the radius, 50 and 51 the start and end angles; for the line, 10, 20 and 11, 21
            // are its two ends. The file closes at the end of each pass, before the viewer reads
            // it.
            file.write("0\nSECTION\n2\nENTITIES\n" + entity + "0\nENDSEC\n0\nEOF\n");
        }
        QString error;
        QVERIFY2(m_pWindow->Open(arcs, &error), qPrintable(error));
        QCOMPARE(Canvas()->GetDocument().geometry.arcs.size(), std::size_t{1});
        QVERIFY(Canvas()->IsAllTools());
        QVERIFY(m_pWindow->findChild<QAction*>(QStringLiteral("allTools"))->isChecked());
        // Opened after the arc drawing, this also shows that the set chosen for one drawing does
        // not stick to the next.
        QVERIFY2(m_pWindow->Open(lines, &error), qPrintable(error));
        QVERIFY(Canvas()->IsFullTools());
        // With chords asked for, the arc is a polyline.
        m_pWindow->SetCurves(zemsnap::Curves::Chords);
        // The curve setting is applied when a drawing is read, so the file has to be opened again.
        // Without true arcs left in the geometry, the full set is chosen.
        QVERIFY2(m_pWindow->Open(arcs, &error), qPrintable(error));
        QVERIFY(Canvas()->GetDocument().geometry.arcs.empty());
        QCOMPARE(Canvas()->GetDocument().geometry.polylines.size(), std::size_t{1});
        QVERIFY(Canvas()->IsFullTools());
    }

    void opensARealDrawing() {
        const QByteArray folder = qgetenv("ZEMSNAP_DRAWINGS");
        if (folder.isEmpty()) QSKIP("ZEMSNAP_DRAWINGS is not set");
        QString error;
        QVERIFY2(m_pWindow->Open(QString::fromLocal8Bit(folder) + QStringLiteral("/3_us_main.dxf"), &error),
                 qPrintable(error));
        QCOMPARE(Canvas()->GetDocument().geometry.polylines.size(), std::size_t{10052});
        QVERIFY(m_pWindow->windowTitle().startsWith(QStringLiteral("3_us_main.dxf")));
        // Every line end is shared by two lines: the first one's start snaps as a vertex.
        const D_DOT end = Canvas()->GetDocument().geometry.polylines[0][0];
        // At 2000 pixels per unit the 8-pixel aperture covers only 0.004 units, which keeps
        // neighbouring lines of a dense drawing out of the snap.
        Canvas()->SetView(end, 2000.0);
        MoveTo(end, QPoint(2, 2));
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_PORTPNT));
        QVERIFY(Near(Canvas()->LastSnap().position, end, 0.0));
        CheckMarkerAt(end);
    }

    void helpListsEveryShortcutAndMouseAction() {
        for (Qt::Key key : {Qt::Key_F1, Qt::Key_Question}) {
            QTest::keyClick(m_pWindow, key);
            // Looked up afresh after each key and closed before the next one, so that the second
            // key has to bring the dialog up by itself.
            auto* dialog = m_pWindow->findChild<QDialog*>(QStringLiteral("keysHelpDialog"));
            QVERIFY(dialog != nullptr);
            QTRY_VERIFY(dialog->isVisible());
            dialog->close();
        }
        const QString help = m_pWindow->findChild<QLabel*>(QStringLiteral("keysHelpText"))->text();
        int nShortcuts = 0;
        for (const QAction* action : m_pWindow->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                ++nShortcuts;
                const QString text = key.toString(QKeySequence::NativeText).toHtmlEscaped();
                // The text is HTML, so the key names are escaped the same way before searching. An
                // action's first shortcut stands in bold and further ones follow after " or ",
                // hence the two patterns.
                QVERIFY2(help.contains(QStringLiteral("<b>") + text) || help.contains(QStringLiteral(" or ") + text),
                         qPrintable(text));
            }
        }
        // Guards the loop above, which would pass without checking anything if no action carried a
        // shortcut.
        QVERIFY2(nShortcuts >= 8, qPrintable(help));  // open, fit, tools, polar, clear, quit, help twice
        for (const char* mouse :
             {"Mouse move", "Left click", "Rest about 1 s", "Wheel", "Middle drag, or Space + left drag"}) {
            QVERIFY2(help.contains(QString::fromUtf8(mouse).toHtmlEscaped()), mouse);
        }
        QVERIFY(m_pWindow->menuBar()->actions().size() >= 3);
    }

    // A click sets the base point where the cursor snaps, and the set of all
    // tools snaps tangent and perpendicular points from it; Escape clears it.
    void clickSetsTheBasePointAndEscapeClearsIt() {
        QVERIFY(OpenCurves());
        QVERIFY(!Canvas()->GetBasePoint(nullptr));
        const auto click = [&](const D_DOT& d, QPoint offset) {
            QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier,
                              Canvas()->View().ToScreen(d).toPoint() + offset);
            QApplication::processEvents();
        };
        const auto basePixels = [&](const D_DOT& d) {
            return FindColor(Grab(), OverlayColors::BasePoint(), Canvas()->View().ToScreen(d), 8);
        };
        // On the line's start: the vertex, exactly.
        click(D_DOT{0, 0}, QPoint(3, -2));
        // Starts at (1, 1) so that the expected (0, 0) can come only from the call below, not from
        // a default value.
        D_DOT base{1, 1};
        QVERIFY(Canvas()->GetBasePoint(&base));
        QVERIFY(Near(base, D_DOT{0, 0}, 0.0));
        QVERIFY2(m_pWindow->NoticeText().startsWith(QStringLiteral("base point (0.0")),
                 qPrintable(m_pWindow->NoticeText()));
        const PixelBox diamond = basePixels(base);
        QVERIFY(diamond.count > 0);
        QVERIFY(std::abs(diamond.Center().x() - Canvas()->View().ToScreen(base).x()) <= 1.5);

        // The circle about (10, 10) of radius 3 seen from (0, 0): a tangent
        // point below the center's line to it, and the perpendicular on it.
        const double pi = std::acos(-1.0);
        // Seen from the center, the origin lies at 225 degrees, at a distance of sqrt(200) =
        // 14.142. The radius to a tangent point makes an angle of acos(3 / 14.142) = 77.75 degrees
        // with that direction, so t is 302.75 degrees and the point is (11.623, 7.477).
        const double t = 5 * pi / 4 + std::acos(3 / std::sqrt(200.0));
        const D_DOT tangent{10 + 3 * std::cos(t), 10 + 3 * std::sin(t)};
        MoveTo(tangent);
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_TANGENT));
        // The mouse is only pixel-accurate, so 1e-12 can be met only by a computed tangent point,
        // not by the nearest point of the circle to the cursor.
        QVERIFY(Near(Canvas()->LastSnap().position, tangent, 1e-12));
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("tangent   (11.6")) &&
                     m_pWindow->SnapStatusText().endsWith(QStringLiteral("arc 0")),
                 qPrintable(m_pWindow->SnapStatusText()));
        CheckMarkerAt(Canvas()->LastSnap().position);
        // The line from the origin through the center meets the circle's near side at 10 - 2.1213
        // = 7.8787 on both axes, which the status shows as 7.8.
        const D_DOT foot{10 - 3 * std::sqrt(0.5), 10 - 3 * std::sqrt(0.5)};
        MoveTo(foot, QPoint(2, 1));
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_PERPENDICULAR));
        QVERIFY(Near(Canvas()->LastSnap().position, foot, 1e-12));
        QVERIFY2(m_pWindow->SnapStatusText().startsWith(QStringLiteral("perpendicular   (7.8")),
                 qPrintable(m_pWindow->SnapStatusText()));
        CheckMarkerAt(Canvas()->LastSnap().position);

        // Escape: no base point, no diamond, and the cursor there snaps to the curve.
        MoveTo(tangent);
        QTest::keyClick(m_pWindow, Qt::Key_Escape);
        QVERIFY(!Canvas()->GetBasePoint(nullptr));
        QCOMPARE(m_pWindow->NoticeText(), QStringLiteral("base point cleared"));
        // The mouse has not moved since before Escape: clearing the base point snaps again, and
        // without it the circle offers just its nearest point here.
        QCOMPARE(Canvas()->LastSnap().type, static_cast<int>(SNAPTYPE_NEARCURVE));
        QCOMPARE(basePixels(base).count, 0);

        // Where nothing snaps, the click's own position; a new drawing has none.
        click(D_DOT{20, 12}, QPoint());
        QVERIFY(!Canvas()->LastSnap().snapped);
        QVERIFY(Canvas()->GetBasePoint(&base));
        // One pixel expressed in drawing units, which covers the rounding of the click to a whole
        // pixel.
        QVERIFY(Near(base, D_DOT{20, 12}, 1 / Canvas()->View().scale));
        QVERIFY(basePixels(base).count > 0);
        QString error;
        QVERIFY2(m_pWindow->Open(m_dir.filePath(QStringLiteral("plan.json")), &error), qPrintable(error));
        QVERIFY(!Canvas()->GetBasePoint(nullptr));
        QCOMPARE(m_pWindow->NoticeText(), QStringLiteral("base point cleared"));
        // Space + left drag pans and sets none.
        QTest::keyPress(Canvas(), Qt::Key_Space);
        click(D_DOT{20, 12}, QPoint());
        QTest::keyRelease(Canvas(), Qt::Key_Space);
        QVERIFY(!Canvas()->GetBasePoint(nullptr));
    }

    void switchingToolSetsSaysWhenItReleasesTrackingPoints() {
        QTest::keyClick(m_pWindow, Qt::Key_T);  // nothing to release
        QVERIFY(Canvas()->IsSimpleTools());
        // A notice appears only when points were really released; this first switch had none, so
        // the text stays empty.
        QCOMPARE(m_pWindow->NoticeText(), QString());
        QTest::keyClick(m_pWindow, Qt::Key_T);
        QVERIFY(Canvas()->IsAllTools());
        MoveTo(D_DOT{16, 14});
        QTest::qWait(kRestMs);
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{1}, kLateMs);
        m_pWindow->findChild<QAction*>(QStringLiteral("simpleTools"))->trigger();
        QVERIFY(Canvas()->TracePoints().empty());
        QCOMPARE(m_pWindow->NoticeText(), QStringLiteral("the simple tool set released the tracking point"));
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("0 tracking points"));
    }

    void trackingPointOutsideTheViewShowsAnArrowTowardsIt() {
        MoveTo(D_DOT{16, 14});
        QTest::qWait(kRestMs);
        QTRY_COMPARE_WITH_TIMEOUT(Canvas()->TracePoints().size(), std::size_t{1}, kLateMs);
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("1 tracking point"));
        // The corner far to the right of the view, at the height of its centre.
        const double scale = Canvas()->View().scale;
        // Puts the view's centre ten canvas widths to the left of the corner. At 900 pixels and 20
        // pixels per unit that is 450 units, so the centre would be at x = -434.
        Canvas()->SetView(D_DOT{16 - 10 * Canvas()->width() / scale, 14}, scale);
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("1 tracking point (1 outside the view)"));
        QTest::mouseMove(Canvas(), QPoint(10, 10));
        const QImage image = Grab();
        // The arrow is expected 4 pixels inside the right edge, at half height because the
        // corner's y is also the view centre's y.
        const QPointF edge(Canvas()->width() - 4.0, Canvas()->height() / 2.0);
        const PixelBox arrow = FindColor(image, OverlayColors::TracePoint());
        // With the cross out of view the arrow is the only thing in this colour, and more than 20
        // pixels of it tell a filled shape from a few strays.
        QVERIFY(arrow.count > 20);
        // The narrow tip's pixels are blended by antialiasing.
        QVERIFY2(
            arrow.maxX >= edge.x() - 6 && arrow.minX >= edge.x() - 20 && std::abs(arrow.Center().y() - edge.y()) <= 2,
            qPrintable(
                QStringLiteral("arrow at x %1..%2, y %3").arg(arrow.minX).arg(arrow.maxX).arg(arrow.Center().y())));
        // Back in view: the cross again, no arrow.
        QTest::keyClick(m_pWindow, Qt::Key_F);
        QCOMPARE(m_pWindow->TraceStatusText(), QStringLiteral("1 tracking point"));
    }

    void edgeArrowSitsWhereTheLineToThePointLeavesTheView_data() {
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QPointF>("tip");
        // A 200 x 100 view, a margin of 4: the inset edge runs from (4, 4) to (196, 96).
        QTest::newRow("right") << QPointF(900, 50) << true << QPointF(196, 50);
        QTest::newRow("below") << QPointF(100, 400) << true << QPointF(100, 96);
        // From the centre (100, 50) the direction is (-1000, -500). The inset half sizes 96 and 46
        // allow factors of 0.096 and 0.092; the smaller one wins, so the top is met first, at (100
        // - 92, 50 - 46) = (8, 4).
        QTest::newRow("up left, through the top") << QPointF(-900, -450) << true << QPointF(8, 4);
        // Here the direction is (-1000, -250): 0.096 for the side is less than 0.184 for the top,
        // which gives (4, 50 - 24) = (4, 26).
        QTest::newRow("up left, through the side") << QPointF(-900, -200) << true << QPointF(4, 26);
        QTest::newRow("inside") << QPointF(150, 20) << false << QPointF();
    }

    void edgeArrowSitsWhereTheLineToThePointLeavesTheView() {
        QFETCH(QPointF, target);
        QFETCH(bool, outside);
        QFETCH(QPointF, tip);
        QPointF at;
        QPointF direction;
        QCOMPARE(zemviewer::EdgeArrow(QSizeF(200, 100), target, 4.0, &at, &direction), outside);
        // For a target inside the view only the return value counts; the tip in that row is a mere
        // filler.
        if (!outside) return;
        QVERIFY(std::abs(at.x() - tip.x()) < 1e-9 && std::abs(at.y() - tip.y()) < 1e-9);
        const QPointF d = target - QPointF(100, 50);
        // The direction is a unit vector from the view's centre to the target, so its length does
        // not depend on how far away the point is.
        QVERIFY(std::abs(direction.x() - d.x() / std::hypot(d.x(), d.y())) < 1e-12);
        QVERIFY(std::abs(direction.y() - d.y() / std::hypot(d.x(), d.y())) < 1e-12);
    }

    void drawingThatCannotBeOpenedIsReportedInTheWindow() {
        const QString missing = m_dir.filePath(QStringLiteral("missing.dxf"));
        // The call returns while the message box stays up, which is why the test can go on to look
        // the box up by name and close it itself.
        QVERIFY(!m_pWindow->OpenFromCommandLine(missing));
        auto* box = m_pWindow->findChild<QMessageBox*>(QStringLiteral("openError"));
        QVERIFY(box != nullptr);
        QTRY_VERIFY(box->isVisible());
        QVERIFY2(box->text().contains(QStringLiteral("missing.dxf: cannot open")), qPrintable(box->text()));
        QVERIFY2(m_pWindow->NoticeText().contains(QStringLiteral("missing.dxf: cannot open")),
                 qPrintable(m_pWindow->NoticeText()));
        // The plan's three polylines are still loaded, so a failed opening leaves the previous
        // drawing in place.
        QCOMPARE(Canvas()->GetDocument().geometry.polylines.size(), std::size_t{3});
        box->close();
    }

    // The program run as a user runs it, without a display.
    void helpAndVersionNeedNoDisplay() {
        for (const char* option : {"--help", "--version"}) {
            QProcess viewer;
            viewer.setProcessEnvironment(WithoutDisplay());
            viewer.start(QStringLiteral(ZEMSNAP_VIEWER_BINARY), {QString::fromLatin1(option)});
            // Exit status and code mean something only once the process has ended. The status
            // comes first because it tells a crash from an ordinary exit.
            QVERIFY(viewer.waitForFinished(30000));
            QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(viewer.exitCode(), 0);
            const QString out = QString::fromLocal8Bit(viewer.readAllStandardOutput());
            if (QByteArray(option) == "--help") {
                QVERIFY2(out.contains(QStringLiteral("Usage:")) && out.contains(QStringLiteral("--aperture")),
                         qPrintable(out));
            } else {
                // Compared as a whole, line end included, so any extra output on this stream fails
                // the test.
                QCOMPARE(out, QStringLiteral("zemsnap-viewer %1\n").arg(QStringLiteral(ZEMSNAPMNG_VERSION_STRING)));
            }
        }
    }

    void withoutADisplayItSaysSoInOneLine() {
        QProcess viewer;
        viewer.setProcessEnvironment(WithoutDisplay());
        viewer.start(QStringLiteral(ZEMSNAP_VIEWER_BINARY), {m_dir.filePath(QStringLiteral("plan.json"))});
        QVERIFY(viewer.waitForFinished(30000));
        QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
        // Qt by itself aborts the process when its platform plugin cannot start. A normal exit
        // with code 2 shows that the viewer dealt with the missing display on its own.
        QCOMPARE(viewer.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(viewer.readAllStandardError());
        // Exactly one line end, and that at the very end, means a single line and no further
        // messages around it.
        QVERIFY2(err.startsWith(QStringLiteral("zemsnap-viewer: cannot start the window system")) &&
                     err.count(QLatin1Char('\n')) == 1 && err.endsWith(QLatin1Char('\n')),
                 qPrintable(err));
    }

    void badDrawingOnTheCommandLineStillOpensTheWindow() {
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        viewer.setProcessEnvironment(env);
        viewer.start(QStringLiteral(ZEMSNAP_VIEWER_BINARY), {m_dir.filePath(QStringLiteral("missing.dxf"))});
        QString err;
        const QString line =
            QStringLiteral("zemsnap-viewer: %1: cannot open").arg(m_dir.filePath(QStringLiteral("missing.dxf")));
        // The condition is evaluated again on every poll. Each read returns only what is new, so
        // the pieces are appended to err; a message that arrives in two parts is still found.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(viewer.readAllStandardError())).contains(line), 30000);
        // Leaves time for a program that quits right after printing to do so, and for the event
        // loop to notice. Otherwise the state below could still read Running.
        QTest::qWait(200);
        QCOMPARE(viewer.state(), QProcess::Running);  // the window is up, with the error in it
        // The viewer waits for a user and would not end by itself, so it is killed, then awaited
        // so that the QProcess is not destroyed while its program runs.
        viewer.kill();
        viewer.waitForFinished(10000);
    }

    void badFileKeepsTheDrawing() {
        QString error;
        // Open() hands the message back to its caller, whereas OpenFromCommandLine() also shows it
        // in the window. Both leave the current drawing alone.
        QVERIFY(!m_pWindow->Open(m_dir.filePath(QStringLiteral("missing.dxf")), &error));
        QVERIFY2(error.contains(QStringLiteral("missing.dxf")), qPrintable(error));
        QCOMPARE(Canvas()->GetDocument().geometry.polylines.size(), std::size_t{3});
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(ViewerTest)
#include "viewer_test.moc"
