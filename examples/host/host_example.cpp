// The smallest useful host: one point entity, one polyline, one snap.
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

int main() {
    CZemSnapManager manager;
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
