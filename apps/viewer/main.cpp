// zemsnap-viewer: an interactive host of the snap engine. Opens a DXF drawing
// or a scene file (the built-in demo plan without an argument) and snaps as
// the mouse moves. A drawing that cannot be opened is reported in the window
// (and on standard error); the window then shows the demo plan.
//
// --help and --version answer without a display. Exit status: 0, or 2 when
// an option is wrong or no display can be opened (one line on standard
// error).
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <ZemSnapMng/ZemSnapMng.h>

#include "ZemViewerWindow.h"

namespace {

constexpr int kExitBadUsage = 2;

int Fail(const QString& message) {
    std::cerr << "zemsnap-viewer: " << message.toStdString() << '\n';
    return kExitBadUsage;
}

void SetNames() {
    QCoreApplication::setApplicationName(QStringLiteral("zemsnap-viewer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEMSNAPMNG_VERSION_STRING));
}

struct Options {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption aperture{QStringLiteral("aperture"),
                                QStringLiteral("Half-width of the snap aperture in pixels (default 8)."),
                                QStringLiteral("px"), QStringLiteral("8")};
    QCommandLineOption chord{QStringLiteral("chord-tolerance"),
                             QStringLiteral("Largest distance between a curve and its chords when a DXF drawing is "
                                            "imported (ellipses, and arcs, circles and bulges with --curves chords), "
                                            "in drawing units (default 0.01)."),
                             QStringLiteral("units"), QStringLiteral("0.01")};
    QCommandLineOption curves{QStringLiteral("curves"),
                              QStringLiteral("How a DXF drawing's arcs, circles and bulges come in: arcs or chords "
                                             "(default arcs)."),
                              QStringLiteral("arcs|chords"), QStringLiteral("arcs")};

    Options() : help(parser.addHelpOption()), version(parser.addVersionOption()) {
        parser.setApplicationDescription(
            QStringLiteral("Opens a drawing and snaps to it as the mouse moves, through the ZemSnapMng snap engine. "
                           "F1 in the window lists the keys and mouse actions."));
        // -reverse, a Qt option, is not -r -e -v -e -r -s -e.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addPositionalArgument(
            QStringLiteral("drawing"),
            QStringLiteral("A DXF drawing or a scene file (.json); none: the built-in demo plan."),
            QStringLiteral("[drawing]"));
        parser.addOption(aperture);
        parser.addOption(chord);
        parser.addOption(curves);
    }
};

// Qt reports a platform plugin that cannot start (no display to connect to)
// as a fatal message, after warnings that tell why, and then aborts. While
// the application starts, messages wait here; a fatal one becomes one line
// and exit status 2, and the rest are printed once the start succeeded.
QStringList g_startupMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type != QtFatalMsg) {
        g_startupMessages.append(message);
        return;
    }
    const QString why = g_startupMessages.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0).trimmed()
                                                    : g_startupMessages.front().trimmed();
    std::fprintf(stderr,
                 "zemsnap-viewer: cannot start the window system (%s); it needs a desktop session (X11 or "
                 "Wayland)\n",
                 why.toLocal8Bit().constData());
    std::_Exit(kExitBadUsage);
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version first, before anything needs a display. Qt's own
    // options (-platform, -style ...) are unknown here; the application
    // takes them out of the arguments when it starts.
    {
        const QCoreApplication core(argc, argv);
        SetNames();
        Options options;
        options.parser.parse(QCoreApplication::arguments());
        if (options.parser.isSet(options.help)) {
            std::cout << options.parser.helpText().toStdString();
            return 0;
        }
        if (options.parser.isSet(options.version)) {
            std::cout << "zemsnap-viewer " << ZEMSNAPMNG_VERSION_STRING << '\n';
            return 0;
        }
    }

    qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString& message : g_startupMessages) std::cerr << message.toStdString() << '\n';
    g_startupMessages.clear();
    SetNames();

    Options options;
    if (!options.parser.parse(QCoreApplication::arguments())) return Fail(options.parser.errorText());
    const QStringList drawings = options.parser.positionalArguments();
    if (drawings.size() > 1) return Fail(QStringLiteral("give at most one drawing"));
    bool ok = false;
    const int aperturePixels = options.parser.value(options.aperture).toInt(&ok);
    if (!ok || aperturePixels < 1) return Fail(QStringLiteral("--aperture wants a whole number of pixels, 1 or more"));
    const double chordTolerance = options.parser.value(options.chord).toDouble(&ok);
    if (!ok || !(chordTolerance > 0.0)) return Fail(QStringLiteral("--chord-tolerance wants a number above 0"));
    const QString curves = options.parser.value(options.curves);
    if (curves != QStringLiteral("arcs") && curves != QStringLiteral("chords")) {
        return Fail(QStringLiteral("--curves wants arcs or chords"));
    }

    zemviewer::ViewerWindow window;
    window.SetChordTolerance(chordTolerance);
    window.SetCurves(curves == QStringLiteral("chords") ? zemsnap::Curves::Chords : zemsnap::Curves::Arcs);
    window.Canvas()->SetAperturePixels(aperturePixels);
    window.resize(1100, 760);
    window.show();
    if (!drawings.isEmpty()) window.OpenFromCommandLine(drawings.front());
    return QApplication::exec();
}
