/*
 * Runs a scene's events in order through a fresh snap manager and reports to the listeners what
 * each one gave, under a simulated clock. RunReplay builds a Runner, whose Run registers the
 * geometry under its scene ids and passes each event to RunEvent. A move goes on to Move, which
 * calls Snap and has DescribeResult turn the winning result back into scene ids; other events act
 * on the manager or the clock, and the trace buffer is reported afterwards. The library's clock
 * and angle step are shared state, so scope objects put both back when the run ends, even by an
 * exception.
 */
#include "host/ZemReplay.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "host/ZemHostEntities.h"

namespace zemsnap {

namespace {

// Run passes its this pointer through a long. Where long is narrower than a pointer, as on 64-bit
// Windows (4 bytes against 8), the cast would cut the address, so the build stops here instead.
static_assert(sizeof(long) >= sizeof(void*), "DrawTraceProc's user value carries a pointer");

// Simulated time for one run; the previous clock comes back afterwards.
class ClockScope {
public:
    // The previous clock is read in the initializer, before the body installs the new one.
    ClockScope() : m_pPrevious(ZemGetClock()) { ZemSetClock(&m_clock); }
    ~ClockScope() { ZemSetClock(m_pPrevious); }
    // A copy would put the previous clock back at its own end, perhaps in the middle of the run.
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
    void Advance(long long ms) { m_clock.Advance(ms); }

private:
    CZemManualClock m_clock{0};
    IZemClock* m_pPrevious;
};

// The angle step is a global of the library; a run leaves it as it found it.
class AngleStepScope {
public:
    AngleStepScope() : m_dPrevious(CZemSnapTracePoint::s_dAngleStep) {}
    ~AngleStepScope() { CZemSnapTracePoint::s_dAngleStep = m_dPrevious; }
    AngleStepScope(const AngleStepScope&) = delete;
    AngleStepScope& operator=(const AngleStepScope&) = delete;

private:
    double m_dPrevious;
};

class Runner {
public:
    explicit Runner(const std::vector<IReplayListener*>& listeners) : m_listeners(listeners) {}

    void Run(const Scene& scene, const Geometry& geometry, CZemPaintProxy* pProxy) {
        // Locals are destroyed in reverse order: first the callbacks are detached, then the
        // manager goes, then the angle step and the clock are restored. The manager thus lives
        // wholly under the simulated clock.
        ClockScope clock;
        AngleStepScope angleStep;
        CZemSnapTracePoint::s_dAngleStep = scene.angleStep;

        auto manager = std::make_unique<CZemSnapManager>();
        // Whatever happens, the manager stops calling back into this run
        // before it is destroyed.
        struct Detach {
            CZemSnapManager* pManager;
            ~Detach() {
                pManager->SetDrawTraceProc(nullptr, nullptr, 0);
                pManager->SetExternalPaint(nullptr);
            }
        } detach{manager.get()};

        CZemSnapBuffer& buffer = *manager->GetSnapBuffer();
        // The index handed over with each entity is its scene id, which DescribeResult later reads
        // back. Points, polylines and arcs each count from 0, so an id means something only
        // together with its kind.
        for (std::size_t i = 0; i < geometry.points.size(); ++i) {
            AddHostPoint(buffer, static_cast<int>(i), geometry.points[i]);
        }
        for (std::size_t i = 0; i < geometry.polylines.size(); ++i) {
            AddHostPolyline(buffer, static_cast<int>(i), geometry.polylines[i]);
        }
        for (std::size_t i = 0; i < geometry.arcs.size(); ++i)
            AddHostArc(buffer, static_cast<int>(i), geometry.arcs[i]);
        manager->SetExternalPaint(pProxy);
        manager->SetDrawTraceProc(nullptr, &Runner::TraceProc, reinterpret_cast<long>(this));
        manager->GetSnapTraceBuffer()->SetMaxCount(scene.maxTrace);
        ApplyTools(*manager, scene.tools);
        // Must come after the simulated clock is installed and before any event advances it, so
        // that the tip's ticks count from time 0.
        manager->CreateToolTip(nullptr);

        for (IReplayListener* pListener : m_listeners) pListener->OnStart(geometry);
        for (std::size_t i = 0; i < scene.events.size(); ++i) {
            // Set before the event runs, because TraceProc reads it when the library calls back in
            // the middle of the event.
            m_nEvent = static_cast<int>(i);
            RunEvent(*manager, clock, scene, scene.events[i]);
        }
    }

private:
    // A static function has no this; the Runner comes back through lUser, as Run registered it.
    static void TraceProc(long /*hWnd*/, double x, double y, int bAdded, long lUser) {
        auto* self = reinterpret_cast<Runner*>(lUser);
        const D_DOT position{x, y};
        for (IReplayListener* pListener : self->m_listeners) pListener->OnTrace(self->m_nEvent, bAdded != 0, position);
    }

