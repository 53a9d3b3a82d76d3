/*
 * Builds the main window around one canvas and keeps the toolbar, menus and status bar in step
 * with it. The canvas holds the document, tool set, polar step, aperture, tracking points and base
 * point; user actions call its setters, and its signals lead back to slots that read the values
 * again and rewrite the widgets. Opening a drawing loads it completely before the canvas is
 * touched, so a failed load leaves the current one in place. Construction order matters, because
 * the toolbar reads the canvas, the menus reuse the toolbar's actions, and the update slots write
 * to widgets from both the toolbar and the status bar.
 */
#include "ZemViewerWindow.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <ZemSnapMng/ZemSnapMng.h>

#include "host/ZemHostError.h"

namespace zemviewer {

namespace {

// Enough decimals to tell two pixels apart at this zoom, and one more.
int DecimalsFor(double scale) {
    // The floor of 1e-300 keeps log10 finite for a scale of 0; the result, -300, is then clamped
    // to 0 decimals.
    const int digits = static_cast<int>(std::ceil(std::log10(std::max(scale, 1e-300))));
    // At 8 pixels per unit log10 is about 0.9, rounded up to 1, which gives 2 decimals. At 0.05 it
    // is about -1.3, rounded up to -1, which gives 0.
    return std::clamp(digits + 1, 0, 9);
}

// The 'f' format writes large coordinates out in full instead of switching to exponent notation.
QString DotText(const D_DOT& d, int decimals) {
    return QStringLiteral("(%1, %2)").arg(d.x, 0, 'f', decimals).arg(d.y, 0, 'f', decimals);
}

}  // namespace

// The canvas comes first because BuildToolBar connects to it and reads its aperture. The signals
// are connected only once the labels and toolbar widgets exist, since the slots use those pointers
// unchecked.
ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent) {
    m_pCanvas = new SnapCanvas(this);
    setCentralWidget(m_pCanvas);

    m_pSnapLabel = new QLabel(this);
    m_pSnapLabel->setObjectName(QStringLiteral("snapStatus"));
    m_pSnapLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pTraceLabel = new QLabel(this);
    m_pTraceLabel->setObjectName(QStringLiteral("traceStatus"));
    m_pNoticeLabel = new QLabel(this);
    m_pNoticeLabel->setObjectName(QStringLiteral("notice"));
    m_pNoticeTimer = new QTimer(this);
    m_pNoticeTimer->setSingleShot(true);
    // The timeout only empties the label; ShowNotice fills it and starts the timer.
    connect(m_pNoticeTimer, &QTimer::timeout, m_pNoticeLabel, &QLabel::clear);
    statusBar()->addWidget(m_pSnapLabel, 1);
    statusBar()->addPermanentWidget(m_pNoticeLabel);
    statusBar()->addPermanentWidget(m_pTraceLabel);

    BuildToolBar();
    BuildMenus();

    connect(m_pCanvas, &SnapCanvas::SnapChanged, this, &ViewerWindow::UpdateSnapStatus);
    connect(m_pCanvas, &SnapCanvas::SettingsChanged, this, &ViewerWindow::UpdateSettings);
    connect(m_pCanvas, &SnapCanvas::TracePointsChanged, this, &ViewerWindow::UpdateSettings);
    // Panning or zooming can change how many tracking points lie outside the view, and
    // UpdateSettings writes that count.
    connect(m_pCanvas, &SnapCanvas::ViewChanged, this, &ViewerWindow::UpdateSettings);
    connect(m_pCanvas, &SnapCanvas::BasePointChanged, this, &ViewerWindow::AnnounceBasePoint);

    // This hands the canvas its own document, which SetDocument recognises by address, so only the
    // title, the settings widgets and the status texts are filled in.
    SetDocument(m_pCanvas->GetDocument());
    m_pCanvas->setFocus();
}

