#include "ZemViewerWindow.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

#include "host/ZemHostError.h"

namespace zemviewer {

namespace {

// Enough decimals to tell two pixels apart at this zoom, and one more.
int DecimalsFor(double scale) {
    const int digits = static_cast<int>(std::ceil(std::log10(std::max(scale, 1e-300))));
    return std::clamp(digits + 1, 0, 9);
}

QString DotText(const D_DOT& d, int decimals) {
    return QStringLiteral("(%1, %2)").arg(d.x, 0, 'f', decimals).arg(d.y, 0, 'f', decimals);
}

}  // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent) {
    m_pCanvas = new SnapCanvas(this);
    setCentralWidget(m_pCanvas);

    m_pSnapLabel = new QLabel(this);
    m_pSnapLabel->setObjectName(QStringLiteral("snapStatus"));
    m_pSnapLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pTraceLabel = new QLabel(this);
    m_pTraceLabel->setObjectName(QStringLiteral("traceStatus"));
    statusBar()->addWidget(m_pSnapLabel, 1);
    statusBar()->addPermanentWidget(m_pTraceLabel);

    BuildToolBar();

    connect(m_pCanvas, &SnapCanvas::SnapChanged, this, &ViewerWindow::UpdateSnapStatus);
    connect(m_pCanvas, &SnapCanvas::SettingsChanged, this, &ViewerWindow::UpdateSettings);
    connect(m_pCanvas, &SnapCanvas::TracePointsChanged, this, &ViewerWindow::UpdateSettings);

    SetDocument(m_pCanvas->GetDocument());
    m_pCanvas->setFocus();
}

void ViewerWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(tr("Snap"));
    bar->setObjectName(QStringLiteral("snapToolBar"));
    bar->setMovable(false);

    QAction* open = bar->addAction(tr("Open…"), this, &ViewerWindow::OpenWithDialog);
    open->setShortcut(QKeySequence::Open);
    open->setToolTip(tr("Open a DXF drawing or a scene file (Ctrl+O)"));

    QAction* fit = bar->addAction(tr("Fit"), m_pCanvas, &SnapCanvas::ZoomToFit);
    fit->setShortcut(Qt::Key_F);
    fit->setToolTip(tr("Zoom to fit the drawing (F)"));
    bar->addSeparator();

    auto* tools = new QActionGroup(this);
    m_pFullTools = bar->addAction(tr("Full tools"), [this] { m_pCanvas->SetSimpleTools(false); });
    m_pSimpleTools = bar->addAction(tr("Simple tools"), [this] { m_pCanvas->SetSimpleTools(true); });
    m_pFullTools->setObjectName(QStringLiteral("fullTools"));
    m_pSimpleTools->setObjectName(QStringLiteral("simpleTools"));
    for (QAction* a : {m_pFullTools, m_pSimpleTools}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    m_pFullTools->setToolTip(tr("All twelve snap tools, tracking included (T toggles)"));
    m_pSimpleTools->setToolTip(tr("Point entities and perpendicular feet only (T toggles)"));
    auto* toggleTools = new QAction(tr("Toggle tool set"), this);
    toggleTools->setShortcut(Qt::Key_T);
    connect(toggleTools, &QAction::triggered, this, [this] { m_pCanvas->SetSimpleTools(!m_pCanvas->IsSimpleTools()); });
    addAction(toggleTools);
    bar->addSeparator();

    bar->addWidget(new QLabel(tr(" Polar step "), bar));
    m_pPolarStep = new QComboBox(bar);
    m_pPolarStep->setObjectName(QStringLiteral("polarStep"));
    m_pPolarStep->setFocusPolicy(Qt::NoFocus);
    for (int step : SnapCanvas::kPolarSteps) m_pPolarStep->addItem(QStringLiteral("%1°").arg(step), step);
    m_pPolarStep->setToolTip(tr("Angle between polar tracking lines (P: next)"));
    connect(m_pPolarStep, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_pCanvas->SetPolarStep(m_pPolarStep->itemData(index).toDouble()); });
    bar->addWidget(m_pPolarStep);
    auto* nextPolar = new QAction(tr("Next polar step"), this);
    nextPolar->setShortcut(Qt::Key_P);
    connect(nextPolar, &QAction::triggered, this, &ViewerWindow::NextPolarStep);
    addAction(nextPolar);

    bar->addWidget(new QLabel(tr("  Aperture "), bar));
    m_pAperture = new QSpinBox(bar);
    m_pAperture->setObjectName(QStringLiteral("aperture"));
    m_pAperture->setRange(1, 100);
    m_pAperture->setSuffix(tr(" px"));
    m_pAperture->setValue(m_pCanvas->GetAperturePixels());
    m_pAperture->setToolTip(tr("Half-width of the snap aperture, in pixels"));
    connect(m_pAperture, QOverload<int>::of(&QSpinBox::valueChanged), m_pCanvas, &SnapCanvas::SetAperturePixels);
    bar->addWidget(m_pAperture);
    bar->addSeparator();

    QAction* clear = bar->addAction(tr("Clear tracking"), m_pCanvas, &SnapCanvas::ClearTracePoints);
    clear->setShortcut(Qt::Key_C);
    clear->setToolTip(tr("Release every tracking point (C)"));

    auto* quit = new QAction(tr("Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
}

void ViewerWindow::SetDocument(const Document& document) {
    if (&document != &m_pCanvas->GetDocument()) m_pCanvas->SetDocument(document);
    setWindowTitle(QStringLiteral("%1 — zemsnap-viewer").arg(QString::fromStdString(document.title)));
    UpdateSettings();
    UpdateSnapStatus();
}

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

void ViewerWindow::OpenWithDialog() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open a drawing"), m_lastFolder,
                                                      tr("Drawings and scenes (*.dxf *.DXF *.json);;DXF drawings "
                                                         "(*.dxf *.DXF);;Scenes (*.json);;All files (*)"));
    if (path.isEmpty()) return;
    QString error;
    if (!Open(path, &error)) QMessageBox::warning(this, tr("Cannot open the drawing"), error);
    m_pCanvas->setFocus();
}

void ViewerWindow::NextPolarStep() {
    const double current = m_pCanvas->GetPolarStep();
    const auto& steps = SnapCanvas::kPolarSteps;
    const int n = static_cast<int>(std::size(steps));
    int next = 0;  // a step not in the list goes back to the first
    for (int i = 0; i < n; ++i) {
        if (steps[i] == current) next = (i + 1) % n;
    }
    m_pCanvas->SetPolarStep(steps[next]);
}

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

void ViewerWindow::UpdateSettings() {
    const bool bFull = m_pCanvas->IsFullTools();
    const bool bSimple = m_pCanvas->IsSimpleTools();
    m_pFullTools->setChecked(bFull);
    m_pSimpleTools->setChecked(bSimple);

    const double step = m_pCanvas->GetPolarStep();
    {
        const QSignalBlocker block(m_pPolarStep);
        int index = m_pPolarStep->findData(step);
        if (index < 0) {
            // A scene may bring a step of its own.
            m_pPolarStep->addItem(QStringLiteral("%1°").arg(step), step);
            index = m_pPolarStep->count() - 1;
        }
        m_pPolarStep->setCurrentIndex(index);
    }
    {
        const QSignalBlocker block(m_pAperture);
        m_pAperture->setValue(m_pCanvas->GetAperturePixels());
    }

    const auto nTrace = m_pCanvas->TracePoints().size();
    m_pTraceLabel->setText(nTrace == 1 ? tr("1 tracking point") : tr("%1 tracking points").arg(nTrace));
}

}  // namespace zemviewer
