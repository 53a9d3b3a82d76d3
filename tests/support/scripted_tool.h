// A test-only snap tool that snaps where the test tells it and records what
// the manager offers it, for tests of the snap manager and the tip window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"

namespace zemtest {

class ScriptedTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(ScriptedTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    // Calls PaintPoint with the result's position and returns its value.
    int OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) override;
    int OnQueryTrace() override { return nTrace; }

    // What the tool does.
    std::string name = "tool";
    bool bSnaps = false;           // OnSnap answers 1 and fills the result
    D_DOT at{0.0, 0.0};            // the position it snaps to
    bool bAtCursor = false;        // snap to the cursor instead of at
    bool bNamesItself = true;      // store itself as the result's tool
    bool bNamesCandidates = true;  // append every candidate point, and every candidate line at section 0
    bool bThrows = false;          // OnSnap throws std::runtime_error
    bool bTouchesTraced = false;   // OnSnap uses every tracking point's tool and entities
    int nTrace = 1;                // OnQueryTrace
    std::function<void()> onSnap;  // runs at the start of OnSnap

    // What it saw.
    int nSnapCalls = 0;
    int nPaintCalls = 0;
    std::vector<CZemSnapBasePoint*> offeredPoints;  // of the last OnSnap
    std::vector<CZemSnapBaseLine*> offeredLines;
    CZemTracePointList* pOfferedTraceList = nullptr;
    CZemSnapResult* pOfferedResult = nullptr;
    CZemSnapResult* pPaintedResult = nullptr;  // addresses only: the results may be gone
    const D_DOT* pPaintedPosition = nullptr;

    // Every tool's OnSnap, OnPaintResult and destruction, as "snap:name",
    // "paint:name", "delete:name".
    static std::vector<std::string> s_log;
    static int s_nLive;

protected:
    ScriptedTool();
    ~ScriptedTool() override;
};

// A second class, derived from ScriptedTool, for the exact-class rules.
class OtherScriptedTool : public ScriptedTool {
    DECLARE_DYNCREATE(OtherScriptedTool)

protected:
    OtherScriptedTool() = default;
    ~OtherScriptedTool() override = default;
};

// Replaces the manager's tools with one ScriptedTool per name (an
// OtherScriptedTool for a name that starts with '~'), in order.
std::vector<ScriptedTool*> InstallScriptedTools(CZemSnapManager& manager, const std::vector<std::string>& names);

}  // namespace zemtest
