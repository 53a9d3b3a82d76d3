// Trace-list calls from host code that Snap calls: the trace buffer refuses
// them with CInvalidArgException and stays as it was, so that the tracking
// points the tools read stay alive.
//
// Regression case met while building the re-entry cases of the API fuzzer:
// host code that cleared the tracking points from inside an entity callback
// while Snap ran the tools deleted a tracking point generating its extension
// lines under its own feet.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"
#include "support/host_fixture.h"

// A polyline whose n-th GetLinePosition tries to clear the manager's tracking
// points.
class ClearingLine : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(ClearingLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        if (s_pManager != nullptr && --s_nCallsBeforeClear == 0) {
            ++s_nAttempts;
            try {
                s_pManager->GetSnapTraceBuffer()->RemoveAllTracePoint();
            } catch (const CInvalidArgException&) {
                ++s_nRefusals;
            }
        }
        *ppDots = vertices.data();
        *pCount = static_cast<long>(vertices.size());
        return 1;
    }
    int IsInsideRect(D_RECT*) override { return 1; }

    std::vector<D_DOT> vertices;
    static CZemSnapManager* s_pManager;
    static int s_nCallsBeforeClear;
    static int s_nAttempts;
    static int s_nRefusals;

protected:
    ClearingLine() = default;
    ~ClearingLine() override = default;
};
IMPLEMENT_DYNCREATE(ClearingLine, CZemSnapBaseLine)
CZemSnapManager* ClearingLine::s_pManager = nullptr;
int ClearingLine::s_nCallsBeforeClear = 0;
int ClearingLine::s_nAttempts = 0;
int ClearingLine::s_nRefusals = 0;

namespace {

using zemtest::AddLine;
using zemtest::AddPoint;

// Snaps to the corner of an L and dwells until it is a tracking point.
void AcquireCorner(CZemSnapManager& m) {
    D_DOT corner{9.8, 0.1};
    ASSERT_EQ(m.Snap(&corner, 1.0, nullptr), SNAPTYPE_PORTPNT);
    m.SetTracePoint();
    m.SetTracePoint();
    ASSERT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);
}

// The clear is tried at the n-th vertex request of one Snap on a manager
// holding one tracking point, while the tracking tools generate its lines.
TEST(ClearDuringSnap, IsRefusedFromEveryVertexRequest) {
    int nAttempts = 0;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        CZemSnapManager m;
        const int index = m.GetSnapBuffer()->AppendLine(RUNTIME_CLASS(ClearingLine));
        static_cast<ClearingLine*>(m.GetSnapBuffer()->GetLineAt(index))->vertices = {{0, 0}, {10, 0}, {10, 10}};
        AcquireCorner(m);

        ClearingLine::s_pManager = &m;
        ClearingLine::s_nCallsBeforeClear = n;
        ClearingLine::s_nAttempts = 0;
        ClearingLine::s_nRefusals = 0;
        D_DOT onExtension{20.0, 0.2};
        EXPECT_EQ(m.Snap(&onExtension, 1.0, nullptr), SNAPTYPE_EXTENDTRACE);
        ClearingLine::s_pManager = nullptr;

        EXPECT_EQ(ClearingLine::s_nRefusals, ClearingLine::s_nAttempts);
        EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);
        nAttempts += ClearingLine::s_nAttempts;
    }
    EXPECT_GT(nAttempts, 1);
}

// Every list-changing call of the trace buffer, from each kind of host code
// that Snap calls: entity callbacks before and while the tools run (an arc's
// bounds and inside test among them, which the buffer's index calls while it
// collects the candidate arcs), and the paint proxy after they have.
TEST(TraceListDuringSnap, EveryChangeIsRefusedAndChangesNothing) {
    struct Call {
        const char* what;
        std::function<void(CZemSnapManager&)> call;
    };
    const Call calls[] = {
        {"SetTracePoint", [](CZemSnapManager& m) { m.GetSnapTraceBuffer()->SetTracePoint(*m.GetSnapResult()); }},
        {"AppendTracePoint", [](CZemSnapManager& m) { m.GetSnapTraceBuffer()->AppendTracePoint(*m.GetSnapResult()); }},
        {"RemoveTracePoint",
         [](CZemSnapManager& m) {
             CZemSnapTraceBuffer& t = *m.GetSnapTraceBuffer();
             t.RemoveTracePoint(t.GetTracePointList()->GetHeadPosition());
         }},
        {"RemoveAllTracePoint", [](CZemSnapManager& m) { m.GetSnapTraceBuffer()->RemoveAllTracePoint(); }},
    };
    enum class From { IsInsideRect, GetPointPosition, GetLinePosition, ArcBounds, ArcIsInsideRect, Paint };
    for (From from : {From::IsInsideRect, From::GetPointPosition, From::GetLinePosition, From::ArcBounds,
                      From::ArcIsInsideRect, From::Paint}) {
        for (const Call& c : calls) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(static_cast<int>(from));
            CZemSnapManager m;
            zemtest::TestLine* pLine = AddLine(*m.GetSnapBuffer(), {{0, 0}, {10, 0}, {10, 10}});
            AcquireCorner(m);
            pLine->inside = zemtest::Inside::Always;  // a candidate: the point tool reads its vertices
            zemtest::TestPoint* pPoint = AddPoint(*m.GetSnapBuffer(), {30, 30});
            // Appended since the last snap: the next one reads its bounds.
            zemtest::TestArc* pArc = zemtest::AddArc(*m.GetSnapBuffer(), {30, 30}, 0.5);
            pArc->bBounds = true;

            // One probe, as the host code in question; it records the answer.
            int nProbes = 0;
            int nRefusals = 0;
            CZemSnapTracePoint* pHeld = m.GetSnapTraceBuffer()->GetTracePointList()->GetHead();
            auto probe = [&] {
                if (nProbes++ != 0) return;
                try {
                    c.call(m);
                } catch (const CInvalidArgException&) {
                    ++nRefusals;
                }
            };
            struct ProbingProxy : zemtest::RecordingProxy {
                std::function<void()> onPaint;
                int PaintPoint(D_DOT* p) override {
                    onPaint();
                    return RecordingProxy::PaintPoint(p);
                }
            } proxy;
            proxy.onPaint = from == From::Paint ? std::function<void()>(probe) : [] {};
            m.SetExternalPaint(&proxy);
            pPoint->onIsInsideRect = from == From::IsInsideRect ? std::function<void()>(probe) : nullptr;
            pPoint->onGetPointPosition = from == From::GetPointPosition ? std::function<void()>(probe) : nullptr;
            pLine->onGetLinePosition = from == From::GetLinePosition ? std::function<void()>(probe) : nullptr;
            pArc->onBounds = from == From::ArcBounds ? std::function<void()>(probe) : nullptr;
            pArc->onIsInsideRect = from == From::ArcIsInsideRect ? std::function<void()>(probe) : nullptr;

            D_DOT nearPoint{30.2, 30.1};
            EXPECT_EQ(m.Snap(&nearPoint, 1.0, nullptr), SNAPTYPE_POINT);
            m.SetExternalPaint(nullptr);

            ASSERT_GE(nProbes, 1);
            EXPECT_EQ(nRefusals, 1);
            EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);
            EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetHead(), pHeld);
        }
    }
}

}  // namespace
