/*
 * Linear searches over a tool table by class or set position; listing a set repeats the position
 * search until one fails.
 */
#include "model/ZemToolCatalog.h"

namespace zem {

const ToolDescriptor* FindTool(const ToolTable& table, const CRuntimeClass* pClass) {
    if (pClass == nullptr) return nullptr;
    for (std::size_t i = 0; i < table.nCount; ++i)
        if (table.pEntries[i].pClass == pClass) return &table.pEntries[i];
    return nullptr;
}

const ToolDescriptor* ToolAtPosition(const ToolTable& table, ToolSetPosition pPosition, int nPosition) {
    // Zero marks entries outside the set, so searching for it would wrongly match one.
    if (nPosition < 1) return nullptr;
    for (std::size_t i = 0; i < table.nCount; ++i)
        if (table.pEntries[i].*pPosition == nPosition) return &table.pEntries[i];
    return nullptr;
}

std::size_t ToolSetClasses(const ToolTable& table, ToolSetPosition pPosition, CRuntimeClass** pOut, std::size_t nRoom) {
    std::size_t nCount = 0;
    // A gap ends the set: positions 1, 2, 4 yield two classes.
    for (const ToolDescriptor* pTool = ToolAtPosition(table, pPosition, 1); pTool != nullptr;
         pTool = ToolAtPosition(table, pPosition, static_cast<int>(nCount) + 1)) {
        // Counting continues past nRoom, so a result above nRoom means pOut was truncated.
        if (nCount < nRoom) pOut[nCount] = pTool->pClass;
        ++nCount;
    }
    return nCount;
}

}  // namespace zem
