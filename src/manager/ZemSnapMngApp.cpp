#include "ZemSnapMng/core/ZemSnapMngApp.h"

CZemSnapMngApp::CZemSnapMngApp() : CWinApp(nullptr) {}
CZemSnapMngApp::~CZemSnapMngApp() = default;

BOOL CZemSnapMngApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}

namespace {
// The module's one application object, initialised as the library loads.
struct ModuleApp {
    ModuleApp() { app.InitInstance(); }
    CZemSnapMngApp app;
};
ModuleApp theApp;
}  // namespace
