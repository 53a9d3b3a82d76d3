/*
 * Plays a snap tool whose behaviour is set by flags. OnSnap logs the call and keeps what it was
 * offered before it acts on the flags, so the record is complete even when it throws.
 * OnPaintResult forwards a single paint call to the proxy. The log is static, shared by the tools,
 * and nothing here empties it.
 */
#include "support/scripted_tool.h"

#include <stdexcept>

#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"

namespace zemtest {

IMPLEMENT_DYNCREATE(ScriptedTool, CZemBaseSnapTool)
IMPLEMENT_DYNCREATE(OtherScriptedTool, ScriptedTool)

std::vector<std::string> ScriptedTool::s_log;
int ScriptedTool::s_nLive = 0;

ScriptedTool::ScriptedTool() { ++s_nLive; }
ScriptedTool::~ScriptedTool() {
    // Uses the name held at destruction, so a renamed tool is logged under its latest name.
    s_log.push_back("delete:" + name);
    --s_nLive;
}

int ScriptedTool::OnSnap(D_DOT* pCursor, double, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
                         CZemTracePointList* pTracePointList, CZemSnapResult* pResult) {
    s_log.push_back("snap:" + name);
    ++nSnapCalls;
    // Cleared first so that the lists describe this call alone.
    offeredPoints.clear();
    offeredLines.clear();
    for (POSITION pos = pPointList->GetHeadPosition(); pos != nullptr;)
        offeredPoints.push_back(pPointList->GetNext(pos));
    for (POSITION pos = pLineList->GetHeadPosition(); pos != nullptr;) offeredLines.push_back(pLineList->GetNext(pos));
    pOfferedTraceList = pTracePointList;
    pOfferedResult = pResult;
    // The offer is already recorded, so the hook can inspect it. The flags are read afterwards, so
    // it can also change what this call does.
    if (onSnap) onSnap();
    if (bThrows) throw std::runtime_error("tool");
    if (bTouchesTraced) {
        // What a tracking tool does with a tracking point: ask its tool and
        // read its entities. Deleted ones show up under AddressSanitizer.
        for (POSITION pos = pTracePointList->GetHeadPosition(); pos != nullptr;) {
            CZemSnapResult& traced = pTracePointList->GetNext(pos)->GetSnapResult();
            if (traced.GetBaseSnapTool() != nullptr) traced.GetBaseSnapTool()->OnQueryTrace();
            D_DOT dot{};
            for (int i = 0; i < traced.GetPointCount(); ++i) traced.GetSnapPoint(i)->GetPointPosition(&dot);
            D_DOT* pDots = nullptr;
            long nCount = 0;
            // Just the answer is requested; the vertices behind pDots are not read.
            for (int i = 0; i < traced.GetLineCount(); ++i) traced.GetSnapLine(i)->GetLinePosition(&pDots, &nCount);
        }
    }
    // Without a snap, none of the steps below touch the result.
    if (!bSnaps) return 0;
    if (bNamesItself) pResult->SetBaseSnapTool(this);
    if (bNamesCandidates) {
        for (CZemSnapBasePoint* p : offeredPoints) pResult->AppendPoint(p);
        for (CZemSnapBaseLine* p : offeredLines) pResult->AppendLine(p, 0);
    }
    pResult->SetPosition(bAtCursor ? pCursor : &at);
    return 1;
}

int ScriptedTool::OnPaintResult(CZemPaintProxy* pProxy, CZemSnapResult* pResult) {
    s_log.push_back("paint:" + name);
    ++nPaintCalls;
    pPaintedResult = pResult;
    // Kept as an address so a test can compare it with the pointer the proxy received.
    pPaintedPosition = pResult->GetPosition();
    return pProxy->PaintPoint(pResult->GetPosition());
}

std::vector<ScriptedTool*> InstallScriptedTools(CZemSnapManager& manager, const std::vector<std::string>& names) {
    manager.RemoveAllTool();
    std::vector<ScriptedTool*> tools;
    for (const std::string& name : names) {
        // "~a" becomes an OtherScriptedTool named "a". The empty check comes first, and an empty
        // name gives a plain ScriptedTool.
        const bool bOther = !name.empty() && name[0] == '~';
        const int nIndex = manager.AppendTool(bOther ? RUNTIME_CLASS(OtherScriptedTool) : RUNTIME_CLASS(ScriptedTool));
        // The index returned by AppendTool finds the new tool, which bears the default name until
        // the next line. Callers cannot delete the returned tools, as the destructor is protected.
        auto* pTool = static_cast<ScriptedTool*>(manager.GetToolAt(nIndex));
        pTool->name = bOther ? name.substr(1) : name;
        tools.push_back(pTool);
    }
    return tools;
}

}  // namespace zemtest
