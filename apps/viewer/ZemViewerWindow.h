// The viewer's main window: the canvas, a toolbar with the snap settings and
// a status bar with what the last snap found.
//
// Keys: Ctrl+O open, F zoom to fit, T full / simple tool set, P next polar
// step (90, 45, 30, 15, 5 degrees), C clear tracking points, Ctrl+Q quit.
#pragma once

#include <QMainWindow>
#include <QString>

#include "ZemSnapCanvas.h"
#include "ZemViewerDocument.h"

class QAction;
class QComboBox;
class QLabel;
class QSpinBox;

namespace zemviewer {

class ViewerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ViewerWindow(QWidget* parent = nullptr);

    void SetDocument(const Document& document);
    // Opens a DXF drawing or a scene file; on failure keeps the current
    // drawing, returns false and puts the reason into *pError.
    bool Open(const QString& path, QString* pError);

    void SetChordTolerance(double dTolerance) { m_importOptions.chordTolerance = dTolerance; }

    SnapCanvas* Canvas() const { return m_pCanvas; }
    QString SnapStatusText() const;
    QString TraceStatusText() const;

    // The status bar's text for a snap: kind, position, what it involves.
    static QString FormatSnap(const SnapInfo& snap, double scale);

private:
    void BuildToolBar();
    void OpenWithDialog();
    void NextPolarStep();
    void UpdateSnapStatus();
    void UpdateSettings();

    SnapCanvas* m_pCanvas = nullptr;
    QLabel* m_pSnapLabel = nullptr;
    QLabel* m_pTraceLabel = nullptr;
    QAction* m_pFullTools = nullptr;
    QAction* m_pSimpleTools = nullptr;
    QComboBox* m_pPolarStep = nullptr;
    QSpinBox* m_pAperture = nullptr;
    zemsnap::DxfImportOptions m_importOptions;
    QString m_lastFolder;
};

}  // namespace zemviewer
