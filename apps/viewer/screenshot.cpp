// Renders the viewer on a drawing into a PNG, without a display:
//
//   QT_QPA_PLATFORM=offscreen zemsnap-viewer-screenshot DRAWING OUT.png STEP...
//
// Steps, run in order on a 1100 x 760 window:
//   view:X,Y,W   centre the view on (X, Y), W drawing units across the canvas
//   move:X,Y     move the mouse to the drawing position (X, Y)
//   rest:X,Y     move there and rest 1.2 s, so that the point is acquired
//   click:X,Y    a left click there: the base point where it snaps
//   movepx:X,Y, restpx:X,Y   the same at a position of the canvas, in pixels
//   polar:DEG    set the polar step
// The picture is the whole window after the last step.
#include <cstdio>
#include <iostream>

#include <QApplication>
#include <QStringList>
#include <QTest>

#include "ZemViewerWindow.h"

namespace {

constexpr int kRestMilliseconds = 1200;

bool ParseNumbers(const QString& text, int count, double* pOut) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count) return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        pOut[i] = parts[i].toDouble(&ok);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::cerr << "usage: zemsnap-viewer-screenshot DRAWING OUT.png [view:X,Y,W] [move:X,Y] [rest:X,Y] [movepx:X,Y] "
                     "[restpx:X,Y] [click:X,Y] [polar:DEG]...\n";
        return 2;
    }
    zemviewer::ViewerWindow window;
    QString error;
    if (!window.Open(args[1], &error)) {
        std::cerr << "zemsnap-viewer-screenshot: " << error.toStdString() << '\n';
        return 2;
    }
    window.resize(1100, 760);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    zemviewer::SnapCanvas* canvas = window.Canvas();
    canvas->ZoomToFit();

    for (int i = 3; i < args.size(); ++i) {
        const QString& step = args[i];
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString value = step.section(QLatin1Char(':'), 1);
        double v[3] = {0.0, 0.0, 0.0};
        bool ok = false;
        if (kind == QLatin1String("view") && ParseNumbers(value, 3, v) && v[2] > 0.0) {
            canvas->SetView(D_DOT{v[0], v[1]}, canvas->width() / v[2]);
            ok = true;
        } else if ((kind == QLatin1String("move") || kind == QLatin1String("rest") || kind == QLatin1String("movepx") ||
                    kind == QLatin1String("restpx")) &&
                   ParseNumbers(value, 2, v)) {
            const bool bPixels = kind.endsWith(QLatin1String("px"));
            const QPoint p = bPixels ? QPoint(static_cast<int>(v[0]), static_cast<int>(v[1]))
                                     : canvas->View().ToScreen(D_DOT{v[0], v[1]}).toPoint();
            QTest::mouseMove(canvas, p);
            QApplication::processEvents();
            if (kind.startsWith(QLatin1String("rest"))) QTest::qWait(kRestMilliseconds);
            ok = true;
        } else if (kind == QLatin1String("click") && ParseNumbers(value, 2, v)) {
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier,
                              canvas->View().ToScreen(D_DOT{v[0], v[1]}).toPoint());
            QApplication::processEvents();
            ok = true;
        } else if (kind == QLatin1String("polar") && ParseNumbers(value, 1, v)) {
            canvas->SetPolarStep(v[0]);
            ok = true;
        }
        if (!ok) {
            std::cerr << "zemsnap-viewer-screenshot: bad step " << step.toStdString() << '\n';
            return 2;
        }
        std::cerr << step.toStdString() << ": " << window.SnapStatusText().toStdString() << '\n';
    }
    QApplication::processEvents();
    if (!window.grab().save(args[2])) {
        std::cerr << "zemsnap-viewer-screenshot: cannot write " << args[2].toStdString() << '\n';
        return 1;
    }
    return 0;
}
