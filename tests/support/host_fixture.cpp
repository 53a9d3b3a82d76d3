/*
 * Gives tests point, polyline and arc entities whose answers come from public fields, plus
 * recorders for paint and trace calls. A query first runs its counter or hook, where it has one,
 * and then answers from a flag or from the geometry, so a test can steer the answer and see how
 * often it was asked. The Add functions let the snap buffer create an entity from its runtime
 * class, then fill in the fields through the returned pointer. The recorders append to public
 * vectors that a test reads afterwards.
 */
#include "support/host_fixture.h"

#include <algorithm>

#include "reference/ZemReferenceHost.h"

namespace zemtest {

namespace {
// Borders count as inside. A NaN coordinate fails every comparison and so lies outside, and a
// rectangle with minX above maxX holds no point.
bool InClosedRect(const D_DOT& p, const D_RECT& r) {
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
}

// An entity's IsInsideRect answer: as set, or what its geometry says.
template <class ByGeometry>
int AnswerInside(Inside inside, ByGeometry byGeometry) {
    // Always and Never return before byGeometry is called, so they hold whatever the geometry is,
    // and the rectangle is not read.
    switch (inside) {
        case Inside::Always:
            return 1;
        case Inside::Never:
            return 0;
        case Inside::Geometry:
            break;
    }
    return byGeometry() ? 1 : 0;
}
}  // namespace

// The second argument names the direct base, which is the link IsKindOf follows: DerivedTestPoint,
// TestPoint, CZemSnapBasePoint. Creation through the runtime class also gets past the protected
// constructors, because the macro's factory is a class member.
IMPLEMENT_DYNCREATE(TestPoint, CZemSnapBasePoint)
IMPLEMENT_DYNCREATE(DerivedTestPoint, TestPoint)
IMPLEMENT_DYNCREATE(TestLine, CZemSnapBaseLine)
IMPLEMENT_DYNCREATE(TestArc, CZemSnapBaseArc)
IMPLEMENT_DYNCREATE(DerivedTestArc, TestArc)

int TestPoint::s_nLive = 0;
int TestLine::s_nLive = 0;
int TestArc::s_nLive = 0;

// Derived points are counted too, since building one runs this constructor and destroying it runs
// the destructor below.
TestPoint::TestPoint() { ++s_nLive; }
TestPoint::~TestPoint() { --s_nLive; }

int TestPoint::GetPointPosition(D_DOT* pDot) {
    // The hook runs before the flag and the position are read, so changes it makes to either show
    // in this same answer.
    if (onGetPointPosition) onGetPointPosition();
    if (!bHasPosition) return 0;
    *pDot = position;
    return 1;
}

int TestPoint::IsInsideRect(D_RECT* pRect) {
    // Counted before the hook runs, so the hook sees a count that includes the current call.
    ++nInsideCalls;
    if (onIsInsideRect) onIsInsideRect();
    return AnswerInside(inside, [&] { return InClosedRect(position, *pRect); });
}

int TestPoint::Compare(void* pKey) {
    ++nCompareCalls;
    // A null key matches nothing. Any other key must point to an int, since the void pointer
    // carries no type to check.
    return pKey != nullptr && *static_cast<int*>(pKey) == nKey ? 1 : 0;
}

int TestPoint::GetBoundRect(D_RECT* pRect) {
    if (onBounds) onBounds();
    if (!bBounds) return 0;
    *pRect = D_RECT{position.x, position.y, position.x, position.y};
    return 1;
}

int TestLine::GetBoundRect(D_RECT* pRect) {
    // The empty test must come first, as the box starts from vertices[0]. Starting from a real
    // vertex keeps the origin out of it: (2, 5) and (4, 1) give x 2 to 4 and y 1 to 5.
    if (!bBounds || vertices.empty()) return 0;
    D_RECT r{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const D_DOT& v : vertices) {
        r.minX = std::min(r.minX, v.x);
        r.minY = std::min(r.minY, v.y);
        r.maxX = std::max(r.maxX, v.x);
        r.maxY = std::max(r.maxY, v.y);
    }
    *pRect = r;
    return 1;
}

TestLine::TestLine() { ++s_nLive; }
TestLine::~TestLine() { --s_nLive; }

int TestLine::GetLinePosition(D_DOT** ppDots, long* pCount) {
    ++nPositionCalls;
    if (onGetLinePosition) onGetLinePosition();
    // On 0 both outputs stay as they were. Otherwise the caller gets the vector's own storage,
    // valid until vertices is resized or destroyed. With two vertices, an nReportedCount of 5
    // reports 5 over an array of two, while -1 reports 2.
    if (!bHasPosition) return 0;
    *ppDots = vertices.empty() ? nullptr : vertices.data();
    *pCount = nReportedCount >= 0 ? nReportedCount : static_cast<long>(vertices.size());
    return 1;
}

int TestLine::IsInsideRect(D_RECT* pRect) {
    ++nInsideCalls;
    return AnswerInside(inside, [&] {
        // The vertex pass also covers a polyline of one vertex, which has no segment to test.
        for (const D_DOT& v : vertices)
            if (InClosedRect(v, *pRect)) return true;
        // Writing i + 1 < size() rather than i < size() - 1 keeps the unsigned size from wrapping
        // when there are no vertices.
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
            if (SegmentTouchesRect(vertices[i], vertices[i + 1], *pRect)) return true;
        return false;
    });
}

int TestLine::Compare(void* pKey) {
    ++nCompareCalls;
    return pKey != nullptr && *static_cast<int*>(pKey) == nKey ? 1 : 0;
}

TestArc::TestArc() { ++s_nLive; }
TestArc::~TestArc() { --s_nLive; }

int TestArc::GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) {
    ++nGeometryCalls;
    if (!bHasGeometry) return 0;
    *pCenter = center;
    *pRadius = radius;
    *pStartDeg = startDeg;
    *pSweepDeg = sweepDeg;
    return 1;
}

