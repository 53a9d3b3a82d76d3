/*
 * Turns the tool table into a constant descriptor array and derives from it the full, simple and
 * all-tools class lists. The position columns are checked at compile time; each list is then built
 * on the first call of its accessor and kept for later calls.
 */
#include "tools/ZemToolSets.h"

#include <array>

#include "model/ZemToolCatalog.h"
#include "tools/ZemToolTable.h"

namespace zem {

namespace {

// Each table line expands to one descriptor with its own trailing comma, so the array and its
// count follow the table.
constexpr ToolDescriptor kLibraryTools[] = {ZEM_TOOL_TABLE(ZEM_TOOL_DESCRIPTOR)};
constexpr std::size_t kLibraryToolCount = sizeof(kLibraryTools) / sizeof(kLibraryTools[0]);

static_assert(PositionsAreASequence(kLibraryTools, kLibraryToolCount, &ToolDescriptor::nFullPosition),
              "the full set's positions must run 1, 2, ... without gaps or repeats");
// In the simple column the point tool has 1, the foot tool 2 and the rest 0; changing that 2 to 3
// would stop the build.
static_assert(PositionsAreASequence(kLibraryTools, kLibraryToolCount, &ToolDescriptor::nSimplePosition),
              "the simple set's positions must run 1, 2, ... without gaps or repeats");
static_assert(PositionsAreASequence(kLibraryTools, kLibraryToolCount, &ToolDescriptor::nAllPosition),
              "the all-tools set's positions must run 1, 2, ... without gaps or repeats");

// A tool set's classes in snapping order, read once from the table.
struct ToolSet {
    // Must stay declared before nCount: members initialize in declaration order, and nCount's
    // initializer fills this array, which would otherwise be cleared afterwards.
    std::array<CRuntimeClass*, kLibraryToolCount> classes{};
    std::size_t nCount = 0;

    explicit ToolSet(ToolSetPosition pPosition)
        : nCount(ToolSetClasses(LibraryToolTable(), pPosition, classes.data(), classes.size())) {}
};

}  // namespace

ToolTable LibraryToolTable() { return ToolTable{kLibraryTools, kLibraryToolCount}; }

CRuntimeClass* const* FullSnapToolClasses(std::size_t* pCount) {
    // Static, so the returned pointer outlives the call; the caller must not free it.
    static const ToolSet s_set(&ToolDescriptor::nFullPosition);
    *pCount = s_set.nCount;
    return s_set.classes.data();
}

CRuntimeClass* const* SimpleSnapToolClasses(std::size_t* pCount) {
    static const ToolSet s_set(&ToolDescriptor::nSimplePosition);
    *pCount = s_set.nCount;
    return s_set.classes.data();
}

CRuntimeClass* const* AllSnapToolClasses(std::size_t* pCount) {
    static const ToolSet s_set(&ToolDescriptor::nAllPosition);
    *pCount = s_set.nCount;
    return s_set.classes.data();
}

}  // namespace zem