    // A move returns early because Move reports it through OnMove. Every other kind breaks out of
    // the switch to the common report of the trace buffer below.
    void RunEvent(CZemSnapManager& manager, ClockScope& clock, const Scene& scene, const Event& e) {
        switch (e.kind) {
            case EventKind::Move:
                Move(manager, scene, e);
                return;
            case EventKind::Dwell:
                for (long long k = 0; k < e.count; ++k) manager.SetTracePoint();
                break;
            case EventKind::Wait:
                // With a period of 500 ms, a wait of 1200 from time 0 advances by 500, 500 and 200
                // and pumps after each step. One advance of 1200 would pass two ticks with a
                // single pump. A wait of 0 neither advances nor pumps.
                for (long long left = e.count; left > 0;) {
                    const long long step = std::min<long long>(left, CZemSnapTipCtrl::kTimerPeriodMs);
                    clock.Advance(step);
                    left -= step;
                    ZemPumpMessages();
                }
                break;
            case EventKind::AngleStep:
                // Holds for all later events of this run, until another such event or the end of
                // the run.
                CZemSnapTracePoint::s_dAngleStep = e.value;
                break;
            case EventKind::Tools:
                ApplyTools(manager, e.tools);
                break;
            case EventKind::MaxTrace:
                manager.GetSnapTraceBuffer()->SetMaxCount(static_cast<int>(e.count));
                break;
            case EventKind::RemovePoints:
                manager.GetSnapBuffer()->RemovePointAt(e.index, e.removeCount);
                break;
            case EventKind::RemoveLines:
                manager.GetSnapBuffer()->RemoveLineAt(e.index, e.removeCount);
                break;
            case EventKind::RemoveArcs:
                manager.GetSnapBuffer()->RemoveArcAt(e.index, e.removeCount);
                break;
            case EventKind::ClearTrace:
                manager.GetSnapTraceBuffer()->RemoveAllTracePoint();
                break;
            case EventKind::Base:
                // An event without a point takes the current base point away.
                if (e.base)
                    manager.SetBasePoint(&*e.base);
                else
                    manager.ClearBasePoint();
                break;
        }
        std::vector<D_DOT> tracePoints;
        CZemTracePointList* pList = manager.GetSnapTraceBuffer()->GetTracePointList();
        // GetNext returns the entry at pos and moves pos on, which is why the loop header has no
        // step of its own. The positions are copied out, so listeners get plain values rather than
        // pointers into the buffer.
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
            CZemSnapTracePoint* pPoint = pList->GetNext(pos);
            if (pPoint != nullptr) tracePoints.push_back(*pPoint->GetSnapResult().GetPosition());
        }
        for (IReplayListener* pListener : m_listeners) pListener->OnEventDone(m_nEvent, e, tracePoints);
    }

    void Move(CZemSnapManager& manager, const Scene& scene, const Event& e) {
        MoveRecord record;
        record.event = m_nEvent;
        record.cursor = e.position;
        // The event's own aperture wins whenever it is given, even if it is 0; otherwise the
        // scene's applies.
        record.aperture = e.aperture.value_or(scene.aperture);
        // Snap takes a non-const pointer, so it gets a copy and the event stays untouched.
        D_DOT cursor = e.position;
        CZemBaseSnapTool* pTool = nullptr;
        // Real time, not the replay's simulated time: the two readings enclose the Snap call
        // alone, leaving out the work of describing the result.
        const auto start = std::chrono::steady_clock::now();
        record.type = manager.Snap(&cursor, record.aperture, &pTool);
        record.snapSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The tool pointer decides whether the move snapped, not the returned type. On a miss the
        // record keeps its defaults, with position 0,0 and empty lists, and is still reported.
        if (pTool != nullptr) {
            record.snapped = true;
            record.tool = pTool->GetRuntimeClass()->m_lpszClassName;
            DescribeResult(*manager.GetSnapResult(), &record);
        }
        for (IReplayListener* pListener : m_listeners) pListener->OnMove(record);
    }

    // A reference, not a copy: the caller's vector must outlive the Runner.
    const std::vector<IReplayListener*>& m_listeners;
    int m_nEvent = -1;
};

}  // namespace

// Appends to the record's lists without clearing them, so the record should be a fresh one, as in
// Move.
void DescribeResult(const CZemSnapResult& result, MoveRecord* pRecord) {
    pRecord->position = *result.GetPosition();
    for (int k = 0; k < result.GetPointCount(); ++k) pRecord->points.push_back(HostPointId(result.GetSnapPoint(k)));
    for (int k = 0; k < result.GetLineCount(); ++k) {
        const CZemSnapBaseLine* pLine = result.GetSnapLine(k);
        LineRef line;
        line.section = result.GetSnapLineSection(k);
        line.id = HostPolylineId(pLine);
        // Not a host polyline, so the line may stand in for an arc's point. The second lookup can
        // then replace the section with the arc's part; if it fails too, the id stays negative and
        // bArcPoint false.
        if (line.id < 0) {
            line.id = HostArcIdOfPartLine(pLine, &line.section);
            line.bArcPoint = line.id >= 0;
        }
        pRecord->lines.push_back(line);
    }
    for (int k = 0; k < result.GetArcCount(); ++k) {
        pRecord->arcs.emplace_back(HostArcId(result.GetSnapArc(k)), result.GetSnapArcPart(k));
    }
}