int TestArc::IsInsideRect(D_RECT* pRect) {
    ++nInsideCalls;
    if (onIsInsideRect) onIsInsideRect();
    return AnswerInside(inside, [&] {
        // ArcBounds takes no angles, so this box is the same for a short arc as for its full
        // circle. Only boxes fully apart are rejected here; touching ones go on to the exact test.
        if (bBounds) {
            const D_RECT b = zemref::ArcBounds(center, radius);
            const D_RECT& r = *pRect;
            if (r.minX > b.maxX || r.maxX < b.minX || r.minY > b.maxY || r.maxY < b.minY) return false;
        }
        return zemref::ArcMeetsRect(center, radius, startDeg, sweepDeg, *pRect);
    });
}

int TestArc::GetBoundRect(D_RECT* pRect) {
    if (onBounds) onBounds();
    if (!bBounds) return 0;
    *pRect = zemref::ArcBounds(center, radius);
    return 1;
}

int TestArc::Compare(void* pKey) {
    ++nCompareCalls;
    return pKey != nullptr && *static_cast<int*>(pKey) == nKey ? 1 : 0;
}

// Liang-Barsky clipping of the segment against the closed rectangle.
bool SegmentTouchesRect(const D_DOT& a, const D_DOT& b, const D_RECT& r) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Each border i demands p[i] * t <= q[i] for a point at parameter t. From (-1, 1) to (3, 1)
    // against 0..2 on both axes, p is -4, 4, 0, 0 and q is -1, 3, 1, 1, which narrows t to
    // 0.25..0.75: the segment crosses.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.minX, r.maxX - a.x, a.y - r.minY, r.maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this border is either wholly outside it or not limited by it. A
        // zero-length segment takes this branch four times and becomes a plain point test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment enters across this border and raises t0; positive p means
        // it leaves and lowers t1. The strict comparisons let a segment that only touches a corner
        // pass.
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

TestPoint* AddPoint(CZemSnapBuffer& buffer, D_DOT position) {
    // The count before the append is the index of the entity about to be added.
    const int nBefore = buffer.GetPointCount();
    buffer.AppendPoint(RUNTIME_CLASS(TestPoint));
    auto* pPoint = static_cast<TestPoint*>(buffer.GetPointAt(nBefore));
    pPoint->position = position;
    return pPoint;
}

TestLine* AddLine(CZemSnapBuffer& buffer, std::vector<D_DOT> vertices) {
    const int nBefore = buffer.GetLineCount();
    buffer.AppendLine(RUNTIME_CLASS(TestLine));
    auto* pLine = static_cast<TestLine*>(buffer.GetLineAt(nBefore));
    pLine->vertices = std::move(vertices);
    return pLine;
}

TestArc* AddArc(CZemSnapBuffer& buffer, D_DOT center, double radius, double startDeg, double sweepDeg) {
    const int nBefore = buffer.GetArcCount();
    buffer.AppendArc(RUNTIME_CLASS(TestArc));
    auto* pArc = static_cast<TestArc*>(buffer.GetArcAt(nBefore));
    pArc->center = center;
    pArc->radius = radius;
    pArc->startDeg = startDeg;
    pArc->sweepDeg = sweepDeg;
    return pArc;
}

std::vector<std::string> RecordingProxy::Ops() const {
    std::vector<std::string> ops;
    for (const PaintCall& call : calls) ops.push_back(call.op);
    return ops;
}

int RecordingProxy::Record(const char* op, D_DOT* a, D_DOT* b) {
    PaintCall call;
    call.op = op;
    call.pA = a;
    call.pB = b;
    // The values are copied as well as the addresses, so a test can still read them after the
    // library's points are gone. A null pointer leaves the copy at (0, 0).
    if (a != nullptr) call.a = *a;
    if (b != nullptr) call.b = *b;
    calls.push_back(call);
    return nReturn;
}

void TraceRecorder::Proc(long hWnd, double x, double y, int bAdded, long lUser) {
    auto* pRecorder = reinterpret_cast<TraceRecorder*>(lUser);
    pRecorder->events.push_back(TraceEvent{hWnd, x, y, bAdded, lUser});
}

// The address travels as a long, so long must be wide enough to hold a pointer. The recorder must
// stay alive and in place while Proc can still be called with this value.
long TraceRecorder::UserValue() const { return reinterpret_cast<long>(this); }

void TraceRecorder::Install(CZemSnapTraceBuffer& buffer, HWND hWnd) {
    buffer.SetDrawTraceProc(hWnd, &TraceRecorder::Proc, UserValue());
}

void TraceRecorder::Install(CZemSnapManager& manager, HWND hWnd) {
    manager.SetDrawTraceProc(hWnd, &TraceRecorder::Proc, UserValue());
}

}  // namespace zemtest
