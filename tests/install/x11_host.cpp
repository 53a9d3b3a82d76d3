// A host as an X11 drawing program ported from Windows would be: <X11/Xmd.h>
// defines BOOL, <X11/Xlib.h> Bool, True, False, Status and None, and the
// program's own framework shim brings CObject, CWnd, CArray, POSITION,
// RUNTIME_CLASS and the rest. It opts out of the library's global names and
// reaches the portability layer through namespace zem and the ZEMSNAP_
// macros, with its classes in a namespace of its own.
//
// scripts/check-install.sh builds it against the installed library with
// pkg-config, with g++ and clang, warnings as errors, and runs it; the test
// suite runs it against the library it builds. It exits 0 when every check
// holds.
#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include <cstdio>
#include <vector>

// The program's own framework shim, with the library's familiar names.
class CObject {
public:
    virtual ~CObject() = default;
};
class CWnd : public CObject {};
template <class T>
class CArray {
public:
    std::vector<T> items;
};
typedef void* POSITION;
typedef void* HWND;
typedef unsigned int UINT;
typedef long LRESULT;
#define TRUE 1
#define FALSE 0
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define RUNTIME_CLASS(class_name) (#class_name)
#define DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)

#define ZEMSNAP_NO_GLOBAL_NAMES
#include <ZemSnapMng/ZemSnapMng.h>

namespace sketch {

class Pin : public CZemSnapBasePoint {
    ZEMSNAP_DECLARE_DYNCREATE(Pin)

public:
    int GetPointPosition(D_DOT* pDot) override {
        *pDot = position;
        return 1;
    }
    int IsInsideRect(D_RECT* r) override {
        return position.x >= r->minX && position.x <= r->maxX && position.y >= r->minY && position.y <= r->maxY;
    }
    D_DOT position{0, 0};

protected:
    Pin() = default;
    ~Pin() override = default;
};

// In an unnamed namespace, defined there by its unqualified name.
namespace {
class Wire : public CZemSnapBaseLine {
    ZEMSNAP_DECLARE_DYNCREATE(Wire)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        *ppDots = vertices.data();
        *pCount = static_cast<long>(vertices.size());
        return 1;
    }
    int IsInsideRect(D_RECT*) override { return 1; }
    std::vector<D_DOT> vertices;

protected:
    Wire() = default;
    ~Wire() override = default;
};
ZEMSNAP_IMPLEMENT_DYNCREATE(Wire, CZemSnapBaseLine)
}  // namespace

// The eight operations the library calls, and no others.
class Painter final : public CZemPaintProxy {
public:
    int PaintPortPnt(D_DOT*) override { return ++painted; }
    int PaintExtendLine(D_DOT*, D_DOT*) override { return ++painted; }
    int PaintPoleLine(D_DOT*, D_DOT*) override { return ++painted; }
    int PaintIntersectPnt(D_DOT*) override { return ++painted; }
    int PaintTracePnt(D_DOT*) override { return ++painted; }
    int PaintMidPnt(D_DOT*) override { return ++painted; }
    int PaintFootPnt(D_DOT*) override { return ++painted; }
    int PaintPoint(D_DOT*) override { return ++painted; }
    int painted = 0;
};

}  // namespace sketch

ZEMSNAP_IMPLEMENT_DYNCREATE(sketch::Pin, CZemSnapBasePoint)

int main() {
    // The program's own names still mean what they meant.
    const BOOL bX11 = True;  // X11's BOOL, an unsigned char
    static_assert(sizeof(BOOL) == 1, "X11's BOOL");
    const Bool bXlib = False;
    CArray<int> shim;
    shim.items.push_back(WM_USER);
    const char* shimClass = RUNTIME_CLASS(CWnd);

    sketch::Painter painter;
    CZemSnapManager manager;
    manager.SetExternalPaint(&painter);
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    int i = pBuffer->AppendPoint(ZEMSNAP_RUNTIME_CLASS(sketch::Pin));
    static_cast<sketch::Pin*>(pBuffer->GetPointAt(i))->position = D_DOT{5, 5};
    i = pBuffer->AppendLine(ZEMSNAP_RUNTIME_CLASS(sketch::Wire));
    static_cast<sketch::Wire*>(pBuffer->GetLineAt(i))->vertices = {{0, 0}, {10, 0}, {10, 10}};

    D_DOT onPin{5.2, 4.9};
    const enum_ZemSnapType pinType = manager.Snap(&onPin, 1.0, nullptr);
    D_DOT onCorner{9.8, 0.1};
    const enum_ZemSnapType cornerType = manager.Snap(&onCorner, 1.0, nullptr);
    manager.SetTracePoint();
    manager.SetTracePoint();
    const zem::BOOL bSnapped = manager.IsSnapped();
    const int nTracePoints = manager.GetSnapTraceBuffer()->GetTracePointList()->GetCount();
    // Each class has a record of its own, named as its definition names it.
    zem::CRuntimeClass* pPin = ZEMSNAP_RUNTIME_CLASS(sketch::Pin);
    zem::CRuntimeClass* pWire = ZEMSNAP_RUNTIME_CLASS(sketch::Wire);
    const bool bNamed = zem::CRuntimeClass::FromName("sketch::Pin") == pPin &&
                        zem::CRuntimeClass::FromName("Wire") == pWire && &sketch::Pin::classPin == pPin &&
                        pPin->m_pBaseClass == ZEMSNAP_RUNTIME_CLASS(CZemSnapBasePoint) &&
                        pWire->IsDerivedFrom(ZEMSNAP_RUNTIME_CLASS(zem::CObject)) != 0;
    manager.SetExternalPaint(nullptr);

    std::printf("x11 host: pin %d, corner %d, %d tracking point(s), %d paint call(s)\n", static_cast<int>(pinType),
                static_cast<int>(cornerType), nTracePoints, painter.painted);
    const bool bOk = pinType == SNAPTYPE_POINT && cornerType == SNAPTYPE_PORTPNT && bSnapped != 0 &&
                     nTracePoints == 1 && painter.painted == 2 && bNamed && bX11 == 1 && bXlib == 0 &&
                     shim.items.size() == 1 && shimClass[0] == 'C';
    return bOk ? 0 : 1;
}