// Creates the actions that BuildMenus later shares. Actions without a toolbar button are added to
// the window itself, because a QAction's shortcut works only while the action belongs to a widget.
void ViewerWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(tr("Snap"));
    bar->setObjectName(QStringLiteral("snapToolBar"));
    bar->setMovable(false);

    m_pOpen = bar->addAction(tr("Open…"), this, &ViewerWindow::OpenWithDialog);
    m_pOpen->setShortcut(QKeySequence::Open);
    m_pOpen->setToolTip(tr("Open a DXF drawing or a scene file (Ctrl+O)"));

    m_pFit = bar->addAction(tr("Fit"), m_pCanvas, &SnapCanvas::ZoomToFit);
    m_pFit->setShortcut(Qt::Key_F);
    m_pFit->setToolTip(tr("Zoom to fit the drawing (F)"));
    bar->addSeparator();

    using Kind = zemsnap::ToolChoice::Kind;
    // A QActionGroup is exclusive by default, so checking one of the three actions unchecks the
    // one checked before.
    auto* tools = new QActionGroup(this);
    m_pAllTools = bar->addAction(tr("All tools"), [this] { SetToolSet(Kind::All); });
    m_pFullTools = bar->addAction(tr("Full tools"), [this] { SetToolSet(Kind::Full); });
    m_pSimpleTools = bar->addAction(tr("Simple tools"), [this] { SetToolSet(Kind::Simple); });
    m_pAllTools->setObjectName(QStringLiteral("allTools"));
    m_pFullTools->setObjectName(QStringLiteral("fullTools"));
    m_pSimpleTools->setObjectName(QStringLiteral("simpleTools"));
    for (QAction* a : {m_pAllTools, m_pFullTools, m_pSimpleTools}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    m_pAllTools->setToolTip(
        tr("Every snap tool: the full set's and the curve snaps (centers, quadrant points, arc ends and midpoints, "
           "the nearest point on a curve, crossings with curves), and tangent and perpendicular points from the "
           "base point a click sets (T: next set)"));
    m_pFullTools->setToolTip(tr("The twelve snap tools of straight geometry, tracking included (T: next set)"));
    m_pSimpleTools->setToolTip(tr("Point entities and perpendicular feet only (T: next set)"));
    auto* nextTools = new QAction(tr("Next tool set (all, full, simple)"), this);
    nextTools->setShortcut(Qt::Key_T);
    connect(nextTools, &QAction::triggered, this, &ViewerWindow::NextToolSet);
    addAction(nextTools);
    bar->addSeparator();

    bar->addWidget(new QLabel(tr(" Polar step "), bar));
    m_pPolarStep = new QComboBox(bar);
    m_pPolarStep->setObjectName(QStringLiteral("polarStep"));
    // Without a focus policy the box does not take the keyboard from the canvas when it is
    // clicked.
    m_pPolarStep->setFocusPolicy(Qt::NoFocus);
    // The step is stored as item data, so that the slot below and UpdateSettings work with the
    // number and not with the label's text.
    for (int step : SnapCanvas::kPolarSteps) m_pPolarStep->addItem(QStringLiteral("%1°").arg(step), step);
    m_pPolarStep->setToolTip(tr("Angle between polar tracking lines (P: next)"));
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // UpdateSettings can select an entry without calling SetPolarStep again.
    connect(m_pPolarStep, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_pCanvas->SetPolarStep(m_pPolarStep->itemData(index).toDouble()); });
    bar->addWidget(m_pPolarStep);
    auto* nextPolar = new QAction(tr("Next polar step (90, 45, 30, 15, 5 degrees)"), this);
    nextPolar->setShortcut(Qt::Key_P);
    connect(nextPolar, &QAction::triggered, this, &ViewerWindow::NextPolarStep);
    addAction(nextPolar);

    bar->addWidget(new QLabel(tr("  Aperture "), bar));
    m_pAperture = new QSpinBox(bar);
    m_pAperture->setObjectName(QStringLiteral("aperture"));
    m_pAperture->setRange(1, 100);
    m_pAperture->setSuffix(tr(" px"));
    // The value is set before valueChanged is connected, so filling the box at the start does not
    // write back to the canvas.
    m_pAperture->setValue(m_pCanvas->GetAperturePixels());
    m_pAperture->setToolTip(tr("Half-width of the snap aperture, in pixels"));
    connect(m_pAperture, QOverload<int>::of(&QSpinBox::valueChanged), m_pCanvas, &SnapCanvas::SetAperturePixels);
    bar->addWidget(m_pAperture);
    bar->addSeparator();

    m_pClear = bar->addAction(tr("Clear tracking"), m_pCanvas, &SnapCanvas::ClearTracePoints);
    m_pClear->setShortcut(Qt::Key_C);
    m_pClear->setToolTip(tr("Release every tracking point (C)"));

    m_pClearBase = new QAction(tr("Clear the base point"), this);
    m_pClearBase->setObjectName(QStringLiteral("clearBase"));
    m_pClearBase->setShortcut(Qt::Key_Escape);
    m_pClearBase->setToolTip(tr("No base point: no tangent and perpendicular snaps (Esc)"));
    connect(m_pClearBase, &QAction::triggered, m_pCanvas, &SnapCanvas::ClearBasePoint);
    addAction(m_pClearBase);

    m_pQuit = new QAction(tr("Quit"), this);
    // QKeySequence::Quit is empty on some platforms.
    m_pQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_pQuit, &QAction::triggered, this, &QWidget::close);
    addAction(m_pQuit);
}

