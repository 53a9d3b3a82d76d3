// The library's application object: one global instance, constructed when the
// library is loaded; it does nothing of its own.
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/window.h"

class ZEMSNAP_API CZemSnapMngApp : public zem::CWinApp {
public:
    CZemSnapMngApp();
    ~CZemSnapMngApp() override;
    zem::BOOL InitInstance() override;  // the base's InitInstance, then TRUE
};
