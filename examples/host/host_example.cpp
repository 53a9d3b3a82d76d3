// The smallest useful host: one point entity, one polyline, a painter, one
// snap.
#include <ZemSnapMng/ZemSnapMng.h>

#include <cstdio>
#include <vector>

// A host point: a position, inside a rectangle when it lies in it. It
// answers its bounds, so the buffer's index asks it only near the cursor;
// after moving it the host calls the buffer's UpdatePointAt.
class HostPoint : public CZemSnapBasePoint {
    DECLARE_DYNCREATE(HostPoint)

public:
    int GetPointPosition(D_DOT* pDot) override {
        *pDot = position;
        return 1;
    }
    int IsInsideRect(D_RECT* r) override {
        return position.x >= r->minX && position.x <= r->maxX && position.y >= r->minY && position.y <= r->maxY;
    }
    int GetBoundRect(D_RECT* r) override {
        *r = D_RECT{position.x, position.y, position.x, position.y};
        return 1;
    }
    D_DOT position{0, 0};

protected:
    HostPoint() = default;
    ~HostPoint() override = default;
};
IMPLEMENT_DYNCREATE(HostPoint, CZemSnapBasePoint)

// A host polyline: its vertices; this simple host offers it to every snap.
class HostPolyline : public CZemSnapBaseLine {
    DECLARE_DYNCREATE(HostPolyline)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        *ppDots = vertices.data();
        *pCount = static_cast<long>(vertices.size());
        return 1;
    }
    int IsInsideRect(D_RECT*) override { return 1; }
    std::vector<D_DOT> vertices;

protected:
    HostPolyline() = default;
    ~HostPolyline() override = default;
};
IMPLEMENT_DYNCREATE(HostPolyline, CZemSnapBaseLine)

// The host's painting of what snapped: the operations the library calls.
class HostPainter : public CZemPaintProxy {
public:
    int PaintPoint(D_DOT* p) override { return Marker("point", p); }
    int PaintPortPnt(D_DOT* p) override { return Marker("vertex", p); }
    int PaintMidPnt(D_DOT* p) override { return Marker("midpoint", p); }
    int PaintIntersectPnt(D_DOT* p) override { return Marker("crossing", p); }
    int PaintFootPnt(D_DOT* p) override { return Marker("foot", p); }
    int PaintTracePnt(D_DOT* p) override { return Marker("tracking point", p); }
    int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) override { return Line("extension", pFrom, pTo); }
    int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) override { return Line("polar line", pFrom, pTo); }

private:
    static int Marker(const char* what, const D_DOT* p) {
        std::printf("paint %s marker at (%g, %g)\n", what, p->x, p->y);
        return 1;
    }
    static int Line(const char* what, const D_DOT* pFrom, const D_DOT* pTo) {
        std::printf("paint %s from (%g, %g) to (%g, %g)\n", what, pFrom->x, pFrom->y, pTo->x, pTo->y);
        return 1;
    }
};

int main() {
    HostPainter painter;  // outlives the manager that paints with it
    CZemSnapManager manager;
    manager.SetExternalPaint(&painter);
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();

    int i = pBuffer->AppendPoint(RUNTIME_CLASS(HostPoint));
    static_cast<HostPoint*>(pBuffer->GetPointAt(i))->position = D_DOT{5, 5};
    i = pBuffer->AppendLine(RUNTIME_CLASS(HostPolyline));
    static_cast<HostPolyline*>(pBuffer->GetLineAt(i))->vertices = {{0, 0}, {10, 0}, {10, 10}};

    D_DOT cursor{9.7, 0.2};
    CZemBaseSnapTool* pTool = nullptr;
    enum_ZemSnapType type = manager.Snap(&cursor, 1.0, &pTool);
    const D_DOT* pPos = manager.GetSnapResult()->GetPosition();
    std::printf("type %d by %s at (%g, %g)\n", static_cast<int>(type),
                pTool ? pTool->GetRuntimeClass()->m_lpszClassName : "nothing", pPos->x, pPos->y);
    return type == SNAPTYPE_PORTPNT ? 0 : 1;
}