// Must run after BuildToolBar, since the action pointers are null until then. Menu and toolbar
// show the same QAction objects, so check marks and shortcuts need no syncing between them.
void ViewerWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(m_pOpen);
    file->addSeparator();
    file->addAction(m_pQuit);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(m_pFit);
    view->addAction(m_pAllTools);
    view->addAction(m_pFullTools);
    view->addAction(m_pSimpleTools);
    view->addAction(m_pClear);
    view->addAction(m_pClearBase);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    m_pKeysHelp = help->addAction(tr("Keys and mouse…"), this, &ViewerWindow::ShowKeysHelp);
    m_pKeysHelp->setObjectName(QStringLiteral("keysHelp"));
    m_pKeysHelp->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)});
    m_pKeysHelp->setToolTip(tr("List every key and mouse action (F1 or ?)"));
    // The menu's shortcuts work with the menu bar hidden too.
    addAction(m_pKeysHelp);
    help->addAction(tr("About zemsnap-viewer…"), this, [this] {
        QMessageBox::about(this, tr("About zemsnap-viewer"),
                           tr("<p><b>zemsnap-viewer %1</b></p><p>Snaps the cursor to a drawing through the ZemSnapMng "
                              "snap engine, as a drawing program would. F1 lists the keys and mouse actions.</p>")
                               .arg(QStringLiteral(ZEMSNAPMNG_VERSION_STRING)));
    });
}

// Builds the table from the live actions, followed by fixed rows for the mouse. findChildren
// searches recursively, so it also finds actions owned by the toolbar or a menu.
QString ViewerWindow::KeysHelpText() const {
    QString rows;
    // Both texts are escaped because the label renders rich text. They go in through one arg()
    // call, so a percent sign with a digit inside the first is not taken for a placeholder.
    const auto row = [&rows](const QString& keys, const QString& what) {
        rows +=
            QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
    };
    // Every action with a shortcut, so that the list cannot fall behind.
    for (const QAction* action : findChildren<QAction*>()) {
        if (action->shortcuts().isEmpty()) continue;
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
        QString what = action->text();
        // Drops the menu mnemonic marks and the closing ellipsis, so "Keys and mouse…" is listed
        // as "Keys and mouse". The ellipsis is a single character, hence chop(1).
        what.remove(QLatin1Char('&'));
        if (what.endsWith(QStringLiteral("…"))) what.chop(1);
        row(keys.join(tr(" or ")), what);
    }
    row(tr("Mouse move"), tr("snap: the crosshair jumps to what the cursor snaps to, the status bar names it"));
    row(tr("Left click"),
        tr("set the base point where the cursor snaps (or where it is): with all tools, snap to tangent and "
           "perpendicular points from it"));
    row(tr("Rest about 1 s"),
        tr("on a vertex, a point, an arc's end, center or quadrant point: acquire it as a tracking point; rest on it "
           "again to release it"));
    row(tr("Wheel"), tr("zoom around the cursor"));
    row(tr("Middle drag, or Space + left drag"), tr("pan"));
    row(tr("Toolbar"), tr("polar step and aperture (pixels)"));
    return QStringLiteral("<table cellspacing=\"6\">%1</table>").arg(rows);
}

void ViewerWindow::ShowKeysHelp() {
    // The dialog is built once and kept. Closing it only hides it, as it is not set to delete on
    // close, so the pointer stays valid; the text is the one gathered at the first call.
    if (m_pKeysDialog == nullptr) {
        m_pKeysDialog = new QDialog(this);
        m_pKeysDialog->setObjectName(QStringLiteral("keysHelpDialog"));
        m_pKeysDialog->setWindowTitle(tr("Keys and mouse — zemsnap-viewer"));
        auto* layout = new QVBoxLayout(m_pKeysDialog);
        auto* text = new QLabel(KeysHelpText(), m_pKeysDialog);
        text->setObjectName(QStringLiteral("keysHelpText"));
        text->setTextFormat(Qt::RichText);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_pKeysDialog);
        connect(buttons, &QDialogButtonBox::rejected, m_pKeysDialog, &QDialog::close);
        layout->addWidget(buttons);
    }
    // show() returns at once and leaves the main window usable. The next two calls bring a dialog
    // that is already open back to the front.
    m_pKeysDialog->show();
    m_pKeysDialog->raise();
    m_pKeysDialog->activateWindow();
}

