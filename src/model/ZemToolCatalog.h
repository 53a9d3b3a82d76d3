// What the layers below the tools know of the library's own tools without
// naming them: one descriptor per tool class. The descriptors themselves are
// the tools layer's table (tools/ZemToolTable.h); this header gives their
// shape and the readers every user of the table shares, so that the result's
// snap type, the tool sets, the reference and the fuzzer read one table.
#pragma once

#include <cstddef>

#include "ZemSnapMng/core/ZemTypes.h"
#include "ZemSnapMng/platform/object.h"

namespace zem {

struct ToolDescriptor {
    CRuntimeClass* pClass;      // the tool's own record, compared by identity
    enum_ZemSnapType snapType;  // what CZemSnapResult::GetSnapType reports for its results
    int nFullPosition;          // 1-based place in the full tool set; 0: not in it
    int nSimplePosition;        // 1-based place in the simple tool set; 0: not in it
    int nAllPosition;           // 1-based place in the set of all tools; 0: not in it
    const char* lpszClassName;  // the name CRuntimeClass::FromName finds it by
};

// A table of descriptors, as the readers below take it.
struct ToolTable {
    const ToolDescriptor* pEntries;
    std::size_t nCount;
};

// The library's table: every tool of the library once. Defined by the tools
// layer.
ToolTable LibraryToolTable();

// The entry whose class is exactly pClass (a derived class does not match),
// or null.
const ToolDescriptor* FindTool(const ToolTable& table, const CRuntimeClass* pClass);

// A tool set is named by the descriptor field that gives its positions:
// &ToolDescriptor::nFullPosition, &ToolDescriptor::nSimplePosition or
// &ToolDescriptor::nAllPosition.
using ToolSetPosition = int ToolDescriptor::*;

// The entry at nPosition (1-based) of a tool set, or null past its end.
const ToolDescriptor* ToolAtPosition(const ToolTable& table, ToolSetPosition pPosition, int nPosition);

// Writes the classes of a tool set, in snapping order, to pOut (room for
// nRoom) and returns how many the set holds.
std::size_t ToolSetClasses(const ToolTable& table, ToolSetPosition pPosition, CRuntimeClass** pOut, std::size_t nRoom);

// Whether the positions a field gives form the sequence 1, 2, ..., n over the
// entries that have one (each once, no gaps); for checking a table when it
// is compiled.
constexpr bool PositionsAreASequence(const ToolDescriptor* pEntries, std::size_t nCount, ToolSetPosition pPosition) {
    std::size_t nInSet = 0;
    for (std::size_t i = 0; i < nCount; ++i) {
        const int nPosition = pEntries[i].*pPosition;
        if (nPosition < 0) return false;
        if (nPosition > 0) ++nInSet;
    }
    for (std::size_t nWanted = 1; nWanted <= nInSet; ++nWanted) {
        std::size_t nFound = 0;
        for (std::size_t i = 0; i < nCount; ++i)
            if (static_cast<std::size_t>(pEntries[i].*pPosition) == nWanted) ++nFound;
        if (nFound != 1) return false;
    }
    return true;
}

}  // namespace zem
