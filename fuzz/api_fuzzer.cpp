// libFuzzer target: the input bytes become a sequence of host calls against
// the library's public API, and after every call the fuzzer checks what must
// always hold. A violated invariant traps; AddressSanitizer, UBSan and
// LeakSanitizer catch faults and leaks.
//
// The host here is deliberately hostile within the documented contract:
// coordinates that are NaN, infinite, huge, tiny or repeated; polylines of
// zero, one or many vertices; arcs of every sweep, full circles, and arcs the
// library must refuse (radius 0 or negative, non-finite numbers, sweep 0);
// apertures of any sign and size; entities that answer 0, that are inside
// every rectangle or none, that answer their bounds honestly, wrongly, as NaN
// or not at all, and that move with or without telling the buffer; the
// buffer's index switched off and on; entity, proxy and draw-trace callbacks
// that throw, or that call back into the manager while it is walking its
// lists (which the manager documents: nested Snap answers
// SNAPTYPE_NONE, removals raise CInvalidArgException and change nothing, a
// nested dwell step does nothing), or into the trace buffer while it
// announces (which it refuses with CInvalidArgException). Those callbacks
// also append entities (which may move the buffer's storage under a removal
// that announces its releases) and update entities: a point's position, a
// polyline's vertices in place, an arc's geometry, their answers. A polyline's vertex array is
// replaced only between host calls, as GetLinePosition's contract asks.
//
// Each vertex array is allocated at its exact size, so that a read past its
// end is a heap overflow AddressSanitizer sees.
//
// Per-input work is bounded (operations, entities, vertices, and an estimate
// of the pairwise work of the intersection tools), so that the fuzzer runs
// many inputs per second.
#include <fuzzer/FuzzedDataProvider.h>

#include <ZemSnapMng/ZemSnapMng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ZemToolCatalog.h"
#include "tools/ZemToolSets.h"

