// The snapping engine behind the JavaScript API: one CZemSnapManager with its
// own host entities, addressed by id, and everything a call produced packed
// into one array of doubles that the JavaScript side reads in place.
//
// Plain C++ over the library's public API (and zemsnap's host entities), so
// that the same engine runs natively for comparison. It never calls out while
// the library works: what the library paints and announces is recorded and
// handed over after the call, so host code cannot re-enter the manager.
//
// Every operation either succeeds or changes nothing and returns a status.
// Coordinates must be finite; ids are those handed out by AddPoint,
// AddPolyline and AddArc, one counter for all kinds, never reused. Running
// out of memory is the one failure that is not a status: std::bad_alloc
// passes to the caller, and the engine may then only be destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <ZemSnapMng/ZemSnapMng.h>

class CZemHostPoint;
class CZemHostPolyline;
class CZemWebArc;

class CZemWebEngine {
public:
    // Failure codes; every value names a message on the JavaScript side.
    enum Status : int {
        kOk = 0,
        kUnknownId = 1,
        kNotFinite = 2,
        kTooManyVertices = 3,
        kOutOfIds = 4,
        kUnknownToolSet = 5,
        kBadMaxTrace = 6,
        kBadTime = 7,
        kBadAperture = 8,
        kBadRadius = 9,
    };

    // Layout of the output array after a call (see Output()):
    //   [0] 1 when the snap succeeded, else 0 (other calls: 0)
    //   [1] snap type, [2] x, [3] y (a snap; 0 otherwise)
    //   [4] point count P, [5] line count L, [6] draw count D, [7] trace event count E,
    //   [8] arc count A
    //   then P point ids, L records of kLineStride (id, section, arc part),
    //   A pairs (arc id, arc part), D records of kDrawStride (shape, x1, y1,
    //   x2, y2), E records of kTraceStride (1 added / 0 released, x, y).
    // A line record names a polyline with arc part -1, or, for one of an
    // arc's part lines, that arc with its part (an enum_ZemArcPart). An
    // entity a result names that is not this engine's has id -1.
    static constexpr std::size_t kHeader = 9;
    static constexpr std::size_t kLineStride = 3;
    static constexpr std::size_t kArcStride = 2;
    static constexpr std::size_t kDrawStride = 5;
    static constexpr std::size_t kTraceStride = 3;

    // What the library painted, by proxy operation; lines carry both ends,
    // markers their position twice.
    enum DrawShape : int {
        kDrawPoint = 1,
        kDrawVertex = 2,
        kDrawMidpoint = 3,
        kDrawIntersection = 4,
        kDrawFoot = 5,
        kDrawTrace = 6,
        kDrawExtensionLine = 7,
        kDrawPolarLine = 8,
        kDrawArcEnd = 9,
        kDrawCenter = 10,
        kDrawQuadrant = 11,
        kDrawArcMidpoint = 12,
        kDrawNearCurve = 13,
        kDrawTangent = 14,
        kDrawBasePerpendicular = 15,
    };

    // A polyline of more vertices is refused (kTooManyVertices).
    static constexpr std::size_t kMaxVertices = 16 * 1024 * 1024;
    // The dwell timer's period: the library's tip window ticks as often.
    static constexpr double kDwellPeriodMs = CZemSnapTipCtrl::kTimerPeriodMs;

    CZemWebEngine();
    ~CZemWebEngine();
    CZemWebEngine(const CZemWebEngine&) = delete;
    CZemWebEngine& operator=(const CZemWebEngine&) = delete;

    // A new entity's id (0 or more), or minus a Status.
    int AddPoint(double x, double y);
    // The vertices are xy[0..2n): x0, y0, x1, y1 ...
    int AddPolyline(const double* xy, std::size_t nVertices);
    // The arc from startDeg counterclockwise to endDeg, degrees from +x; equal
    // angles (modulo 360) make the full circle. The radius must be > 0.
    int AddArc(double cx, double cy, double dRadius, double dStartDeg, double dEndDeg);

    // Changes an entity's geometry; the tracking points acquired on it are
    // released first (announced), since they no longer lie on it.
    Status UpdatePoint(int nId, double x, double y);
    Status UpdatePolyline(int nId, const double* xy, std::size_t nVertices);
    Status UpdateArc(int nId, double cx, double cy, double dRadius, double dStartDeg, double dEndDeg);

    // Removes the entities (ids as doubles, as JavaScript numbers are); an
    // unknown or repeated id removes nothing. Each contiguous run of the
    // buffer goes in one removal, so removing a range releases its tracking
    // points as one buffer removal does.
    Status Remove(const double* pIds, std::size_t nIds);
    void Clear();  // every entity; their tracking points are released
    bool Contains(int nId) const { return m_entities.count(nId) != 0; }
    std::size_t GetEntityCount() const { return m_entities.size(); }

    // One Snap at (x, y); the result, what was painted and any announcement
    // go to the output. aperture: finite, 0 or more.
    Status Snap(double x, double y, double dAperture);

    // Host time passes: the dwell timer ticks every kDwellPeriodMs of engine
    // time (counted from construction), each tick one dwell step.
    Status Advance(double dMs);

