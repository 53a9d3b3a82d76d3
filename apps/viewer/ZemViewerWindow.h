// The viewer's main window: the canvas, a menu bar, a toolbar with the snap
// settings and a status bar with what the last snap found, a notice of what
// just happened (an error, tracking points released) and the number of
// tracking points.
//
// Keys: Ctrl+O open, F zoom to fit, T next tool set (all, full, simple), P
// next polar step (90, 45, 30, 15, 5 degrees), C clear tracking points, Esc
// clear the base point (a left click sets it), F1 or ? the keys and mouse
// actions, Ctrl+Q quit.
#pragma once

#include <QMainWindow>
#include <QString>

#include "ZemSnapCanvas.h"
#include "ZemViewerDocument.h"

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QSpinBox;
class QTimer;

namespace zemviewer {

class ViewerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ViewerWindow(QWidget* parent = nullptr);

    void SetDocument(const Document& document);
    // Opens a DXF drawing or a scene file; on failure keeps the current
    // drawing, returns false and puts the reason into *pError.
    bool Open(const QString& path, QString* pError);
    // Open for the drawing the program was started with: a failure is shown
    // in the window (a dialog and the status bar) and on standard error.
    bool OpenFromCommandLine(const QString& path);
    // Shows why a drawing could not be opened: a dialog that does not block,
    // and the status bar's notice.
    void ShowOpenError(const QString& error);

    // The set of all tools, the full or the simple one; the status bar says
    // how many tracking points the switch released.
    void SetToolSet(zemsnap::ToolChoice::Kind kind);
    // The set after the current one: all, full, simple, all ...
    void NextToolSet();
    // The status bar's notice for a while.
    void ShowNotice(const QString& text);
    // The window that lists every shortcut and mouse action (F1 or ?).
    void ShowKeysHelp();

    void SetChordTolerance(double dTolerance) { m_importOptions.chordTolerance = dTolerance; }
    // How a DXF drawing's arcs, circles and bulges come in (arcs unless asked).
    void SetCurves(zemsnap::Curves curves) { m_importOptions.curves = curves; }

    SnapCanvas* Canvas() const { return m_pCanvas; }
    QString SnapStatusText() const;
    QString TraceStatusText() const;
    QString NoticeText() const;
    // The text of the keys help: every action with a shortcut, and the mouse.
    QString KeysHelpText() const;

    // The status bar's text for a snap: kind, position, what it involves.
    static QString FormatSnap(const SnapInfo& snap, double scale);

    // How long a notice stays in the status bar.
    static constexpr int kNoticeMilliseconds = 10000;

private:
    void BuildToolBar();
    void BuildMenus();
    void OpenWithDialog();
    void NextPolarStep();
    void UpdateSnapStatus();
    void UpdateSettings();
    // The status bar's notice of a base point set or cleared.
    void AnnounceBasePoint();

    SnapCanvas* m_pCanvas = nullptr;
    QLabel* m_pSnapLabel = nullptr;
    QLabel* m_pTraceLabel = nullptr;
    QLabel* m_pNoticeLabel = nullptr;
    QTimer* m_pNoticeTimer = nullptr;
    QAction* m_pOpen = nullptr;
    QAction* m_pFit = nullptr;
    QAction* m_pClear = nullptr;
    QAction* m_pClearBase = nullptr;
    QAction* m_pQuit = nullptr;
    QAction* m_pKeysHelp = nullptr;
    QDialog* m_pKeysDialog = nullptr;
    QAction* m_pAllTools = nullptr;
    QAction* m_pFullTools = nullptr;
    QAction* m_pSimpleTools = nullptr;
    QComboBox* m_pPolarStep = nullptr;
    QSpinBox* m_pAperture = nullptr;
    zemsnap::DxfImportOptions m_importOptions{zemsnap::kDefaultChordTolerance, zemsnap::Curves::Arcs};
    QString m_lastFolder;
    bool m_bBaseShown = false;  // the last notice told of a base point set
};

}  // namespace zemviewer
