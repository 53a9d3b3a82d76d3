// The reference crossing tools: the straightforward algorithms, every pair in
// the order the algorithms give, each pair through the library's kernel
// (zem::IntersectAnalyzeLine, zem::CalcDotDistance). They cost the product
// of what they pair, and the library's tools must return exactly what they
// return; the differential test and the benchmark compare the two.
//
// Test and benchmark code only, never installed. The reference tools snap and
// nothing else: they paint nothing and are never tracked.
#pragma once

#include "ZemSnapMng/ZemSnapMng.h"

#define ZEMREF_DECLARE_TOOL(name)                                                                                \
    class name : public CZemBaseSnapTool {                                                                       \
        DECLARE_DYNCREATE(name)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        using CZemBaseSnapTool::ExportAnalyzeLine;                                                               \
        int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList, \
                   CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;                       \
                                                                                                                 \
    protected:                                                                                                   \
        name() = default;                                                                                        \
        ~name() override = default;                                                                              \
    };

// Segment with segment: every pair i < j of the candidate segments.
ZEMREF_DECLARE_TOOL(CZemRefLineIntersectSnapTool)
// Extension line, polar line with segment: every segment with every record.
ZEMREF_DECLARE_TOOL(CZemRefExtendLineIntersectSnapTool)
ZEMREF_DECLARE_TOOL(CZemRefPoleLineIntersectSnapTool)
// Tracking line with tracking line: polar with extension (every extension
// record with every polar record), polar with polar and extension with
// extension (every pair i < j).
ZEMREF_DECLARE_TOOL(CZemRefPoleExtIntersectSnapTool)
ZEMREF_DECLARE_TOOL(CZemRefPoleIntersectSnapTool)
ZEMREF_DECLARE_TOOL(CZemRefExtIntersectSnapTool)

// Vertex, midpoint and perpendicular foot: every vertex or segment of every
// candidate, measured without any prefilter.
ZEMREF_DECLARE_TOOL(CZemRefMidPntSnapTool)
ZEMREF_DECLARE_TOOL(CZemRefNearLineFootSnapTool)

#undef ZEMREF_DECLARE_TOOL

// The crossing tools that see arcs: every pair of segments (as the segment
// crossing twin), then every segment with every arc, then every pair of
// arcs; every arc with every tracking record of one kind. No pair skipped.
#define ZEMREF_DECLARE_CURVE_TOOL(name)                                                                                \
    class name : public CZemCurveSnapTool {                                                                            \
        DECLARE_DYNCREATE(name)                                                                                        \
                                                                                                                       \
    public:                                                                                                            \
        using CZemCurveSnapTool::ExportAnalyzeLine;                                                                    \
        int OnSnapCurves(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList, \
                         CZemSnapArcList* pArcList, CZemTracePointList* pTracePointList,                               \
                         CZemSnapResult* pResult) override;                                                            \
                                                                                                                       \
    protected:                                                                                                         \
        name() = default;                                                                                              \
        ~name() override = default;                                                                                    \
    };

ZEMREF_DECLARE_CURVE_TOOL(CZemRefCurveIntersectSnapTool)
ZEMREF_DECLARE_CURVE_TOOL(CZemRefExtendCurveIntersectSnapTool)
ZEMREF_DECLARE_CURVE_TOOL(CZemRefPoleCurveIntersectSnapTool)

#undef ZEMREF_DECLARE_CURVE_TOOL

// The vertex tool's twin is trackable, as the vertex tool is, so that dwell
// steps acquire the same tracking points on both sides.
class CZemRefPortPntSnapTool : public CZemBaseSnapTool {
    DECLARE_DYNCREATE(CZemRefPortPntSnapTool)

public:
    using CZemBaseSnapTool::ExportAnalyzeLine;
    int OnSnap(D_DOT* pCursor, double dAperture, CZemSnapPointList* pPointList, CZemSnapLineList* pLineList,
               CZemTracePointList* pTracePointList, CZemSnapResult* pResult) override;
    int OnQueryTrace() override { return 1; }

protected:
    CZemRefPortPntSnapTool() = default;
    ~CZemRefPortPntSnapTool() override = default;
};

namespace zemref {

// The twelve tools of the full set in snapping order, with the reference
// vertex, midpoint, crossing and foot tools instead of the library's; the
// point tool and the two trace-following tools are the library's own (one
// pass each, with nothing to prune).
void SetReferenceFullSnapTool(CZemSnapManager& manager);
// The set of all tools in its order, the same way; the curve tools are their
// own twins.
void SetReferenceAllSnapTool(CZemSnapManager& manager);

// The library tool class a tool class stands for: a reference tool's library
// twin, a library tool itself, null for anything else.
const CRuntimeClass* LibraryClassOf(const CRuntimeClass* pClass);

// The library's twin of a reference tool class, or the class itself.
const CRuntimeClass* ReferenceClassOf(const CRuntimeClass* pLibraryClass);

// The snap type the library gives a result of the tool class's library twin.
enum_ZemSnapType SnapTypeOf(const CRuntimeClass* pClass);

// A tool created from its class (library or reference) and deleted with it.
class OwnedTool {
public:
    explicit OwnedTool(const CRuntimeClass* pClass);
    ~OwnedTool();
    OwnedTool(const OwnedTool&) = delete;
    OwnedTool& operator=(const OwnedTool&) = delete;
    CZemBaseSnapTool* get() const { return m_pTool; }
    CZemBaseSnapTool* operator->() const { return m_pTool; }

private:
    CZemBaseSnapTool* m_pTool = nullptr;
};

}  // namespace zemref