#define FUZZ_CHECK(cond)                                                                         \
    do {                                                                                         \
        if (!(cond)) {                                                                           \
            std::fprintf(stderr, "invariant violated: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            __builtin_trap();                                                                    \
        }                                                                                        \
    } while (0)

namespace {

constexpr int kMaxOps = 160;
constexpr int kMaxPoints = 32;
constexpr int kMaxLines = 20;
constexpr int kMaxArcs = 16;
constexpr long kMaxVertices = 16;
// A long polyline, now and then: past the size that gets a segment index.
constexpr long kLongVertices = 300;
constexpr int kMaxDwell = 4;
// Estimated pairwise intersection tests allowed per input; a Snap that would
// go past it is skipped (the polar lines of a tiny angle step multiply fast).
constexpr double kMaxPairWork = 1.0e6;
// The point tool appends a polyline vertex that coincides with the snapped
// point when each coordinate differs by less than this.
constexpr double kCoincide = 1e-15;

// The library's tools as its table lists them: the names they are created
// by and the snap types of their results.
const zem::ToolTable kTools = zem::LibraryToolTable();
const int kToolCount = static_cast<int>(kTools.nCount);

int ToolSetSize(CRuntimeClass* const* (*pfnSet)(std::size_t*)) {
    std::size_t nCount = 0;
    pfnSet(&nCount);
    return static_cast<int>(nCount);
}

// The exception a hostile host callback throws.
struct HostError {};

enum class Inside : std::uint8_t { Geometry, Always, Never };

// An entity's IsInsideRect answer: as set, or what its geometry says.
template <class ByGeometry>
int AnswerInside(Inside inside, ByGeometry byGeometry) {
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

// What a callback does once when armed, while the manager walks its lists.
enum class Nested : std::uint8_t {
    None,
    Snap,
    RemovePoint,
    RemoveLine,
    RemoveTool,
    RemoveAllTool,
    AppendTool,
    Dwell,
    SwitchIndex,
    AppendPoints,
    AppendLines,
    UpdatePoint,
    UpdateLine,
    RemoveArc,
    AppendArcs,
    UpdateArc,
    BasePoint,  // set (anywhere) or cleared
};
constexpr int kLastNested = static_cast<int>(Nested::BasePoint);
// Entities one nested append adds, at most: enough to make an array grow.
constexpr int kMaxNestedAppends = 8;

// What an entity answers to GetBoundRect: nothing, its true bounds, a box
// that misses its geometry (the host's fault: snaps may be missed), or NaN.
enum class Bounds : std::uint8_t { None, Honest, Wrong, NaN };

// The bounds an entity of the mode answers over its geometry; 0 for none.
int AnswerBounds(Bounds mode, const D_DOT* pDots, long nCount, D_RECT* pRect) {
    switch (mode) {
        case Bounds::None:
            return 0;
        case Bounds::Wrong:
            *pRect = D_RECT{1000.0, 1000.0, 1001.0, 1001.0};
            return 1;
        case Bounds::NaN:
            *pRect = D_RECT{std::nan(""), 0.0, 1.0, 1.0};
            return 1;
        case Bounds::Honest:
            break;
    }
    if (nCount <= 0) return 0;
    D_RECT r{pDots[0].x, pDots[0].y, pDots[0].x, pDots[0].y};
    for (long i = 1; i < nCount; ++i) {
        r.minX = std::min(r.minX, pDots[i].x);
        r.minY = std::min(r.minY, pDots[i].y);
        r.maxX = std::max(r.maxX, pDots[i].x);
        r.maxY = std::max(r.maxY, pDots[i].y);
    }
    *pRect = r;
    return 1;
}

// What the draw-trace procedure does once when armed: a call that changes the
// trace list, which the buffer refuses while it announces.
enum class NestedTrace : std::uint8_t { None, SetTracePoint, AppendTracePoint, RemoveHead, RemoveAll };

struct FuzzHost;
FuzzHost* g_host = nullptr;

// The distance the tools measure: the library's formula, in its order.
double Distance(const D_DOT& a, const D_DOT& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::uint64_t Bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

bool SameDot(const D_DOT& a, const D_DOT& b) { return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y); }

bool InRect(const D_DOT& p, const D_RECT& r) {
    return p.x >= r.minX && p.x <= r.maxX && p.y >= r.minY && p.y <= r.maxY;
}

// A conservative polyline test: a vertex in the rectangle or a segment whose
// bounding box meets it.
bool SegmentBoxMeets(const D_DOT& a, const D_DOT& b, const D_RECT& r) {
    return std::max(a.x, b.x) >= r.minX && std::min(a.x, b.x) <= r.maxX && std::max(a.y, b.y) >= r.minY &&
           std::min(a.y, b.y) <= r.maxY;
}

void HostCallback();  // counts a callback; may throw or call back into the manager

class FuzzPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(FuzzPoint)

public:
    int GetPointPosition(D_DOT* pDot) override {
        HostCallback();
        if (!hasPosition) return 0;
        *pDot = position;
        return 1;
    }
    int IsInsideRect(D_RECT* pRect) override {
        HostCallback();
        return AnswerInside(inside, [&] { return InRect(position, *pRect); });
    }
    int Compare(void* pKey) override {
        HostCallback();
        return pKey != nullptr && *static_cast<int*>(pKey) == key ? 1 : 0;
    }

    int GetBoundRect(D_RECT* pRect) override {
        HostCallback();
        return AnswerBounds(bounds, &position, 1, pRect);
    }

    D_DOT position{0.0, 0.0};
    bool hasPosition = true;
    Inside inside = Inside::Geometry;
    Bounds bounds = Bounds::Honest;
    int key = 0;
    static int s_live;

protected:
    FuzzPoint() { ++s_live; }
    ~FuzzPoint() override { --s_live; }
};
IMPLEMENT_DYNCREATE(FuzzPoint, CZemSnapBasePoint)
int FuzzPoint::s_live = 0;

class FuzzLine : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(FuzzLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        HostCallback();
        if (!hasPosition) return 0;
        *ppDots = vertices.get();
        *pCount = count;
        return 1;
    }
    int IsInsideRect(D_RECT* pRect) override {
        HostCallback();
        return AnswerInside(inside, [&] {
            for (long i = 0; i < count; ++i)
                if (InRect(vertices[i], *pRect)) return true;
            for (long i = 0; i + 1 < count; ++i)
                if (SegmentBoxMeets(vertices[i], vertices[i + 1], *pRect)) return true;
            return false;
        });
    }
    int Compare(void* pKey) override {
        HostCallback();
        return pKey != nullptr && *static_cast<int*>(pKey) == key ? 1 : 0;
    }

    // Replaces the vertices with a fresh array of exactly their size.
    void SetVertices(const std::vector<D_DOT>& v) {
        std::unique_ptr<D_DOT[]> fresh(new D_DOT[v.size()]);
        std::copy(v.begin(), v.end(), fresh.get());
        vertices = std::move(fresh);
        count = static_cast<long>(v.size());
    }
    bool Owns(const D_DOT* p) const { return p >= vertices.get() && p < vertices.get() + count; }

    int GetBoundRect(D_RECT* pRect) override {
        HostCallback();
        return AnswerBounds(bounds, vertices.get(), count, pRect);
    }

    std::unique_ptr<D_DOT[]> vertices{new D_DOT[0]};
    long count = 0;
    Bounds bounds = Bounds::Honest;
    bool hasPosition = true;
    bool mutated = false;  // geometry changed after registration: stored sections may be stale
    Inside inside = Inside::Geometry;
    int key = 0;
    static int s_live;

protected:
    FuzzLine() { ++s_live; }
    ~FuzzLine() override { --s_live; }
};
IMPLEMENT_DYNCREATE(FuzzLine, CZemSnapBaseLine)
int FuzzLine::s_live = 0;

FuzzLine* AsFuzzLine(CZemSnapBaseLine* p) { return static_cast<FuzzLine*>(p); }

class FuzzArc : public CZemSnapBaseArc {
    DECLARE_DYNCREATE(FuzzArc)

public:
    int GetArcGeometry(D_DOT* pCenter, double* pRadius, double* pStartDeg, double* pSweepDeg) override {
        HostCallback();
        if (!hasGeometry) return 0;
        *pCenter = center;
        *pRadius = radius;
        *pStartDeg = startDeg;
        *pSweepDeg = sweepDeg;
        return 1;
    }
    // A conservative test: the circle's bounding box meets the rectangle.
    int IsInsideRect(D_RECT* pRect) override {
        HostCallback();
        const double r = std::fabs(radius);
        return AnswerInside(inside, [&] {
            return center.x + r >= pRect->minX && center.x - r <= pRect->maxX && center.y + r >= pRect->minY &&
                   center.y - r <= pRect->maxY;
        });
    }
    int Compare(void* pKey) override {
        HostCallback();
        return pKey != nullptr && *static_cast<int*>(pKey) == key ? 1 : 0;
    }
    // Honest: the corners IsInsideRect compares with, computed the same way.
    int GetBoundRect(D_RECT* pRect) override {
        HostCallback();
        const double r = std::fabs(radius);
        const D_DOT corners[2] = {{center.x - r, center.y - r}, {center.x + r, center.y + r}};
        return AnswerBounds(bounds, corners, 2, pRect);
    }

    D_DOT center{0.0, 0.0};
    double radius = 1.0;
    double startDeg = 0.0;
    double sweepDeg = 360.0;
    bool hasGeometry = true;
    Bounds bounds = Bounds::Honest;
    Inside inside = Inside::Geometry;
    int key = 0;
    static int s_live;

protected:
    FuzzArc() { ++s_live; }
    ~FuzzArc() override { --s_live; }
};
IMPLEMENT_DYNCREATE(FuzzArc, CZemSnapBaseArc)
int FuzzArc::s_live = 0;

FuzzArc* AsFuzzArc(CZemSnapBaseArc* p) { return static_cast<FuzzArc*>(p); }

// Records and checks every paint call: positions and "from" vertices must be
// readable, and "from" must point inside a vertex array of the painted
// result's polylines.
class FuzzProxy : public CZemPaintProxy {
public:
    int PaintPortPnt(D_DOT* p) override { return Marker(p); }
    int PaintArcEndPnt(D_DOT* p) override { return Marker(p); }
    int PaintExtendLine(D_DOT* f, D_DOT* t) override { return Line(f, t); }
    int PaintPoleLine(D_DOT* f, D_DOT* t) override { return Line(f, t); }
    int PaintIntersectPnt(D_DOT* p) override { return Marker(p); }
    int PaintTracePnt(D_DOT* p) override { return Marker(p); }
    int PaintMidPnt(D_DOT* p) override { return Marker(p); }
    int PaintFootPnt(D_DOT* p) override { return Marker(p); }
    int PaintPoint(D_DOT* p) override { return Marker(p); }
    int PaintCenterPnt(D_DOT* p) override { return Marker(p); }
    int PaintQuadrantPnt(D_DOT* p) override { return Marker(p); }
    int PaintArcMidPnt(D_DOT* p) override { return Marker(p); }
    int PaintNearCurvePnt(D_DOT* p) override { return Marker(p); }
    int PaintTangentPnt(D_DOT* p) override { return Marker(p); }
    int PaintPerpendicularPnt(D_DOT* p) override { return Marker(p); }

    const D_DOT* expectedPosition = nullptr;  // set when the painted result is known
    int calls = 0;
    double sink = 0.0;
    int answer = 1;

private:
    int Marker(D_DOT* p);
    int Line(D_DOT* from, D_DOT* to);
};

// The expected state of the trace buffer as the draw-trace announcements
// tell it: the positions acquired and not yet released.
using DotKey = std::pair<std::uint64_t, std::uint64_t>;
DotKey Key(double x, double y) { return {Bits(x), Bits(y)}; }

// A copy of a result, to compare before and after.
struct ResultSnapshot {
    CZemBaseSnapTool* tool = nullptr;
    std::vector<CZemSnapBasePoint*> points;
    std::vector<CZemSnapBaseLine*> lines;
    std::vector<long> sections;
    D_DOT position{0.0, 0.0};

    explicit ResultSnapshot(const CZemSnapResult& r) : tool(r.GetBaseSnapTool()), position(*r.GetPosition()) {
        for (int i = 0; i < r.GetPointCount(); ++i) points.push_back(r.GetSnapPoint(i));
        for (int i = 0; i < r.GetLineCount(); ++i) {
            lines.push_back(r.GetSnapLine(i));
            sections.push_back(r.GetSnapLineSection(i));
        }
    }
    bool operator==(const ResultSnapshot& o) const {
        return tool == o.tool && points == o.points && lines == o.lines && sections == o.sections &&
               SameDot(position, o.position);
    }
};

struct FuzzHost {
    explicit FuzzHost(FuzzedDataProvider& fdp) : in(fdp), manager(new CZemSnapManager) {}

    FuzzedDataProvider& in;
    std::unique_ptr<CZemSnapManager> manager;
    FuzzProxy proxy;
    CZemManualClock* clock = nullptr;

    // Callback behaviour.
    int throwCountdown = -1;                      // >= 0: the callback that brings it to 0 throws
    Nested nested = Nested::None;                 // armed nested call, done by the next callback in a manager walk
    NestedTrace nestedTrace = NestedTrace::None;  // armed trace-list call, done by the next announcement
    bool inManagerWalk = false;                   // the current operation makes the manager walk its lists
    bool inSnap = false;                          // the current operation is a Snap
    bool hostThrew = false;                       // a callback threw during the current operation
    bool hostUpdated = false;                     // a callback changed geometry during the current operation
    bool tearingDown = false;

    // Trace model.
    std::multiset<DotKey> acquired;
    bool procInstalled = false;
    long procUser = 0x5eed;
    HWND procWindow = nullptr;
    int traceLimit = 7;

    double pairWork = 0.0;

    CZemSnapBuffer& Buffer() { return *manager->GetSnapBuffer(); }
    CZemSnapTraceBuffer& Trace() { return *manager->GetSnapTraceBuffer(); }
    int TraceCount() { return Trace().GetTracePointList()->GetCount(); }
    int MaxCount() { return std::max(1, Trace().GetMaxCount()); }

    // ---- input decoding ----

    double SpecialDouble() {
        static const double kSpecial[] = {0.0,
                                          -0.0,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::max(),
                                          -std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::min(),
                                          std::numeric_limits<double>::denorm_min(),
                                          1e-300,
                                          1e300,
                                          1e154,
                                          -1e154,
                                          1e-15,
                                          2e-15,
                                          1e-8,
                                          1.401298e-45,
                                          1e15,
                                          1e17,
                                          -1e-15};
        return kSpecial[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kSpecial / sizeof kSpecial[0] - 1)];
    }

    // A coordinate of some existing geometry, for coincidences and crossings.
    bool ExistingCoordinate(D_DOT* pOut) {
        CZemSnapBuffer& b = Buffer();
        const int nPoints = b.GetPointCount();
        const int nLines = b.GetLineCount();
        const int nArcs = b.GetArcCount();
        if (nPoints + nLines + nArcs == 0) return false;
        const int pick = in.ConsumeIntegralInRange<int>(0, nPoints + nLines + nArcs - 1);
        if (pick < nPoints) {
            *pOut = static_cast<FuzzPoint*>(b.GetPointAt(pick))->position;
            return true;
        }
        if (pick >= nPoints + nLines) {
            // The center, or a point of the circle at a multiple of 45 degrees.
            const FuzzArc* a = AsFuzzArc(b.GetArcAt(pick - nPoints - nLines));
            const int k = in.ConsumeIntegralInRange<int>(-1, 7);
            const double angle = k * 0.7853981633974483;
            *pOut = k < 0 ? a->center
                          : D_DOT{a->center.x + a->radius * std::cos(angle), a->center.y + a->radius * std::sin(angle)};
            return true;
        }
        FuzzLine* pLine = AsFuzzLine(b.GetLineAt(pick - nPoints));
        if (pLine->count == 0) return false;
        *pOut = pLine->vertices[in.ConsumeIntegralInRange<long>(0, pLine->count - 1)];
        return true;
    }

    double Coordinate() {
        switch (in.ConsumeIntegralInRange<int>(0, 11)) {
            case 0:
            case 1:
            case 2:
            case 3:
                return in.ConsumeIntegralInRange<int>(-12, 12);
            case 4:
            case 5:
                return in.ConsumeIntegralInRange<int>(-96, 96) / 8.0;
            case 6:
                return in.ConsumeFloatingPoint<double>();
            case 7:
                return in.ConsumeFloatingPointInRange<double>(-20.0, 20.0);
            case 8:
                return SpecialDouble();
            default: {
                D_DOT d;
                if (!ExistingCoordinate(&d)) return 0.0;
                const double nudge[] = {0.0, 1e-15, -1e-15, 2e-15, 1e-14, 1e-9, 0.25, -0.5};
                const double delta = nudge[in.ConsumeIntegralInRange<int>(0, 7)];
                return (in.ConsumeBool() ? d.x : d.y) + delta;
            }
        }
    }

    D_DOT Dot() {
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
            D_DOT d;
            if (ExistingCoordinate(&d)) return d;
        }
        const double x = Coordinate();
        const double y = Coordinate();
        return D_DOT{x, y};
    }

    // A cursor: mostly near existing geometry, sometimes anywhere.
    D_DOT Cursor() {
        D_DOT d;
        if (in.ConsumeIntegralInRange<int>(0, 3) != 0 && ExistingCoordinate(&d)) {
            d.x += in.ConsumeIntegralInRange<int>(-24, 24) / 16.0;
            d.y += in.ConsumeIntegralInRange<int>(-24, 24) / 16.0;
            return d;
        }
        return Dot();
    }

    double Aperture() {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
            case 1:
            case 2:
                return in.ConsumeIntegralInRange<int>(1, 16) / 4.0;
            case 3:
                return in.ConsumeFloatingPointInRange<double>(0.0, 30.0);
            case 4:
                return -in.ConsumeIntegralInRange<int>(0, 3);
            case 5:
                return in.ConsumeFloatingPoint<double>();
            default:
                return SpecialDouble();
        }
    }

    double AngleStep() {
        static const double kSteps[] = {90.0,
                                        45.0,
                                        30.0,
                                        7.0,
                                        100.0,
                                        360.0,
                                        400.0,
                                        1.0 / 3.0,
                                        0.0,
                                        -15.0,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        1e-9,
                                        0.1,
                                        0.05,
                                        15.0};
        const int sel = in.ConsumeIntegralInRange<int>(0, 16);
        if (sel == 16) return in.ConsumeFloatingPoint<double>();
        return kSteps[sel];
    }

    Inside InsideMode() {
        const int s = in.ConsumeIntegralInRange<int>(0, 7);
        return s == 6 ? Inside::Always : s == 7 ? Inside::Never : Inside::Geometry;
    }

    // ---- operations ----

    void AddPoint() {
        if (Buffer().GetPointCount() >= kMaxPoints) return;
        const D_DOT pos = Dot();
        const int before = Buffer().GetPointCount();
        const int index = Buffer().AppendPoint(RUNTIME_CLASS(FuzzPoint));
        FUZZ_CHECK(Buffer().GetPointCount() == before + 1 && index == before);
        FuzzPoint* p = static_cast<FuzzPoint*>(Buffer().GetPointAt(index));
        p->position = pos;
        p->inside = InsideMode();
        p->hasPosition = in.ConsumeIntegralInRange<int>(0, 15) != 0;
        p->key = in.ConsumeIntegralInRange<int>(0, 3);
        p->bounds = BoundsMode();
    }

    Bounds BoundsMode() {
        const int s = in.ConsumeIntegralInRange<int>(0, 7);
        return s < 4 ? Bounds::Honest : s == 4 ? Bounds::Wrong : s == 5 ? Bounds::NaN : Bounds::None;
    }

    std::vector<D_DOT> Vertices() {
        std::vector<D_DOT> v;
        const int shape = in.ConsumeIntegralInRange<int>(0, 9);
        long n = shape == 0 ? 0 : shape == 1 ? 1 : in.ConsumeIntegralInRange<long>(2, kMaxVertices);
        for (long i = 0; i < n; ++i) {
            if (!v.empty() && in.ConsumeIntegralInRange<int>(0, 7) == 0) {
                v.push_back(v[in.ConsumeIntegralInRange<std::size_t>(0, v.size() - 1)]);  // repeated vertex
            } else {
                v.push_back(Dot());
            }
        }
        if (v.size() >= 3 && in.ConsumeIntegralInRange<int>(0, 3) == 0) v.push_back(v.front());  // closed
        if (v.size() >= 2 && shape == 2) Lengthen(&v);
        return v;
    }

    // Long enough for the polyline's own segment index: the vertices
    // repeated, each repetition shifted along x by a step of the input.
    void Lengthen(std::vector<D_DOT>* pVertices) {
        const std::vector<D_DOT> pattern = *pVertices;
        const double step = Dot().x;
        for (long i = static_cast<long>(pattern.size()); i < kLongVertices; ++i) {
            const D_DOT& d = pattern[static_cast<std::size_t>(i) % pattern.size()];
            const double shift = step * static_cast<double>(i / static_cast<long>(pattern.size()));
            pVertices->push_back(D_DOT{d.x + shift, d.y});
        }
    }

    void AddLine() {
        if (Buffer().GetLineCount() >= kMaxLines) return;
        std::vector<D_DOT> v = Vertices();
        const int before = Buffer().GetLineCount();
        const int index = Buffer().AppendLine(RUNTIME_CLASS(FuzzLine));
        FUZZ_CHECK(Buffer().GetLineCount() == before + 1 && index == before);
        FuzzLine* p = AsFuzzLine(Buffer().GetLineAt(index));
        p->SetVertices(v);
        p->inside = InsideMode();
        p->hasPosition = in.ConsumeIntegralInRange<int>(0, 15) != 0;
        p->key = in.ConsumeIntegralInRange<int>(0, 3);
        p->bounds = BoundsMode();
    }

    double Radius() {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
            case 1:
            case 2:
                return in.ConsumeIntegralInRange<int>(1, 48) / 4.0;
            case 3:
                return in.ConsumeFloatingPointInRange<double>(0.0, 30.0);
            case 4:
                return -in.ConsumeIntegralInRange<int>(0, 3);  // refused
            case 5:
                return in.ConsumeFloatingPoint<double>();
            default:
                return SpecialDouble();
        }
    }

    double Degrees() {
        static const double kAngles[] = {0.0, 90.0, 180.0, 270.0, 360.0, 45.0, -90.0, 720.0, 1e-9, 359.999999, 1e17};
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
            case 1:
            case 2:
                return kAngles[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kAngles / sizeof kAngles[0] - 1)] *
                       (in.ConsumeBool() ? 1.0 : -1.0);
            case 3:
                return in.ConsumeIntegralInRange<int>(-720, 720);
            case 4:
                return in.ConsumeFloatingPoint<double>();
            default:
                return SpecialDouble();
        }
    }

    void SetArc(FuzzArc* a) {
        a->center = Dot();
        a->radius = Radius();
        a->startDeg = Degrees();
        a->sweepDeg = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 360.0 : Degrees();
    }

    void AddArc() {
        if (Buffer().GetArcCount() >= kMaxArcs) return;
        const int before = Buffer().GetArcCount();
        const int index = Buffer().AppendArc(RUNTIME_CLASS(FuzzArc));
        FUZZ_CHECK(Buffer().GetArcCount() == before + 1 && index == before);
        FuzzArc* a = AsFuzzArc(Buffer().GetArcAt(index));
        SetArc(a);
        a->inside = InsideMode();
        a->hasGeometry = in.ConsumeIntegralInRange<int>(0, 15) != 0;
        a->key = in.ConsumeIntegralInRange<int>(0, 3);
        a->bounds = BoundsMode();
    }

    // One of the arc's answers (its bounds among them), or new geometry;
    // mostly reported.
    void ReshapeArc(int index) {
        FuzzArc* a = AsFuzzArc(Buffer().GetArcAt(index));
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                a->hasGeometry = !a->hasGeometry;
                break;
            case 1:
                a->inside = InsideMode();
                break;
            case 2:
                a->bounds = BoundsMode();
                break;
            default:
                SetArc(a);  // tracking points at its parts now lie elsewhere, or nowhere
                break;
        }
        MaybeReportChange(2, index);
    }

    void ChangeArc() {
        if (Buffer().GetArcCount() == 0) return;
        ReshapeArc(in.ConsumeIntegralInRange<int>(0, Buffer().GetArcCount() - 1));
    }

    bool HasTool(const char* name) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        for (int i = 0; i < manager->GetToolCount(); ++i)
            if (manager->GetToolAt(i)->GetRuntimeClass() == pClass) return true;
        return false;
    }

    // A rough upper bound of the pairwise tests one Snap could make, tool by
    // tool: S segments, P polar and E extension lines.
    double EstimatedPairWork() {
        double s = 0;
        for (int i = 0; i < Buffer().GetLineCount(); ++i)
            s += std::max(0L, AsFuzzLine(Buffer().GetLineAt(i))->count - 1);
        const double step = CZemSnapTracePoint::s_dAngleStep;
        double polarPerPoint = 1.0;
        if (std::isfinite(step) && step > 0.0) polarPerPoint = std::ceil(360.0 / std::max(step, 0.1)) + 1.0;
        double p = 0, e = 0;
        CZemTracePointList* pList = Trace().GetTracePointList();
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
            const CZemSnapResult& r = pList->GetNext(pos)->GetSnapResult();
            p += polarPerPoint;
            e += 2.0 * r.GetLineCount() + r.GetArcCount();
        }
        double work = s + p + e;
        if (HasTool("CZemLineIntersectSnapTool")) work += s * s / 2;
        if (HasTool("CZemExtendLineIntersectSnapTool")) work += s * e;
        if (HasTool("CZemPoleLineIntersectSnapTool")) work += s * p;
        if (HasTool("CZemPoleExtIntersectSnapTool")) work += p * e;
        if (HasTool("CZemPoleIntersectSnapTool")) work += p * p / 2;
        if (HasTool("CZemExtIntersectSnapTool")) work += e * e / 2;
        return work;
    }

    void Move(bool nullCursor) {
        CZemSnapManager& m = *manager;
        D_DOT cursor = Cursor();
        const double aperture = Aperture();
        if (!nullCursor) {
            const double work = EstimatedPairWork();
            if (pairWork + work > kMaxPairWork) return;
            pairWork += work;
        }
        // An address no tool has, to see whether Snap wrote *ppTool.
        CZemBaseSnapTool* const kSentinel = reinterpret_cast<CZemBaseSnapTool*>(std::uintptr_t{0x10});
        CZemBaseSnapTool* pTool = kSentinel;
        const ResultSnapshot before(*m.GetSnapResult());
        const BOOL snappedBefore = m.IsSnapped();
        const int dwellBefore = m.GetDwellCount();
        // The base point the tools see: a callback may change the manager's
        // during the Snap, the tools keep the one it started with.
        snapHasBase = m.GetBasePoint(&snapBase) != 0;
        proxy.expectedPosition = nullptr;
        inManagerWalk = true;
        inSnap = true;
        enum_ZemSnapType type = SNAPTYPE_NONE;
        try {
            type = m.Snap(nullCursor ? nullptr : &cursor, aperture, in.ConsumeBool() ? &pTool : nullptr);
        } catch (const HostError&) {
            inManagerWalk = false;
            inSnap = false;
            // A host exception passes through Snap with the current result
            // unchanged and *ppTool unwritten.
            FUZZ_CHECK(pTool == kSentinel);
            FUZZ_CHECK(ResultSnapshot(*m.GetSnapResult()) == before);
            FUZZ_CHECK(!m.IsSnapped());
            return;
        }
        inManagerWalk = false;
        inSnap = false;

        if (nullCursor) {
            FUZZ_CHECK(type == SNAPTYPE_NONE && pTool == kSentinel);
            FUZZ_CHECK(m.IsSnapped() == snappedBefore && m.GetDwellCount() == dwellBefore);
            FUZZ_CHECK(ResultSnapshot(*m.GetSnapResult()) == before);
            return;
        }
        CZemSnapResult& r = *m.GetSnapResult();
        if (!m.IsSnapped()) {
            // A miss: nothing written, the previous result kept.
            FUZZ_CHECK(type == SNAPTYPE_NONE && pTool == kSentinel);
            FUZZ_CHECK(ResultSnapshot(r) == before);
            FUZZ_CHECK(m.GetDwellCount() == 0);
            return;
        }
        // A success: the winner's type, *ppTool written (when asked for)
        // with a tool of the manager's list, which the result names.
        FUZZ_CHECK(m.GetDwellCount() == 0);
        FUZZ_CHECK(!r.IsNull());
        FUZZ_CHECK(type == r.GetSnapType());
        FUZZ_CHECK(type != SNAPTYPE_NONE);  // every library tool has a type of its own
        if (pTool != kSentinel) FUZZ_CHECK(pTool == r.GetBaseSnapTool());
        FUZZ_CHECK(ToolIndex(r.GetBaseSnapTool()) >= 0);
        const char* name = r.GetBaseSnapTool()->GetRuntimeClass()->m_lpszClassName;
        for (int i = 0; i < kToolCount; ++i)
            if (std::strcmp(name, kTools.pEntries[i].lpszClassName) == 0)
                FUZZ_CHECK(type == kTools.pEntries[i].snapType);
        // Geometry the host changed during the Snap no longer matches what
        // the tools measured; the entities must still be live.
        if (hostUpdated)
            CheckResultEntities(r);
        else
            CheckFreshResult(r, cursor, aperture);
    }

    // Right after a successful Snap: the position lies strictly inside the
    // aperture for every tool that measures it with the distance between
    // the stored position and the cursor, and the entities are as the tool
    // describes them.
    void CheckFreshResult(CZemSnapResult& r, const D_DOT& cursor, double aperture) {
        const D_DOT pos = *r.GetPosition();
        const enum_ZemSnapType type = r.GetSnapType();
        switch (type) {
            case SNAPTYPE_POINT:
            case SNAPTYPE_PORTPNT:
            case SNAPTYPE_MIDPNT:
            case SNAPTYPE_LINEINTERSECT:
            case SNAPTYPE_NEARLINEFOOT:
            case SNAPTYPE_TRACEINTERSECT:
            case SNAPTYPE_EXTENDLINEINTERSECT:
            case SNAPTYPE_POLELINEINTERSECT:
            case SNAPTYPE_POLEEXTINTERSECT:
            case SNAPTYPE_ARCCENTER:
            case SNAPTYPE_QUADRANT:
            case SNAPTYPE_ARCEND:
            case SNAPTYPE_ARCMIDPNT:
            case SNAPTYPE_NEARCURVE:
            case SNAPTYPE_CURVEINTERSECT:
            case SNAPTYPE_EXTENDCURVEINTERSECT:
            case SNAPTYPE_POLECURVEINTERSECT:
            case SNAPTYPE_TANGENT:
            case SNAPTYPE_PERPENDICULAR: {
                const double d = Distance(pos, cursor);
                FUZZ_CHECK(d < aperture);
                break;
            }
            default:
                break;
        }
        if (type == SNAPTYPE_POINT) {
            FUZZ_CHECK(r.GetPointCount() == 1);
            FuzzPoint* p = static_cast<FuzzPoint*>(r.GetSnapPoint(0));
            FUZZ_CHECK(p != nullptr && SameDot(p->position, pos));
            for (int k = 0; k < r.GetLineCount(); ++k) {
                FuzzLine* l = AsFuzzLine(r.GetSnapLine(k));
                const long s = r.GetSnapLineSection(k);
                FUZZ_CHECK(l != nullptr && s >= 0 && s < l->count);
                FUZZ_CHECK(std::fabs(l->vertices[s].x - pos.x) < kCoincide &&
                           std::fabs(l->vertices[s].y - pos.y) < kCoincide);
            }
        } else if (type == SNAPTYPE_PORTPNT) {
            FUZZ_CHECK(r.GetPointCount() == 0 && r.GetLineCount() == 1);
            FuzzLine* l = AsFuzzLine(r.GetSnapLine(0));
            const long s = r.GetSnapLineSection(0);
            FUZZ_CHECK(s >= 0 && s < l->count && SameDot(l->vertices[s], pos));
        } else if (type == SNAPTYPE_MIDPNT) {
            FUZZ_CHECK(r.GetPointCount() == 0 && r.GetLineCount() == 1);
        } else if (type >= SNAPTYPE_CURVEINTERSECT && type <= SNAPTYPE_PERPENDICULAR) {
            CheckCurveCrossingOrBaseResult(r, type);
        } else if (type >= SNAPTYPE_ARCCENTER && type <= SNAPTYPE_NEARCURVE) {
            // One arc with the tool's kind of part, at a finite position; a
            // center and a quadrant point to the bit.
            FUZZ_CHECK(r.GetPointCount() == 0 && r.GetLineCount() == 0 && r.GetArcCount() == 1);
            const FuzzArc* a = AsFuzzArc(r.GetSnapArc(0));
            const long part = r.GetSnapArcPart(0);
            FUZZ_CHECK(std::isfinite(pos.x) && std::isfinite(pos.y) && a->hasGeometry && a->radius > 0.0);
            switch (type) {
                case SNAPTYPE_ARCCENTER:
                    FUZZ_CHECK(part == ARCPART_CENTER && SameDot(pos, a->center));
                    break;
                case SNAPTYPE_QUADRANT: {
                    FUZZ_CHECK(part >= ARCPART_QUADRANT0 && part <= ARCPART_QUADRANT3);
                    const double dx[] = {a->radius, 0.0, -a->radius, 0.0};
                    const double dy[] = {0.0, a->radius, 0.0, -a->radius};
                    const D_DOT q{a->center.x + dx[part - ARCPART_QUADRANT0],
                                  a->center.y + dy[part - ARCPART_QUADRANT0]};
                    FUZZ_CHECK(pos.x == q.x && pos.y == q.y);
                    break;
                }
                case SNAPTYPE_ARCEND:
                    FUZZ_CHECK((part == ARCPART_START || part == ARCPART_END) && std::fabs(a->sweepDeg) < 360.0);
                    break;
                case SNAPTYPE_ARCMIDPNT:
                    FUZZ_CHECK(part == ARCPART_MID && std::fabs(a->sweepDeg) < 360.0);
                    break;
                default:
                    FUZZ_CHECK(part == ARCPART_CURVE);
                    break;
            }
        }
        CheckResultEntities(r);
    }

    // The crossings with curves and the snaps from the base point: a finite
    // position, the entities each kind names (arcs with part ARCPART_CURVE),
    // and for the base-point kinds a base point set and finite.
    void CheckCurveCrossingOrBaseResult(CZemSnapResult& r, enum_ZemSnapType type) {
        const D_DOT pos = *r.GetPosition();
        FUZZ_CHECK(std::isfinite(pos.x) && std::isfinite(pos.y));
        FUZZ_CHECK(r.GetPointCount() == 0);
        const int nLines = r.GetLineCount();
        const int nArcs = r.GetArcCount();
        for (int k = 0; k < nArcs; ++k) {
            const FuzzArc* a = AsFuzzArc(r.GetSnapArc(k));
            FUZZ_CHECK(a != nullptr && a->hasGeometry && a->radius > 0.0);
            FUZZ_CHECK(r.GetSnapArcPart(k) == ARCPART_CURVE);
        }
        switch (type) {
            case SNAPTYPE_CURVEINTERSECT:
                FUZZ_CHECK((nLines == 2 && nArcs == 0) || (nLines == 1 && nArcs == 1) || (nLines == 0 && nArcs == 2));
                break;
            case SNAPTYPE_EXTENDCURVEINTERSECT:
            case SNAPTYPE_POLECURVEINTERSECT:
                FUZZ_CHECK(nLines == 1 && nArcs == 1);
                break;
            case SNAPTYPE_TANGENT:
                FUZZ_CHECK(nLines == 0 && nArcs == 1);
                FUZZ_CHECK(snapHasBase && std::isfinite(snapBase.x) && std::isfinite(snapBase.y));
                break;
            default:
                FUZZ_CHECK(nLines + nArcs == 1);
                FUZZ_CHECK(snapHasBase && std::isfinite(snapBase.x) && std::isfinite(snapBase.y));
                break;
        }
    }

    int ToolIndex(CZemBaseSnapTool* pTool) {
        CZemSnapManager& m = *manager;
        for (int i = 0; i < m.GetToolCount(); ++i)
            if (m.GetToolAt(i) == pTool) return i;
        return -1;
    }

    bool PointInBuffer(CZemSnapBasePoint* p) {
        for (int i = 0; i < Buffer().GetPointCount(); ++i)
            if (Buffer().GetPointAt(i) == p) return true;
        return false;
    }
    bool LineInBuffer(CZemSnapBaseLine* p) {
        for (int i = 0; i < Buffer().GetLineCount(); ++i)
            if (Buffer().GetLineAt(i) == p) return true;
        return false;
    }
    bool ArcInBuffer(CZemSnapBaseArc* p) {
        for (int i = 0; i < Buffer().GetArcCount(); ++i)
            if (Buffer().GetArcAt(i) == p) return true;
        return false;
    }
    // A polyline of the buffer, or the part line of one of its arcs.
    bool SourceInBuffer(CZemSnapBaseLine* p) {
        long part = -1;
        if (CZemSnapBaseArc* pArc = CZemSnapBaseArc::FromPartLine(p, &part))
            return ArcInBuffer(pArc) && part >= ARCPART_START && part <= ARCPART_QUADRANT3 &&
                   pArc->GetPartLine(part) == p;
        return LineInBuffer(p);
    }

    // Every entity a result names is still in the buffer, and every section
    // lies inside its polyline's vertex array: a segment's first vertex for
    // the segment tools (so that vertex + 1 exists too), a vertex for the
    // vertex and tracking tools. A polyline whose geometry the host changed
    // since may legitimately hold stale sections; those are not checked.
    void CheckResultEntities(const CZemSnapResult& r) {
        for (int k = 0; k < r.GetPointCount(); ++k) FUZZ_CHECK(PointInBuffer(r.GetSnapPoint(k)));
        const enum_ZemSnapType type = r.GetSnapType();
        for (int k = 0; k < r.GetArcCount(); ++k) {
            FUZZ_CHECK(ArcInBuffer(r.GetSnapArc(k)));
            FUZZ_CHECK(r.GetSnapArcPart(k) >= ARCPART_START && r.GetSnapArcPart(k) <= ARCPART_CURVE);
        }
        for (int k = 0; k < r.GetLineCount(); ++k) {
            CZemSnapBaseLine* pLine = r.GetSnapLine(k);
            FUZZ_CHECK(pLine != nullptr && SourceInBuffer(pLine));
            if (CZemSnapBaseArc::FromPartLine(pLine) != nullptr) {
                FUZZ_CHECK(r.GetSnapLineSection(k) == 0);  // a part line's one vertex
                continue;
            }
            FuzzLine* l = AsFuzzLine(pLine);
            if (l->mutated) continue;
            const long s = r.GetSnapLineSection(k);
            bool segment = false;
            switch (type) {
                case SNAPTYPE_MIDPNT:
                case SNAPTYPE_NEARLINEFOOT:
                case SNAPTYPE_LINEINTERSECT:
                    segment = true;
                    break;
                case SNAPTYPE_EXTENDLINEINTERSECT:
                case SNAPTYPE_POLELINEINTERSECT:
                    segment = k == 0;
                    break;
                default:
                    break;
            }
            FUZZ_CHECK(s >= 0 && s < l->count);
            if (segment) FUZZ_CHECK(s + 1 < l->count);
        }
    }

    // What must hold between any two host calls.
    void CheckInvariants() {
        CZemSnapManager& m = *manager;
        CZemSnapResult& r = *m.GetSnapResult();
        if (m.IsSnapped()) FUZZ_CHECK(!r.IsNull());
        if (!r.IsNull()) {
            FUZZ_CHECK(ToolIndex(r.GetBaseSnapTool()) >= 0);
            CheckResultEntities(r);
        }
        // The trace buffer: bounded, announced consistently, and naming
        // only live entities and tools.
        FUZZ_CHECK(TraceCount() <= traceLimit);
        std::multiset<DotKey> present;
        CZemTracePointList* pList = Trace().GetTracePointList();
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
            CZemSnapTracePoint* tp = pList->GetNext(pos);
            FUZZ_CHECK(tp != nullptr);
            const CZemSnapResult& tr = tp->GetSnapResult();
            present.insert(Key(tr.GetPosition()->x, tr.GetPosition()->y));
            if (!tr.IsNull()) FUZZ_CHECK(ToolIndex(tr.GetBaseSnapTool()) >= 0);
            CheckResultEntities(tr);
        }
        if (!procInstalled || hostThrew) {
            acquired = present;  // unobserved or interrupted: start the model afresh
        } else {
            FUZZ_CHECK(acquired == present);
        }
    }

    void Dwell() {
        const int n = in.ConsumeIntegralInRange<int>(1, kMaxDwell);
        for (int i = 0; i < n; ++i) {
            const int before = manager->GetDwellCount();
            const BOOL snapped = manager->IsSnapped();
            nestedDwells = 0;
            inManagerWalk = true;
            manager->SetTracePoint();
            inManagerWalk = false;
            // A dwell step counts only after a successful Snap; a host that
            // dwells again from its draw-trace procedure counts once more.
            const int expected = snapped && !manager->GetSnapResult()->IsNull() ? before + 1 : before;
            FUZZ_CHECK(manager->GetDwellCount() >= expected && manager->GetDwellCount() <= expected + nestedDwells);
        }
    }

    void Wait() {
        if (clock == nullptr) return;
        clock->Advance(in.ConsumeIntegralInRange<int>(0, 1600));
        inManagerWalk = true;
        ZemPumpMessages();
        inManagerWalk = false;
    }

    CRuntimeClass* ToolClass() {
        const int sel = in.ConsumeIntegralInRange<int>(0, kToolCount + 3);
        if (sel < kToolCount) return CRuntimeClass::FromName(kTools.pEntries[sel].lpszClassName);
        if (sel == kToolCount) return RUNTIME_CLASS(CZemBaseSnapTool);
        if (sel == kToolCount + 1) return RUNTIME_CLASS(FuzzPoint);  // not a tool: refused
        if (sel == kToolCount + 2) return RUNTIME_CLASS(CZemSnapBaseLine);
        return nullptr;
    }

    void Tools() {
        CZemSnapManager& m = *manager;
        inManagerWalk = true;  // tool removals release tracking points, announcing each
        switch (in.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:
                m.SetFullSnapTool();
                FUZZ_CHECK(m.GetToolCount() == ToolSetSize(&zem::FullSnapToolClasses));
                break;
            case 1:
                m.SetSimpleSnapTool();
                FUZZ_CHECK(m.GetToolCount() == ToolSetSize(&zem::SimpleSnapToolClasses));
                break;
            case 2:
                if (in.ConsumeBool()) {
                    m.SetAllSnapTool();
                    FUZZ_CHECK(m.GetToolCount() == ToolSetSize(&zem::AllSnapToolClasses));
                    break;
                }
                m.RemoveAllTool();
                FUZZ_CHECK(m.GetToolCount() == 0);
                break;
            case 3: {
                CRuntimeClass* pClass = ToolClass();
                const int before = m.GetToolCount();
                const int index = m.AppendTool(pClass);
                const bool isTool = pClass != nullptr && pClass->IsDerivedFrom(RUNTIME_CLASS(CZemBaseSnapTool));
                FUZZ_CHECK(isTool ? index == before && m.GetToolCount() == before + 1
                                  : index == -1 && m.GetToolCount() == before);
                break;
            }
            case 4: {
                const int before = m.GetToolCount();
                const int index = Extreme(in.ConsumeIntegralInRange<int>(-1, before));
                bool raised = false;
                try {
                    m.RemoveTool(index);
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                const bool valid = index >= 0 && index < before;
                FUZZ_CHECK(raised != valid);
                // The release of tracking points may let the host append tools.
                FUZZ_CHECK(m.GetToolCount() == (valid ? before - 1 : before) + nestedAppends);
                break;
            }
            default: {
                CRuntimeClass* pClass = ToolClass();
                const int before = m.GetToolCount();
                bool present = false;
                for (int i = 0; i < before; ++i) present = present || m.GetToolAt(i)->GetRuntimeClass() == pClass;
                m.RemoveTool(pClass);
                FUZZ_CHECK(m.GetToolCount() == (present ? before - 1 : before) + nestedAppends);
                break;
            }
        }
        inManagerWalk = false;
    }

    // The buffer's halves by number: 0 points, 1 polylines, 2 arcs.
    int HalfCount(int half) {
        CZemSnapBuffer& b = Buffer();
        return half == 0 ? b.GetPointCount() : half == 1 ? b.GetLineCount() : b.GetArcCount();
    }

    void RemoveEntities() {
        CZemSnapBuffer& b = Buffer();
        const int half = in.ConsumeIntegralInRange<int>(0, 2);
        const int count = HalfCount(half);
        const int sel = in.ConsumeIntegralInRange<int>(0, 9);
        inManagerWalk = true;  // removals release the tracking points that name the entities
        if (sel == 9) {
            if (half == 0)
                b.RemoveAllPoint();
            else if (half == 1)
                b.RemoveAllLine();
            else
                b.RemoveAllArc();
            FUZZ_CHECK(HalfCount(half) == 0);
        } else if (sel == 8) {
            b.Clear();
            FUZZ_CHECK(b.GetPointCount() == 0 && b.GetLineCount() == 0 && b.GetArcCount() == 0);
        } else {
            const int index = Extreme(in.ConsumeIntegralInRange<int>(-1, count));
            const int n = Extreme(in.ConsumeIntegralInRange<int>(-1, 3));
            bool raised = false;
            try {
                if (half == 0)
                    b.RemovePointAt(index, n);
                else if (half == 1)
                    b.RemoveLineAt(index, n);
                else
                    b.RemoveArcAt(index, n);
            } catch (const CInvalidArgException&) {
                raised = true;
            }
            // Entities the host appends while the removal announces stay.
            const int after = HalfCount(half) - (half == 0   ? nestedPointAppends
                                                 : half == 1 ? nestedLineAppends
                                                             : nestedArcAppends);
            if (static_cast<long long>(index) + n > count) {
                FUZZ_CHECK(!raised && after == count);
            } else if (index < 0 || n < 0) {
                FUZZ_CHECK(raised && after == count);
            } else {
                FUZZ_CHECK(!raised && after == count - n);
            }
        }
        inManagerWalk = false;
    }

    // Now and then an index or count at the ends of int instead.
    int Extreme(int usual) {
        switch (in.ConsumeIntegralInRange<int>(0, 15)) {
            case 0:
                return std::numeric_limits<int>::max();
            case 1:
                return std::numeric_limits<int>::min();
            default:
                return usual;
        }
    }

    // Flips one of the entity's answers (its bounds among them), or gives it
    // new geometry.
    template <class Entity, class Reshape>
    void Change(Entity* e, Reshape reshape) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
            case 4:
                e->bounds = BoundsMode();
                break;
            case 0:
                e->hasPosition = !e->hasPosition;
                break;
            case 1:
                e->inside = InsideMode();
                break;
            default:
                reshape();
                break;
        }
    }

    void UpdatePoint(FuzzPoint* p) {
        Change(p, [&] { p->position = Dot(); });
    }

    // New values, same count and storage: what a host may do while the
    // library holds the array it handed out.
    void UpdateLineInPlace(FuzzLine* l) {
        Change(l, [&] {
            for (long i = 0; i < l->count; ++i)
                if (in.ConsumeBool()) l->vertices[i] = Dot();
            l->mutated = true;
        });
    }

    // Between host calls: new vertices in a new array.
    void ChangeLine() {
        CZemSnapBuffer& b = Buffer();
        if (b.GetLineCount() == 0) return;
        const int index = in.ConsumeIntegralInRange<int>(0, b.GetLineCount() - 1);
        FuzzLine* l = AsFuzzLine(b.GetLineAt(index));
        Change(l, [&] {
            l->SetVertices(Vertices());
            l->mutated = true;
        });
        MaybeReportChange(1, index);
    }

    // Mostly the host keeps its promise and reports a change of an entity of
    // the half (0 points, 1 polylines, 2 arcs).
    void MaybeReportChange(int half, int index) {
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0) return;
        if (half == 0)
            Buffer().UpdatePointAt(index);
        else if (half == 1)
            Buffer().UpdateLineAt(index);
        else
            Buffer().UpdateArcAt(index);
    }

    // The index switch, and update calls with good and bad indices.
    void IndexOps() {
        CZemSnapBuffer& b = Buffer();
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0: {
                const BOOL bWas = b.IsSpatialIndexEnabled();
                b.SetSpatialIndex(bWas ? FALSE : TRUE);
                FUZZ_CHECK(b.IsSpatialIndexEnabled() == (bWas ? FALSE : TRUE));
                break;
            }
            case 1:
            case 2: {
                const int half = in.ConsumeIntegralInRange<int>(0, 2);
                const int count = HalfCount(half);
                const int index = Extreme(in.ConsumeIntegralInRange<int>(-1, count));
                const bool valid = index >= 0 && index < count;
                bool raised = false;
                try {
                    if (half == 0) {
                        if (valid) static_cast<FuzzPoint*>(b.GetPointAt(index))->position = Dot();
                        b.UpdatePointAt(index);
                    } else if (half == 1) {
                        b.UpdateLineAt(index);
                    } else {
                        if (valid) AsFuzzArc(b.GetArcAt(index))->center = Dot();
                        b.UpdateArcAt(index);
                    }
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                FUZZ_CHECK(raised == !valid);
                break;
            }
            default: {
                // A point or an arc moved without its update call.
                if (in.ConsumeBool()) {
                    if (b.GetPointCount() == 0) break;
                    static_cast<FuzzPoint*>(b.GetPointAt(in.ConsumeIntegralInRange<int>(0, b.GetPointCount() - 1)))
                        ->position = Dot();
                } else {
                    if (b.GetArcCount() == 0) break;
                    AsFuzzArc(b.GetArcAt(in.ConsumeIntegralInRange<int>(0, b.GetArcCount() - 1)))->center = Dot();
                }
                break;
            }
        }
    }

    void SetMaxCount() {
        const int n = Extreme(in.ConsumeIntegralInRange<int>(-2, 9));
        Trace().SetMaxCount(n);
        // Nothing is dropped before the next acquisition.
        traceLimit = std::max(std::max(1, n), TraceCount());
        FUZZ_CHECK(MaxCount() == std::max(1, n));
    }

    void TraceOps() {
        CZemSnapTraceBuffer& t = Trace();
        switch (in.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
                t.ResetAllTracePoint();
                break;
            case 1:
                t.RemoveAllTracePoint();  // announces nothing
                FUZZ_CHECK(TraceCount() == 0);
                acquired.clear();
                break;
            case 2:
                t.SetTracePoint(*manager->GetSnapResult());
                break;
            case 3:
                if (manager->GetSnapResult()->IsNull()) break;
                t.AppendTracePoint(*manager->GetSnapResult());
                break;
            case 4:
            case 5: {
                CZemTracePointList* pList = t.GetTracePointList();
                if (pList->IsEmpty()) break;
                t.RemoveTracePoint(in.ConsumeBool() ? pList->GetHeadPosition() : pList->GetTailPosition());
                break;
            }
        }
    }

    void Paint() {
        CZemSnapResult& r = *manager->GetSnapResult();
        if (in.ConsumeBool()) {
            FUZZ_CHECK(r.Paint(nullptr) == 0);
            return;
        }
        const int before = proxy.calls;
        proxy.expectedPosition = r.GetPosition();
        currentPainted = &r;
        r.Paint(&proxy);
        currentPainted = nullptr;
        proxy.expectedPosition = nullptr;
        if (r.IsNull()) FUZZ_CHECK(proxy.calls == before);
    }

    // The host asking a tool for extension lines, with any section.
    void Export() {
        CZemSnapManager& m = *manager;
        if (m.GetToolCount() == 0) return;
        CZemBaseSnapTool* pTool = m.GetToolAt(in.ConsumeIntegralInRange<int>(0, m.GetToolCount() - 1));
        if (in.ConsumeBool()) {
            CZemSnapResult& r = *m.GetSnapResult();
            const int n = pTool->ExportAnalyzeLine(&r, nullptr);
            FUZZ_CHECK(n >= 0 && n <= 2 * r.GetLineCount() + r.GetArcCount());
            if (n == 0) return;
            FillAndCheck(n, [&](CZemAnalyzeLineArray* a) { return pTool->ExportAnalyzeLine(&r, a); });
            return;
        }
        CZemSnapBuffer& b = Buffer();
        if (b.GetLineCount() == 0) return;
        FuzzLine* l = AsFuzzLine(b.GetLineAt(in.ConsumeIntegralInRange<int>(0, b.GetLineCount() - 1)));
        const long section = in.ConsumeIntegralInRange<long>(-2, l->count + 1);
        const int n = pTool->ExportAnalyzeLine(l, section, nullptr);
        FUZZ_CHECK(n >= 0 && n <= 2);
        if (n == 0) return;
        FUZZ_CHECK(section >= 0 && section < l->count && l->count >= 2);
        const int records = in.ConsumeIntegralInRange<int>(0, 3);
        FillAndCheck(records, [&](CZemAnalyzeLineArray* a) {
            const int filled = pTool->ExportAnalyzeLine(l, section, a);
            FUZZ_CHECK(filled == (records >= n ? n : 0));
            for (int i = 0; i < filled; ++i) FUZZ_CHECK(SameDot(a->GetAt(i)->m_dotStart, l->vertices[section]));
            return filled;
        });
    }

    template <class Fill>
    void FillAndCheck(int n, Fill fill) {
        std::vector<std::unique_ptr<CZemAnalyzeLine>> owned;
        CZemAnalyzeLineArray array;
        for (int i = 0; i < n; ++i) {
            owned.emplace_back(new CZemAnalyzeLine);
            array.Add(owned.back().get());
        }
        const int filled = fill(&array);
        FUZZ_CHECK(filled >= 0 && filled <= n);
        for (int i = 0; i < array.GetSize(); ++i) {
            const CZemAnalyzeLine* rec = array.GetAt(i);
            FUZZ_CHECK(std::any_of(owned.begin(), owned.end(), [rec](const auto& o) { return o.get() == rec; }));
            if (rec->m_pSnapLine != nullptr) FUZZ_CHECK(SourceInBuffer(rec->m_pSnapLine));
        }
    }

    // The host reading the tracking lines of its tracking points.
    void TraceLines() {
        CZemTracePointList* pList = Trace().GetTracePointList();
        CZemAnalyzeLineList lines;
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
            CZemSnapTracePoint* tp = pList->GetNext(pos);
            if (in.ConsumeBool())
                tp->ExportExtension(&lines);
            else
                tp->ExportPoleLine(&lines);
        }
        for (POSITION pos = lines.GetHeadPosition(); pos != nullptr;) {
            const CZemAnalyzeLine* rec = lines.GetNext(pos);
            FUZZ_CHECK(rec != nullptr);
            if (rec->m_pSnapLine != nullptr) FUZZ_CHECK(SourceInBuffer(rec->m_pSnapLine));
        }
    }

    void Find() {
        int key = in.ConsumeIntegralInRange<int>(0, 3);
        const int p = Buffer().FindPoint(&key, RUNTIME_CLASS(FuzzPoint));
        const int l = Buffer().FindLine(&key, RUNTIME_CLASS(FuzzLine));
        const int a = Buffer().FindArc(&key, RUNTIME_CLASS(FuzzArc));
        FUZZ_CHECK(a >= -1 && a < Buffer().GetArcCount());
        if (a >= 0) FUZZ_CHECK(AsFuzzArc(Buffer().GetArcAt(a))->key == key);
        FUZZ_CHECK(p >= -1 && p < Buffer().GetPointCount());
        FUZZ_CHECK(l >= -1 && l < Buffer().GetLineCount());
        if (p >= 0) FUZZ_CHECK(static_cast<FuzzPoint*>(Buffer().GetPointAt(p))->key == key);
        if (l >= 0) FUZZ_CHECK(AsFuzzLine(Buffer().GetLineAt(l))->key == key);
        // The library's own base classes are never the exact class of ours.
        FUZZ_CHECK(Buffer().FindPoint(&key, RUNTIME_CLASS(CZemSnapBasePoint)) == -1);
    }

    void Settings() {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 6: {
                // A base point anywhere (non-finite too): kept bit for bit.
                const D_DOT base = Dot();
                manager->SetBasePoint(&base);
                D_DOT got{0.0, 0.0};
                FUZZ_CHECK(manager->GetBasePoint(&got) == 1);
                FUZZ_CHECK(Bits(got.x) == Bits(base.x) && Bits(got.y) == Bits(base.y));
                break;
            }
            case 7: {
                if (in.ConsumeBool())
                    manager->ClearBasePoint();
                else
                    manager->SetBasePoint(nullptr);
                D_DOT got{1.0, 2.0};
                FUZZ_CHECK(manager->GetBasePoint(&got) == 0 && got.x == 1.0 && got.y == 2.0);
                break;
            }
            case 0:
                proxy.answer = in.ConsumeIntegral<int>();
                manager->SetExternalPaint(&proxy);
                break;
            case 1:
                manager->SetExternalPaint(nullptr);
                break;
            case 2:
                procWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.ConsumeIntegralInRange<int>(0, 9)));
                FUZZ_CHECK(manager->SetDrawTraceProc(procWindow, &FuzzHost::DrawTrace, procUser) == 1);
                procInstalled = true;
                break;
            case 3:
                manager->SetDrawTraceProc(nullptr, nullptr, 0);
                procInstalled = false;
                break;
            case 4:
                if (manager->CreateToolTip(nullptr) != 0)
                    FUZZ_CHECK(manager->GetToolTip()->Show(in.ConsumeBool()) == 1);
                break;
            default:
                manager->DestroyToolTip();
                break;
        }
    }

    void Arm() {
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                throwCountdown = in.ConsumeIntegralInRange<int>(0, 40);
                break;
            case 1:
                nested = static_cast<Nested>(in.ConsumeIntegralInRange<int>(1, kLastNested));
                break;
            default:
                nestedTrace = static_cast<NestedTrace>(in.ConsumeIntegralInRange<int>(1, 4));
                break;
        }
    }

    // From inside an announcement: the trace buffer refuses, unchanged.
    // From inside an announcement (mustRefuse) the trace buffer refuses,
    // unchanged; from host code that Snap calls it refuses too while the
    // tools run, and may let the call work before and after them.
    void DoNestedTrace(NestedTrace what, bool mustRefuse) {
        CZemSnapTraceBuffer& t = Trace();
        CZemTracePointList* pList = t.GetTracePointList();
        const int before = pList->GetCount();
        const POSITION head = pList->GetHeadPosition();
        bool raised = false;
        try {
            switch (what) {
                case NestedTrace::SetTracePoint:
                    t.SetTracePoint(*manager->GetSnapResult());
                    break;
                case NestedTrace::AppendTracePoint:
                    t.AppendTracePoint(*manager->GetSnapResult());
                    break;
                case NestedTrace::RemoveHead:
                    if (head == nullptr) return;
                    t.RemoveTracePoint(head);
                    break;
                case NestedTrace::RemoveAll:
                    t.RemoveAllTracePoint();
                    break;
                case NestedTrace::None:
                    return;
            }
        } catch (const CInvalidArgException&) {
            raised = true;
        }
        // SetTracePoint on a result whose tool refuses tracking does nothing
        // and need not raise.
        const bool mayPass =
            what == NestedTrace::SetTracePoint &&
            (manager->GetSnapResult()->IsNull() || manager->GetSnapResult()->GetBaseSnapTool()->OnQueryTrace() == 0);
        if (mustRefuse) FUZZ_CHECK(raised || mayPass);
        if (raised || mustRefuse) {
            FUZZ_CHECK(pList->GetCount() == before && pList->GetHeadPosition() == head);
        } else if (what == NestedTrace::RemoveAll) {
            acquired.clear();  // released without announcements
        }
    }

    void Step() {
        hostThrew = false;
        hostUpdated = false;
        nestedAppends = 0;
        nestedPointAppends = 0;
        nestedLineAppends = 0;
        nestedArcAppends = 0;
        const int op = in.ConsumeIntegralInRange<int>(0, 24);
        try {
            switch (op) {
                case 0:
                case 1:
                    AddPoint();
                    break;
                case 2:
                case 3:
                    AddLine();
                    break;
                case 4:
                case 5:
                case 6:
                case 7:
                    Move(false);
                    break;
                case 8:
                case 9:
                    Dwell();
                    break;
                case 10:
                    Wait();
                    break;
                case 11:
                    Tools();
                    break;
                case 12:
                    RemoveEntities();
                    break;
                case 13:
                    SetMaxCount();
                    break;
                case 14:
                    CZemSnapTracePoint::s_dAngleStep = AngleStep();
                    break;
                case 15:
                    TraceOps();
                    break;
                case 16:
                    Paint();
                    break;
                case 17:
                    Settings();
                    break;
                case 18:
                    Arm();
                    break;
                case 19:
                    ChangeLine();
                    break;
                case 20:
                    Export();
                    break;
                case 21:
                    AddArc();
                    break;
                case 22:
                    if (in.ConsumeBool())
                        AddArc();
                    else
                        ChangeArc();
                    break;
                case 23:
                    IndexOps();
                    break;
                default:
                    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
                        case 0:
                            Move(true);
                            break;
                        case 1:
                            TraceLines();
                            break;
                        default:
                            Find();
                            break;
                    }
                    break;
            }
        } catch (const HostError&) {
            FUZZ_CHECK(hostThrew);
            inManagerWalk = false;
            inSnap = false;
        }
        currentPainted = nullptr;
        CheckInvariants();
    }

    // ---- callbacks ----

    void OnCallback() {
        if (tearingDown) FUZZ_CHECK(!"the manager's destruction called the host");
        if (throwCountdown >= 0 && throwCountdown-- == 0) {
            hostThrew = true;
            throw HostError{};
        }
        if (nestedTrace != NestedTrace::None && inSnap) {
            const NestedTrace what = nestedTrace;
            nestedTrace = NestedTrace::None;
            DoNestedTrace(what, false);
        }
        if (nested != Nested::None && inManagerWalk) {
            const Nested what = nested;
            nested = Nested::None;
            DoNested(what);
        }
    }

    // A call back into the manager while it walks its lists: documented to
    // be refused without any change (or, for AppendTool, to work).
    void DoNested(Nested what) {
        CZemSnapManager& m = *manager;
        CZemSnapBuffer& b = Buffer();
        switch (what) {
            case Nested::Snap: {
                D_DOT c{0.0, 0.0};
                CZemBaseSnapTool* pTool = nullptr;
                FUZZ_CHECK(m.Snap(&c, 5.0, &pTool) == SNAPTYPE_NONE && pTool == nullptr);
                break;
            }
            case Nested::RemovePoint:
            case Nested::RemoveLine: {
                const bool points = what == Nested::RemovePoint;
                const int before = points ? b.GetPointCount() : b.GetLineCount();
                if (before == 0) break;
                bool raised = false;
                try {
                    if (points)
                        b.RemovePointAt(0, 1);
                    else
                        b.RemoveLineAt(0, 1);
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                FUZZ_CHECK(raised && (points ? b.GetPointCount() : b.GetLineCount()) == before);
                break;
            }
            case Nested::RemoveTool:
            case Nested::RemoveAllTool: {
                const int before = m.GetToolCount();
                if (before == 0) break;
                CZemBaseSnapTool* first = m.GetToolAt(0);
                bool raised = false;
                try {
                    if (what == Nested::RemoveTool)
                        m.RemoveTool(0);
                    else
                        m.SetSimpleSnapTool();
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                FUZZ_CHECK(raised && m.GetToolCount() == before && m.GetToolAt(0) == first);
                break;
            }
            case Nested::AppendTool: {
                const int before = m.GetToolCount();
                FUZZ_CHECK(m.AppendTool(CRuntimeClass::FromName("CZemPointSnapTool")) == before);
                ++nestedAppends;
                break;
            }
            case Nested::Dwell:
                ++nestedDwells;
                m.SetTracePoint();
                break;
            case Nested::SwitchIndex: {
                // Refused while the buffer collects candidates, allowed
                // otherwise; never half done.
                const BOOL bWas = b.IsSpatialIndexEnabled();
                bool raised = false;
                try {
                    b.SetSpatialIndex(bWas ? FALSE : TRUE);
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                FUZZ_CHECK(b.IsSpatialIndexEnabled() == (raised ? bWas : (bWas ? FALSE : TRUE)));
                break;
            }
            case Nested::AppendPoints:
            case Nested::AppendLines: {
                const bool points = what == Nested::AppendPoints;
                const int n = in.ConsumeIntegralInRange<int>(1, kMaxNestedAppends);
                for (int i = 0; i < n; ++i) {
                    const int before = points ? b.GetPointCount() : b.GetLineCount();
                    if (points)
                        AddPoint();
                    else
                        AddLine();
                    const int added = (points ? b.GetPointCount() : b.GetLineCount()) - before;
                    (points ? nestedPointAppends : nestedLineAppends) += added;
                }
                break;
            }
            case Nested::UpdatePoint: {
                if (b.GetPointCount() == 0) break;
                hostUpdated = true;
                const int index = in.ConsumeIntegralInRange<int>(0, b.GetPointCount() - 1);
                UpdatePoint(static_cast<FuzzPoint*>(b.GetPointAt(index)));
                MaybeReportChange(0, index);
                break;
            }
            case Nested::UpdateLine: {
                if (b.GetLineCount() == 0) break;
                hostUpdated = true;
                const int index = in.ConsumeIntegralInRange<int>(0, b.GetLineCount() - 1);
                UpdateLineInPlace(AsFuzzLine(b.GetLineAt(index)));
                MaybeReportChange(1, index);
                break;
            }
            case Nested::AppendArcs: {
                const int n = in.ConsumeIntegralInRange<int>(1, kMaxNestedAppends);
                for (int i = 0; i < n; ++i) {
                    const int before = b.GetArcCount();
                    AddArc();
                    nestedArcAppends += b.GetArcCount() - before;
                }
                break;
            }
            case Nested::UpdateArc: {
                if (b.GetArcCount() == 0) break;
                hostUpdated = true;
                ReshapeArc(in.ConsumeIntegralInRange<int>(0, b.GetArcCount() - 1));
                break;
            }
            case Nested::RemoveArc: {
                const int before = b.GetArcCount();
                if (before == 0) break;
                bool raised = false;
                try {
                    b.RemoveArcAt(0, 1);
                } catch (const CInvalidArgException&) {
                    raised = true;
                }
                FUZZ_CHECK(raised && b.GetArcCount() == before);
                break;
            }
            case Nested::BasePoint: {
                // Allowed at any time; it reads back bit for bit at once.
                D_DOT got{1.0, 2.0};
                if (in.ConsumeBool()) {
                    const D_DOT base = Dot();
                    m.SetBasePoint(&base);
                    FUZZ_CHECK(m.GetBasePoint(&got) == 1 && Bits(got.x) == Bits(base.x) && Bits(got.y) == Bits(base.y));
                } else {
                    m.ClearBasePoint();
                    FUZZ_CHECK(m.GetBasePoint(&got) == 0 && got.x == 1.0 && got.y == 2.0);
                }
                break;
            }
            case Nested::None:
                break;
        }
    }

    static void DrawTrace(long hWnd, double x, double y, int bAdded, long lUser) {
        FuzzHost& h = *g_host;
        FUZZ_CHECK(h.procInstalled);
        FUZZ_CHECK(lUser == h.procUser);
        FUZZ_CHECK(hWnd == static_cast<long>(reinterpret_cast<std::intptr_t>(h.procWindow)));
        FUZZ_CHECK(bAdded == 0 || bAdded == 1);
        h.OnCallback();
        if (h.nestedTrace != NestedTrace::None) {
            const NestedTrace what = h.nestedTrace;
            h.nestedTrace = NestedTrace::None;
            h.DoNestedTrace(what, true);
        }
        if (bAdded == 1) {
            // The new point is not in the list yet, and there is room for it.
            FUZZ_CHECK(h.TraceCount() + 1 <= h.MaxCount());
            h.acquired.insert(Key(x, y));
            h.traceLimit = h.MaxCount();
        } else {
            // Every release matches an acquisition announced before and not
            // yet released.
            auto it = h.acquired.find(Key(x, y));
            FUZZ_CHECK(it != h.acquired.end());
            h.acquired.erase(it);
        }
    }

    const CZemSnapResult* currentPainted = nullptr;  // the result a direct Paint paints
    bool snapHasBase = false;                        // the base point as the current Snap started
    D_DOT snapBase{0.0, 0.0};
    int nestedDwells = 0;
    int nestedAppends = 0;       // tools the host appended from a callback during this operation
    int nestedPointAppends = 0;  // entities likewise
    int nestedLineAppends = 0;
    int nestedArcAppends = 0;
};

void HostCallback() {
    if (g_host != nullptr) g_host->OnCallback();
}

int FuzzProxy::Marker(D_DOT* p) {
    FUZZ_CHECK(p != nullptr);
    if (expectedPosition != nullptr) FUZZ_CHECK(p == expectedPosition);
    sink += p->x + p->y;  // the host reads what it is given
    ++calls;
    HostCallback();
    return answer;
}

int FuzzProxy::Line(D_DOT* from, D_DOT* to) {
    FUZZ_CHECK(from != nullptr && to != nullptr);
    if (expectedPosition != nullptr) FUZZ_CHECK(to == expectedPosition);
    // "from" is a vertex of one of the polylines of the painted result, or
    // the one vertex of an arc's part line.
    auto owns = [from](CZemSnapBaseLine* pLine) {
        if (CZemSnapBaseArc::FromPartLine(pLine) == nullptr) return AsFuzzLine(pLine)->Owns(from);
        D_DOT* pDots = nullptr;
        long n = 0;
        return pLine->GetLinePosition(&pDots, &n) != 0 && pDots == from;
    };
    bool inside = false;
    const CZemSnapResult* r = g_host->currentPainted;
    if (r != nullptr) {
        for (int k = 0; k < r->GetLineCount() && !inside; ++k) inside = owns(r->GetSnapLine(k));
    } else {
        CZemSnapBuffer& b = g_host->Buffer();
        for (int i = 0; i < b.GetLineCount() && !inside; ++i) inside = owns(b.GetLineAt(i));
        for (int i = 0; i < b.GetArcCount() && !inside; ++i)
            for (long part = ARCPART_START; part <= ARCPART_QUADRANT3 && !inside; ++part)
                inside = owns(b.GetArcAt(i)->GetPartLine(part));
    }
    FUZZ_CHECK(inside);
    sink += from->x + from->y + to->x + to->y;
    ++calls;
    HostCallback();
    return answer;
}

CZemManualClock g_clock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ZemSetClock(&g_clock);  // the clock is per thread: set on the thread that runs the input
    CZemSnapTracePoint::s_dAngleStep = 90.0;
    g_clock.Set(0);
    {
        FuzzHost host(in);
        host.clock = &g_clock;
        g_host = &host;
        // Most runs watch the trace buffer and paint; the input may switch
        // either off.
        host.manager->SetDrawTraceProc(nullptr, &FuzzHost::DrawTrace, host.procUser);
        host.procInstalled = true;
        host.manager->SetExternalPaint(&host.proxy);
        for (int i = 0; i < kMaxOps && in.remaining_bytes() > 0; ++i) host.Step();
        host.throwCountdown = -1;
        host.nested = Nested::None;
        host.nestedTrace = NestedTrace::None;
        host.tearingDown = true;
        host.manager.reset();
        g_host = nullptr;
    }
    // The buffer destroyed every entity exactly once.
    FUZZ_CHECK(FuzzPoint::s_live == 0 && FuzzLine::s_live == 0 && FuzzArc::s_live == 0);
    CZemSnapTracePoint::s_dAngleStep = 90.0;
    return 0;
}
