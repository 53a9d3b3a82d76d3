// One acquired tracking point: its own copy of the snap result it was acquired
// from, and the extension and polar lines generated from it on demand.
//
// The lines are a cache: generated at the first export after
// RemoveAllAnalyzeLine from the current host geometry and the current angle
// step, and shared by every export until then. At every Snap the snap
// manager calls RefreshAnalyzeLine, which drops exactly the lines that
// generating them now would give differently. Exports hand out borrowed
// pointers, which the caller neither deletes nor changes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/export.h"
#include "ZemSnapMng/geometry/ZemTolerance.h"
#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"

namespace zem {
class PolarLineView;
struct TracePointLines;
}  // namespace zem

class ZEMSNAP_API CZemSnapTracePoint {
public:
    // The polar angle step in degrees, 90 at load. The host may assign it at
    // any time; it takes effect the next time polar lines are generated. A
    // step that is not a finite number above 0 gives the 0-degree line only; a
    // positive step below zem::kMinAngleStepDegrees counts as that. One value
    // for the process, read without locking: assigning it while another
    // thread snaps is a data race (see CZemSnapManager on threads).
    static double s_dAngleStep;

    CZemSnapTracePoint();
    virtual ~CZemSnapTracePoint();
    CZemSnapTracePoint(const CZemSnapTracePoint&) = delete;
    CZemSnapTracePoint& operator=(const CZemSnapTracePoint&) = delete;

    // Copies the result in (always 1). Lines already generated stay until the
    // next RemoveAllAnalyzeLine.
    int SetSnapResult(const CZemSnapResult& result);
    CZemSnapResult& GetSnapResult();
    const CZemSnapResult& GetSnapResult() const;

    // Generates the extension (polar) lines if there are none, then appends
    // their pointers, in order, to the tail of *pList and returns 1. Returns 0
    // and leaves *pList unchanged when there are no lines. pList must not be
    // null. The caller borrows the records and must not delete them.
    int ExportExtension(CZemAnalyzeLineList* pList);
    int ExportPoleLine(CZemAnalyzeLineList* pList);

    // Deletes every extension line, then every polar line.
    void RemoveAllAnalyzeLine();

    // Called by the snap manager at the start of each Snap in place of
    // RemoveAllAnalyzeLine: what the exports hand out afterwards is what they
    // would hand out after RemoveAllAnalyzeLine. The polar lines are kept
    // while the angle step, the position and the first line and section of
    // the result are what they were generated from. The extension lines are
    // kept only when bKeepExtension (the caller vouches that the result's
    // tool fills them from the result's polylines alone, and that each of
    // those reports every change of its vertices to its buffer) and while
    // the tool, the lines and sections, and the count of reported polyline
    // changes are what they were. Both are checked now and again at the
    // first export after this call, since host code may run in between.
    void RefreshAnalyzeLine(zem::BOOL bKeepExtension);

protected:
    int GenerateExtension();  // 1 when the result's tool reported at least one line
    int GeneratePoleLine();   // 1 when the result has a usable first line, or names a point of an arc

    CZemSnapResult m_snapResult;
    CZemAnalyzeLineList m_listExtension;  // owned, in the order the tool filled them
    CZemAnalyzeLineList m_listPoleLine;   // owned, in increasing angle

private:
    friend struct zem::TracePointLines;  // the tracking tools' access to the view below

    // What ExportPoleLine does before it appends: the check RefreshAnalyzeLine
    // asked for, then generation when there are no polar lines.
    void PreparePoleLines();
    void DeletePoleLines();
    bool PoleLineSource(CZemSnapBaseLine** ppLine, long* pSection);
    // What the polar lines were generated from.
    struct PoleSource {
        double dStep = 0.0;  // s_dAngleStep as read
        D_DOT position{0.0, 0.0};
        CZemSnapBaseLine* pLine = nullptr;
        long lSection = -1;
        CZemSnapBaseArc* pArc = nullptr;  // for a result without polylines
        long lPart = -1;
    };
    // What the extension lines were generated from.
    struct ExtensionSource {
        CZemBaseSnapTool* pTool = nullptr;
        std::vector<std::pair<CZemSnapBaseLine*, long>> lines;
        std::uint64_t nVersion = 0;  // polyline changes reported before generation
    };
    static PoleSource CurrentPoleSource(const CZemSnapResult& result, double dStep);
    bool PoleLinesCurrent() const;
    bool ExtensionCurrent() const;
    void DropStaleLines();

    PoleSource m_poleSource;
    ExtensionSource m_extensionSource;
    bool m_bKeepExtension = false;    // as the last RefreshAnalyzeLine was told
    bool m_bVerifyExtension = false;  // check at the next export
    bool m_bVerifyPole = false;
    // The polar lines ordered by direction, built from the list when a
    // tracking tool first asks after they changed; cleared with them.
    std::unique_ptr<zem::PolarLineView> m_pPoleView;
};
