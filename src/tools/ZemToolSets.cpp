#include "tools/ZemToolSets.h"

#include "tools/ZemLineFootTool.h"
#include "tools/ZemLineIntersectTool.h"
#include "tools/ZemPointTools.h"
#include "tools/ZemTraceFollowToolsInternal.h"
#include "tools/ZemTraceIntersectToolsInternal.h"
#include "tools/ZemTraceLineIntersectToolsInternal.h"

namespace zem {

CRuntimeClass* const* FullSnapToolClasses(std::size_t* pCount) {
    static CRuntimeClass* const kClasses[] = {
        RUNTIME_CLASS(CZemPointSnapTool),
        RUNTIME_CLASS(CZemPortPntSnapTool),
        RUNTIME_CLASS(CZemMidPntSnapTool),
        RUNTIME_CLASS(CZemLineIntersectSnapTool),
        RUNTIME_CLASS(CZemExtendLineIntersectSnapTool),
        RUNTIME_CLASS(CZemPoleLineIntersectSnapTool),
        RUNTIME_CLASS(CZemPoleExtIntersectSnapTool),
        RUNTIME_CLASS(CZemPoleIntersectSnapTool),
        RUNTIME_CLASS(CZemExtIntersectSnapTool),
        RUNTIME_CLASS(CZemNearLineFootSnapTool),
        RUNTIME_CLASS(CZemExtendTraceSnapTool),
        RUNTIME_CLASS(CZemPoleTraceSnapTool),
    };
    *pCount = sizeof(kClasses) / sizeof(kClasses[0]);
    return kClasses;
}

CRuntimeClass* const* SimpleSnapToolClasses(std::size_t* pCount) {
    static CRuntimeClass* const kClasses[] = {
        RUNTIME_CLASS(CZemPointSnapTool),
        RUNTIME_CLASS(CZemNearLineFootSnapTool),
    };
    *pCount = sizeof(kClasses) / sizeof(kClasses[0]);
    return kClasses;
}

}  // namespace zem