// Finds out how many points the switch released by counting before and after it: with 3 before and
// 1 after, the notice speaks of 2.
void ViewerWindow::SetToolSet(zemsnap::ToolChoice::Kind kind) {
    using Kind = zemsnap::ToolChoice::Kind;
    // The call carries a kind but no list of tools, so List has nothing to apply and is ignored.
    if (kind == Kind::List) return;
    const std::size_t nBefore = m_pCanvas->TracePoints().size();
    m_pCanvas->SetToolSet(kind);
    const std::size_t nAfter = m_pCanvas->TracePoints().size();
    // The sizes are unsigned; leaving here keeps the subtraction below from wrapping around and
    // avoids a notice when nothing was released.
    if (nAfter >= nBefore) return;
    const int nReleased = static_cast<int>(nBefore - nAfter);
    const QString set = kind == Kind::Simple ? tr("simple") : (kind == Kind::Full ? tr("full") : tr("all"));
    ShowNotice(nReleased == 1 ? tr("the %1 tool set released the tracking point").arg(set)
                              : tr("the %1 tool set released %2 tracking points").arg(set).arg(nReleased));
}

void ViewerWindow::NextToolSet() {
    using Kind = zemsnap::ToolChoice::Kind;
    // A document's own tool list comes before the first set.
    const Kind current = m_pCanvas->GetToolSet();
    // Simple and a document's own list both end in the last branch, which selects All.
    SetToolSet(current == Kind::All ? Kind::Full : (current == Kind::Full ? Kind::Simple : Kind::All));
}

// m_bBaseShown remembers whether the last announcement was of a point set. After a set, the first
// clearing is announced and resets the flag; a further clearing stays silent.
void ViewerWindow::AnnounceBasePoint() {
    D_DOT base{0.0, 0.0};
    const bool bSet = m_pCanvas->GetBasePoint(&base);
    // A drawing that opens without one, after none was set, is no news.
    if (!bSet && !m_bBaseShown) return;
    m_bBaseShown = bSet;
    ShowNotice(bSet ? tr("base point %1").arg(DotText(base, DecimalsFor(m_pCanvas->View().scale)))
                    : tr("base point cleared"));
}

void ViewerWindow::ShowNotice(const QString& text) {
    m_pNoticeLabel->setText(text);
    // Starting a running timer restarts it, so a new notice gets its full 10 seconds and is not
    // wiped at the previous one's deadline.
    m_pNoticeTimer->start(kNoticeMilliseconds);
}

QString ViewerWindow::NoticeText() const { return m_pNoticeLabel->text(); }

void ViewerWindow::SetDocument(const Document& document) {
    // Compares addresses, not contents: the constructor passes the canvas's own document, which
    // must not be set onto itself.
    if (&document != &m_pCanvas->GetDocument()) m_pCanvas->SetDocument(document);
    setWindowTitle(QStringLiteral("%1 — zemsnap-viewer").arg(QString::fromStdString(document.title)));
    UpdateSettings();
    UpdateSnapStatus();
}

// The document is loaded into a local first, so an InputError leaves canvas, title and last folder
// as they were. pError may be null and is not written on success. The import options are read
// here, so changing them affects only later calls.
bool ViewerWindow::Open(const QString& path, QString* pError) {
    try {
        const Document document = LoadDocument(path.toStdString(), m_importOptions);
        std::cerr << document.importLog;
        SetDocument(document);
        m_lastFolder = QFileInfo(path).absolutePath();
        return true;
    } catch (const zemsnap::InputError& e) {
        if (pError != nullptr) *pError = QString::fromStdString(e.what());
        return false;
    }
}

// The reason goes to standard error here and to the window through ShowOpenError; the caller can
// carry on with the drawing already shown.
bool ViewerWindow::OpenFromCommandLine(const QString& path) {
    QString error;
    if (Open(path, &error)) return true;
    std::cerr << "zemsnap-viewer: " << error.toStdString() << '\n';
    ShowOpenError(error);
    return false;
}

