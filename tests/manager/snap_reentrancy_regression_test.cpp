// Regression case met while building the re-entry cases of the API fuzzer:
// host code that clears the tracking points from inside an entity callback
// while Snap runs the tools.
//
// The trace buffer refuses such a call with CInvalidArgException while Snap
// runs, as the manager refuses removals of entities and tools; before it did,
// a tracking point generating its extension lines was deleted under its own
// feet. The case asserts only what holds either way.
#include <gtest/gtest.h>

#include <vector>

#include "ZemSnapMng/ZemSnapMng.h"

// A polyline whose n-th GetLinePosition clears the manager's tracking points.
class ClearingLine : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(ClearingLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        if (s_pManager != nullptr && --s_nCallsBeforeClear == 0) {
            try {
                s_pManager->GetSnapTraceBuffer()->RemoveAllTracePoint();
                s_bCleared = true;
            } catch (const CInvalidArgException&) {
                // a refusal is one of the acceptable answers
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
    static bool s_bCleared;

protected:
    ClearingLine() = default;
    ~ClearingLine() override = default;
};
IMPLEMENT_DYNCREATE(ClearingLine, CZemSnapBaseLine)
CZemSnapManager* ClearingLine::s_pManager = nullptr;
int ClearingLine::s_nCallsBeforeClear = 0;
bool ClearingLine::s_bCleared = false;

namespace {

// Clears at the n-th vertex request of one Snap on a manager holding one
// tracking point; whatever the answer, nothing faults and the trace buffer
// agrees with what the host was told.
void SnapClearingAt(int n) {
    CZemSnapManager m;
    const int index = m.GetSnapBuffer()->AppendLine(RUNTIME_CLASS(ClearingLine));
    static_cast<ClearingLine*>(m.GetSnapBuffer()->GetLineAt(index))->vertices = {{0, 0}, {10, 0}, {10, 10}};
    D_DOT corner{9.8, 0.1};
    ASSERT_EQ(m.Snap(&corner, 1.0, nullptr), SNAPTYPE_PORTPNT);
    m.SetTracePoint();
    m.SetTracePoint();
    ASSERT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), 1);

    // On the extension of the first segment: the tracking tools generate the
    // tracking point's lines, asking the polyline for its vertices.
    ClearingLine::s_pManager = &m;
    ClearingLine::s_nCallsBeforeClear = n;
    ClearingLine::s_bCleared = false;
    D_DOT onExtension{20.0, 0.2};
    try {
        m.Snap(&onExtension, 1.0, nullptr);
    } catch (const CInvalidArgException&) {
        // refusing the whole snap is acceptable too
    }
    ClearingLine::s_pManager = nullptr;

    EXPECT_EQ(m.GetSnapTraceBuffer()->GetTracePointList()->GetCount(), ClearingLine::s_bCleared ? 0 : 1);
}

TEST(ClearDuringSnap, FromAnyVertexRequest) {
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        SnapClearingAt(n);
    }
}

}  // namespace