void RunReplay(const Scene& scene, const Geometry& geometry, const std::vector<IReplayListener*>& listeners,
               CZemPaintProxy* pProxy) {
    Runner(listeners).Run(scene, geometry, pProxy);
}

// The order decides the ids: if the drawing brings 12 polylines, they are 0 to 11 and the scene's
// own first polyline is 12. Without a drawing the scene's entities start at 0 and the log is left
// alone.
Geometry LoadSceneGeometry(const Scene& scene, const std::filesystem::path& sceneFile, const DxfImportOptions& options,
                           std::string* pImportLog) {
    Geometry geometry;
    if (!scene.drawing.empty()) {
        const std::filesystem::path drawing = SceneDrawingPath(scene, sceneFile);
        // Works on a copy, in which the scene's choice for curves overrides the caller's; the
        // other options stand.
        DxfImportOptions sceneOptions = options;
        sceneOptions.curves = scene.curves;
        DxfImportReport report;
        geometry = ImportDxfFile(drawing, sceneOptions, &report);
        if (pImportLog != nullptr) *pImportLog += FormatImportReport(drawing.string(), report);
    }
    geometry.Append(scene.geometry);
    return geometry;
}

std::filesystem::path SceneDrawingPath(const Scene& scene, const std::filesystem::path& sceneFile) {
    std::filesystem::path drawing(scene.drawing);
    // For a scene file plans/a.json, the drawing b.dxf becomes plans/b.dxf. A scene file given
    // without a folder has an empty parent path, so the drawing is then looked up from the working
    // directory.
    if (drawing.is_relative()) drawing = sceneFile.parent_path() / drawing;
    return drawing;
}

// Returns string literals, never null, which the caller must not free. Segment and curve
// intersections share one name, so a name cannot always be turned back into its type.
const char* SnapKindName(int type) {
    switch (type) {
        case SNAPTYPE_NONE:
            return "none";
        case SNAPTYPE_POINT:
            return "point";
        case SNAPTYPE_PORTPNT:
            return "vertex";
        case SNAPTYPE_MIDPNT:
            return "midpoint";
        case SNAPTYPE_LINEINTERSECT:
            return "intersection";
        case SNAPTYPE_NEARLINEFOOT:
            return "perpendicular foot";
        case SNAPTYPE_EXTENDTRACE:
            return "extension trace";
        case SNAPTYPE_TRACEINTERSECT:
            return "trace intersection";
        case SNAPTYPE_EXTENDLINEINTERSECT:
            return "extension x segment";
        case SNAPTYPE_POLETRACE:
            return "polar trace";
        case SNAPTYPE_POLELINEINTERSECT:
            return "polar x segment";
        case SNAPTYPE_POLEEXTINTERSECT:
            return "polar x extension";
        case SNAPTYPE_ARCCENTER:
            return "center";
        case SNAPTYPE_QUADRANT:
            return "quadrant";
        case SNAPTYPE_ARCEND:
            return "arc end";
        case SNAPTYPE_ARCMIDPNT:
            return "arc midpoint";
        case SNAPTYPE_NEARCURVE:
            return "nearest on curve";
        case SNAPTYPE_CURVEINTERSECT:
            return "intersection";
        case SNAPTYPE_EXTENDCURVEINTERSECT:
            return "extension x curve";
        case SNAPTYPE_POLECURVEINTERSECT:
            return "polar x curve";
        case SNAPTYPE_TANGENT:
            return "tangent";
        case SNAPTYPE_PERPENDICULAR:
            return "perpendicular";
        default:
            return "unknown";
    }
}

std::string ArcPartName(long part) {
    switch (part) {
        case ARCPART_START:
            return "start";
        case ARCPART_END:
            return "end";
        case ARCPART_MID:
            return "midpoint";
        case ARCPART_CENTER:
            return "center";
        case ARCPART_QUADRANT0:
        case ARCPART_QUADRANT1:
        case ARCPART_QUADRANT2:
        case ARCPART_QUADRANT3:
            // Relies on the four quadrant constants being consecutive: the third is 2 past the
            // first and gives "quadrant 180".
            return "quadrant " + std::to_string(90 * (part - ARCPART_QUADRANT0));
        case ARCPART_CURVE:
            return "curve";
        default:
            // Keeps the number, so that an unlisted part can still be told apart in the output.
            return "part " + std::to_string(part);
    }
}

}  // namespace zemsnap
