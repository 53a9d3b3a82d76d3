// zemsnap-viewer: an interactive host of the snap engine. Opens a DXF drawing
// or a scene file (the built-in demo plan without an argument) and snaps as
// the mouse moves. Exit status: 0, or 2 when the file on the command line
// cannot be opened or an option is wrong.
#include <iostream>

#include <QApplication>
#include <QCommandLineParser>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemViewerWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zemsnap-viewer"));
    QApplication::setApplicationVersion(QStringLiteral(ZEMSNAPMNG_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens a drawing and snaps to it as the mouse moves, through the ZemSnapMng snap engine."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("drawing"),
                                 QStringLiteral("A DXF drawing or a scene file (.json); none: the built-in demo plan."),
                                 QStringLiteral("[drawing]"));
    const QCommandLineOption aperture(QStringLiteral("aperture"),
                                      QStringLiteral("Half-width of the snap aperture in pixels (default 8)."),
                                      QStringLiteral("px"), QStringLiteral("8"));
    const QCommandLineOption chord(
        QStringLiteral("chord-tolerance"),
        QStringLiteral("Largest distance between an arc and its chords when a DXF drawing is "
                       "imported, in drawing units (default 0.01)."),
        QStringLiteral("units"), QStringLiteral("0.01"));
    parser.addOption(aperture);
    parser.addOption(chord);
    parser.process(app);

    const auto fail = [](const QString& message) {
        std::cerr << "zemsnap-viewer: " << message.toStdString() << '\n';
        return 2;
    };
    if (parser.positionalArguments().size() > 1) return fail(QStringLiteral("give at most one drawing"));
    bool ok = false;
    const int aperturePixels = parser.value(aperture).toInt(&ok);
    if (!ok || aperturePixels < 1) return fail(QStringLiteral("--aperture wants a whole number of pixels, 1 or more"));
    const double chordTolerance = parser.value(chord).toDouble(&ok);
    if (!ok || !(chordTolerance > 0.0)) return fail(QStringLiteral("--chord-tolerance wants a number above 0"));

    zemviewer::ViewerWindow window;
    window.SetChordTolerance(chordTolerance);
    window.Canvas()->SetAperturePixels(aperturePixels);
    if (!parser.positionalArguments().isEmpty()) {
        QString error;
        if (!window.Open(parser.positionalArguments().front(), &error)) return fail(error);
    }
    window.resize(1100, 760);
    window.show();
    return QApplication::exec();
}
