// A host that opts out of the portability layer's global names because it
// brings its own (a framework shim of a program ported from Windows), keeps
// its classes in a namespace, and uses the layer through namespace zem and
// the ZEMSNAP_ macros with qualified names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The host's own shim, seen before the library.
typedef unsigned char BOOL;  // as <X11/Xmd.h> has it
class CObject {
public:
    virtual ~CObject() = default;
};
class CWnd {};
template <class T>
class CArray {};
typedef void* POSITION;
#define TRUE 1
#define WM_TIMER 0x0113
#define RUNTIME_CLASS(class_name) nullptr
#define DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)

#define ZEMSNAP_NO_GLOBAL_NAMES
#include <ZemSnapMng/ZemSnapMng.h>

namespace host {

// Defined at global scope below, with qualified names.
class Marker : public CZemSnapBasePoint {
    ZEMSNAP_DECLARE_DYNCREATE(Marker)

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
    Marker() = default;
    ~Marker() override = default;
};

// Defined inside the namespace, by its unqualified name.
class Wall : public CZemSnapBaseLine {
    ZEMSNAP_DECLARE_DYNCREATE(Wall)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override {
        *ppDots = vertices.data();
        *pCount = static_cast<long>(vertices.size());
        return 1;
    }
    int IsInsideRect(D_RECT*) override { return 1; }
    std::vector<D_DOT> vertices;

protected:
    Wall() = default;
    ~Wall() override = default;
};
ZEMSNAP_IMPLEMENT_DYNCREATE(Wall, ::CZemSnapBaseLine)

// A proxy with the operations the library calls, and no others.
class MarkerPainter final : public CZemPaintProxy {
public:
    int PaintPortPnt(D_DOT*) override { return Paint("vertex"); }
    int PaintExtendLine(D_DOT*, D_DOT*) override { return Paint("extension"); }
    int PaintPoleLine(D_DOT*, D_DOT*) override { return Paint("polar"); }
    int PaintIntersectPnt(D_DOT*) override { return Paint("crossing"); }
    int PaintTracePnt(D_DOT*) override { return Paint("tracking"); }
    int PaintMidPnt(D_DOT*) override { return Paint("midpoint"); }
    int PaintFootPnt(D_DOT*) override { return Paint("foot"); }
    int PaintPoint(D_DOT*) override { return Paint("point"); }

    std::vector<std::string> painted;

private:
    int Paint(const char* what) {
        painted.push_back(what);
        return 1;
    }
};

}  // namespace host

ZEMSNAP_IMPLEMENT_DYNCREATE(host::Marker, CZemSnapBasePoint)

namespace {

TEST(NamespacedHost, QualifiedClassesHaveRecordsOfTheirOwn) {
    zem::CRuntimeClass* pMarker = ZEMSNAP_RUNTIME_CLASS(host::Marker);
    EXPECT_STREQ(pMarker->m_lpszClassName, "host::Marker");
    EXPECT_EQ(pMarker->m_pBaseClass, ZEMSNAP_RUNTIME_CLASS(CZemSnapBasePoint));
    EXPECT_EQ(&host::Marker::classMarker, pMarker);
    EXPECT_EQ(zem::CRuntimeClass::FromName("host::Marker"), pMarker);
    EXPECT_EQ(zem::CRuntimeClass::FromName("Wall"), ZEMSNAP_RUNTIME_CLASS(host::Wall));
    EXPECT_TRUE(ZEMSNAP_RUNTIME_CLASS(host::Wall)->IsDerivedFrom(ZEMSNAP_RUNTIME_CLASS(zem::CObject)));
}

TEST(NamespacedHost, SnapsAndPaintsThroughAProxyOfTheCalledOperationsOnly) {
    host::MarkerPainter painter;
    CZemSnapManager manager;
    manager.SetExternalPaint(&painter);
    CZemSnapBuffer* pBuffer = manager.GetSnapBuffer();
    const int i = pBuffer->AppendPoint(ZEMSNAP_RUNTIME_CLASS(host::Marker));
    static_cast<host::Marker*>(pBuffer->GetPointAt(i))->position = D_DOT{5, 5};
    const int j = pBuffer->AppendLine(ZEMSNAP_RUNTIME_CLASS(host::Wall));
    static_cast<host::Wall*>(pBuffer->GetLineAt(j))->vertices = {{0, 0}, {10, 0}};

    D_DOT nearMarker{5.2, 4.9};
    EXPECT_EQ(manager.Snap(&nearMarker, 1.0, nullptr), SNAPTYPE_POINT);
    D_DOT nearEnd{9.8, 0.1};
    EXPECT_EQ(manager.Snap(&nearEnd, 1.0, nullptr), SNAPTYPE_PORTPNT);
    EXPECT_EQ(painter.painted, (std::vector<std::string>{"point", "vertex"}));
    manager.SetExternalPaint(nullptr);
}

}  // namespace