// main can get here before the event loop runs, so the box is opened without waiting for an
// answer. It therefore lives on the heap and deletes itself when closed.
void ViewerWindow::ShowOpenError(const QString& error) {
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Cannot open the drawing"), error, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("openError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    ShowNotice(tr("cannot open: %1").arg(error));
}

void ViewerWindow::OpenWithDialog() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open a drawing"), m_lastFolder,
                                                      tr("Drawings and scenes (*.dxf *.DXF *.json);;DXF drawings "
                                                         "(*.dxf *.DXF);;Scenes (*.json);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString error;
    if (!Open(path, &error)) ShowOpenError(error);
    m_pCanvas->setFocus();
}

void ViewerWindow::NextPolarStep() {
    const double current = m_pCanvas->GetPolarStep();
    const auto& steps = SnapCanvas::kPolarSteps;
    const int n = static_cast<int>(std::size(steps));
    // The comparison below is exact, which suits whole-number steps. From 5, the last of the five,
    // (4 + 1) % 5 gives index 0 and so 90; a scene's 22.5 matches nothing and also leads to 90.
    int next = 0;  // a step not in the list goes back to the first
    for (int i = 0; i < n; ++i) {
        if (steps[i] == current) next = (i + 1) % n;
    }
    m_pCanvas->SetPolarStep(steps[next]);
}

// Tells three states apart: no snap computed yet, a cursor position where nothing was found, and a
// hit. At scale 8 a cursor at (12.3456, 7.8) without a hit reads "no snap   cursor (12.35, 7.80)".
QString ViewerWindow::FormatSnap(const SnapInfo& snap, double scale) {
    if (!snap.valid) return tr("move the mouse over the drawing");
    const int decimals = DecimalsFor(scale);
    if (!snap.snapped) return QStringLiteral("no snap   cursor %1").arg(DotText(snap.cursor, decimals));
    QString text = QStringLiteral("%1   %2").arg(QString::fromStdString(snap.kind), DotText(snap.position, decimals));
    if (!snap.involves.empty()) text += QStringLiteral("   ") + QString::fromStdString(snap.involves);
    return text;
}

QString ViewerWindow::SnapStatusText() const { return m_pSnapLabel->text(); }
QString ViewerWindow::TraceStatusText() const { return m_pTraceLabel->text(); }

void ViewerWindow::UpdateSnapStatus() {
    m_pSnapLabel->setText(FormatSnap(m_pCanvas->LastSnap(), m_pCanvas->View().scale));
}

// Reads everything back from the canvas instead of tracking what changed, so one slot serves three
// signals and can be called at any time after construction.
void ViewerWindow::UpdateSettings() {
    // setChecked emits toggled but not triggered, so these lines do not run the actions'
    // SetToolSet handlers.
    m_pAllTools->setChecked(m_pCanvas->IsAllTools());
    m_pFullTools->setChecked(m_pCanvas->IsFullTools());
    m_pSimpleTools->setChecked(m_pCanvas->IsSimpleTools());

    const double step = m_pCanvas->GetPolarStep();
    {
        const QSignalBlocker block(m_pPolarStep);
        // The items hold ints and step is a double; QVariant compares numbers by value, so 45.0
        // finds the entry 45.
        int index = m_pPolarStep->findData(step);
        if (index < 0) {
            // A scene may bring a step of its own.
            m_pPolarStep->addItem(QStringLiteral("%1°").arg(step), step);
            // addItem appends, so the new entry is the last one. It stays in the list for later
            // documents, where findData finds it instead of adding it twice.
            index = m_pPolarStep->count() - 1;
        }
        m_pPolarStep->setCurrentIndex(index);
    }
    {
        // Without the blocker setValue would emit valueChanged and call SetAperturePixels again
        // while the canvas is still reporting a change.
        const QSignalBlocker block(m_pAperture);
        m_pAperture->setValue(m_pCanvas->GetAperturePixels());
    }

    const auto nTrace = m_pCanvas->TracePoints().size();
    QString trace = nTrace == 1 ? tr("1 tracking point") : tr("%1 tracking points").arg(nTrace);
    const int nOutside = m_pCanvas->TracePointsOutsideView();
    if (nOutside > 0) trace += tr(" (%1 outside the view)").arg(nOutside);
    m_pTraceLabel->setText(trace);
}

}  // namespace zemviewer