    // The base point the set of all tools snaps tangents and perpendiculars
    // from; it must be finite. It holds across snaps and tool set changes
    // until cleared. GetBasePoint: true with *pBase written when one is set.
    Status SetBasePoint(double x, double y);
    void ClearBasePoint();
    bool GetBasePoint(D_DOT* pBase) const;

    // Installs a tool set by name; the same name again does nothing.
    Status SetToolSet(const std::string& name);
    const std::string& GetToolSet() const { return m_toolSet; }
    static std::string ToolSetNames();  // comma-separated

    // The polar angle step in degrees, used by this engine's snaps.
    Status SetAngleStep(double dDegrees);
    double GetAngleStep() const { return m_dAngleStep; }
    Status SetMaxTrace(int nCount);  // 1 or more
    int GetMaxTrace();

    // The tracking points, oldest first, as x0, y0, x1, y1 ...
    const std::vector<double>& TracePoints();
    void ClearTracePoints();  // without announcements

    // The winning tool's class name after a successful Snap; empty otherwise.
    const char* GetToolClassName() const { return m_pszToolClass; }

    // The output of the last call and its length in doubles.
    const double* Output() const { return m_output.data(); }
    std::size_t OutputSize() const { return m_output.size(); }

    // The scratch array JavaScript writes vertices (or ids) into before
    // AddPolyline, UpdatePolyline and Remove, at least nDoubles long.
    double* InputBuffer(std::size_t nDoubles);

private:
    struct Entity {
        CZemHostPoint* pPoint = nullptr;  // exactly one of the three is set
        CZemHostPolyline* pLine = nullptr;
        CZemWebArc* pArc = nullptr;
    };
    struct TraceEvent {
        bool bAdded;
        D_DOT position;
    };
    struct DrawRecord {
        int nShape;
        D_DOT from;
        D_DOT to;
    };

    template <class Register>
    int AddEntity(Register registerEntity);
    void BeginCall();
    void FinishOutput();
    void ReleaseTracePointsOn(const Entity& entity);
    static bool NamesEntity(const CZemSnapResult& result, const Entity& entity);
    static Status CheckArc(double cx, double cy, double dRadius, double dStartDeg, double dEndDeg);
    static void OnDrawTrace(long hWnd, double x, double y, int bAdded, long lUser);

    // Records every painting operation the library calls during a Snap.
    class Recorder : public CZemPaintProxy {
    public:
        explicit Recorder(std::vector<DrawRecord>& draws) : m_draws(draws) {}
        int PaintPortPnt(D_DOT* pPos) override { return Add(kDrawVertex, pPos, pPos); }
        int PaintArcEndPnt(D_DOT* pPos) override { return Add(kDrawArcEnd, pPos, pPos); }
        int PaintExtendLine(D_DOT* pFrom, D_DOT* pTo) override { return Add(kDrawExtensionLine, pFrom, pTo); }
        int PaintPoleLine(D_DOT* pFrom, D_DOT* pTo) override { return Add(kDrawPolarLine, pFrom, pTo); }
        int PaintIntersectPnt(D_DOT* pPos) override { return Add(kDrawIntersection, pPos, pPos); }
        int PaintTracePnt(D_DOT* pPos) override { return Add(kDrawTrace, pPos, pPos); }
        int PaintMidPnt(D_DOT* pPos) override { return Add(kDrawMidpoint, pPos, pPos); }
        int PaintFootPnt(D_DOT* pPos) override { return Add(kDrawFoot, pPos, pPos); }
        int PaintPoint(D_DOT* pPos) override { return Add(kDrawPoint, pPos, pPos); }
        int PaintCenterPnt(D_DOT* pPos) override { return Add(kDrawCenter, pPos, pPos); }
        int PaintQuadrantPnt(D_DOT* pPos) override { return Add(kDrawQuadrant, pPos, pPos); }
        int PaintArcMidPnt(D_DOT* pPos) override { return Add(kDrawArcMidpoint, pPos, pPos); }
        int PaintNearCurvePnt(D_DOT* pPos) override { return Add(kDrawNearCurve, pPos, pPos); }
        int PaintTangentPnt(D_DOT* pPos) override { return Add(kDrawTangent, pPos, pPos); }
        int PaintPerpendicularPnt(D_DOT* pPos) override { return Add(kDrawBasePerpendicular, pPos, pPos); }

    private:
        int Add(int nShape, const D_DOT* pFrom, const D_DOT* pTo);
        std::vector<DrawRecord>& m_draws;
    };

    std::vector<DrawRecord> m_draws;
    Recorder m_recorder{m_draws};
    CZemSnapManager m_manager;
    std::unordered_map<int, Entity> m_entities;
    int m_nNextId = 0;
    std::string m_toolSet = "full";
    double m_dAngleStep = 90.0;
    double m_dClockMs = 0.0;  // engine time: the sum of every Advance

    // What the current call produced, and its packed form.
    bool m_bSnapped = false;
    int m_nType = SNAPTYPE_NONE;
    D_DOT m_position{0.0, 0.0};
    const char* m_pszToolClass = "";
    std::vector<TraceEvent> m_traceEvents;
    std::vector<double> m_output;
    std::vector<double> m_input;
    std::vector<double> m_tracePoints;
};
