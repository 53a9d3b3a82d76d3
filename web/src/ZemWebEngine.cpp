/*
 * Runs the snap library for a script and turns what it does into arrays of plain doubles. An
 * operation that changes state or snaps first calls BeginCall, which drops the previous call's
 * results, then checks its arguments, then works on the manager. While the library runs, the
 * recorder and OnDrawTrace only append to m_draws and m_traceEvents; FinishOutput later packs them
 * with the snap result into m_output. m_entities maps ids to the entities registered in the
 * manager's buffer, so map and buffer have to change together.
 */
#include "ZemWebEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ZemWebArc.h"
#include "host/ZemHostEntities.h"

namespace {

// The constructor passes the engine's address through a long. Where a long is narrower than a
// pointer, as on 64-bit Windows, this stops the build instead of cutting the address short.
static_assert(sizeof(long) >= sizeof(void*), "DrawTraceProc's user value carries a pointer");

// The tool sets a script may choose by name, in the order ToolSetNames lists
// them. A new set is one more row.
struct ToolSetEntry {
    const char* pszName;
    // A pointer to a member function, so SetToolSet can install any row on its own manager without
    // a branch for each set.
    void (CZemSnapManager::*pfnInstall)();
};
constexpr ToolSetEntry kToolSets[] = {
    {"full", &CZemSnapManager::SetFullSnapTool},
    {"simple", &CZemSnapManager::SetSimpleSnapTool},
    {"all", &CZemSnapManager::SetAllSnapTool},
};

// Zero doubles count as finite and xy is then not read, so a polyline without vertices passes this
// check.
bool AllFinite(const double* xy, std::size_t nDoubles) {
    for (std::size_t i = 0; i < nDoubles; ++i)
        if (!std::isfinite(xy[i])) return false;
    return true;
}

// Reads 2 * nVertices doubles: 1, 2, 3, 4 with nVertices 2 gives (1, 2) and (3, 4). The result is
// a copy, so the input array may be overwritten afterwards.
std::vector<D_DOT> ToVertices(const double* xy, std::size_t nVertices) {
    std::vector<D_DOT> vertices(nVertices);
    for (std::size_t i = 0; i < nVertices; ++i) vertices[i] = D_DOT{xy[2 * i], xy[2 * i + 1]};
    return vertices;
}

// The buffer index of an entity, or -1.
template <class Entity, class Get>
int IndexOf(const Entity* pEntity, int nCount, Get get) {
    // Compares addresses, not ids or geometry, in a linear scan. Indices are looked up afresh for
    // each operation because removals shift them; none is stored in m_entities.
    for (int i = 0; i < nCount; ++i)
        if (get(i) == pEntity) return i;
    return -1;
}

// Removes the entities at the given buffer indices, each contiguous run in
// one call, from the last run to the first so that earlier indices hold.
template <class RemoveAt>
void RemoveRuns(std::vector<int> indices, RemoveAt removeAt) {
    // Runs can only be found in ascending order. Indices 5, 2, 3 become 2, 3, 5; the calls are
    // then removeAt(5, 1) and removeAt(2, 2).
    std::sort(indices.begin(), indices.end());
    std::size_t end = indices.size();
    while (end > 0) {
        // Walks back while neighbours differ by exactly 1, leaving [begin, end) as one run. A
        // repeated index would break the run and be removed twice, so callers must pass distinct
        // ones.
        std::size_t begin = end - 1;
        while (begin > 0 && indices[begin - 1] + 1 == indices[begin]) --begin;
        removeAt(indices[begin], static_cast<int>(end - begin));
        end = begin;
    }
}

}  // namespace

// An arc is named directly or through one of its part lines.
bool CZemWebEngine::NamesEntity(const CZemSnapResult& result, const Entity& entity) {
    // The null tests here and below are needed because two of the entity's three pointers are
    // null. Without them an unset pArc would match an ordinary polyline, for which FromPartLine
    // gives null.
    for (int k = 0; k < result.GetPointCount(); ++k)
        if (entity.pPoint != nullptr && result.GetSnapPoint(k) == entity.pPoint) return true;
    for (int k = 0; k < result.GetLineCount(); ++k) {
        const CZemSnapBaseLine* pLine = result.GetSnapLine(k);
        if (entity.pLine != nullptr && pLine == entity.pLine) return true;
        if (entity.pArc != nullptr && CZemSnapBaseArc::FromPartLine(pLine) == entity.pArc) return true;
    }
    for (int k = 0; k < result.GetArcCount(); ++k)
        if (entity.pArc != nullptr && result.GetSnapArc(k) == entity.pArc) return true;
    return false;
}

// Copies both points, so the record does not depend on the library's pointers after the paint call
// returns. A null end records nothing and answers 0.
int CZemWebEngine::Recorder::Add(int nShape, const D_DOT* pFrom, const D_DOT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) return 0;
    m_draws.push_back(DrawRecord{nShape, *pFrom, *pTo});
    return 1;
}

CZemWebEngine::CZemWebEngine() {
    // The manager is given the addresses of the recorder and of this engine, so the engine must
    // stay where it was built; the deleted copy operations ensure that.
    m_manager.SetExternalPaint(&m_recorder);
    m_manager.SetDrawTraceProc(nullptr, &CZemWebEngine::OnDrawTrace, reinterpret_cast<long>(this));
    m_output.assign(kHeader, 0.0);
}

CZemWebEngine::~CZemWebEngine() {
    // The manager tears down without announcing; nothing may call back anyway.
    m_manager.SetDrawTraceProc(nullptr, nullptr, 0);
    m_manager.SetExternalPaint(nullptr);
}

// Runs inside library calls, so it only notes the event and must not call the manager. lUser is
// the engine address given in the constructor.
void CZemWebEngine::OnDrawTrace(long /*hWnd*/, double x, double y, int bAdded, long lUser) {
    auto* self = reinterpret_cast<CZemWebEngine*>(lUser);
    self->m_traceEvents.push_back(TraceEvent{bAdded != 0, D_DOT{x, y}});
}

// Leaves a bare header of zeros, so an operation that returns early on a bad argument shows empty
// counts and not the results of the call before.
void CZemWebEngine::BeginCall() {
    m_bSnapped = false;
    m_nType = SNAPTYPE_NONE;
    m_position = D_DOT{0.0, 0.0};
    m_pszToolClass = "";
    m_draws.clear();
    m_traceEvents.clear();
    m_output.assign(kHeader, 0.0);
}

// Packs the call's result, what the library painted and what it announced,
// once the library has returned.
void CZemWebEngine::FinishOutput() {
    CZemSnapResult& result = *m_manager.GetSnapResult();
    // The manager's result outlives the snap that made it. Counting its entities only when this
    // call snapped keeps an update or removal from reporting an older snap.
    const int nPoints = m_bSnapped ? result.GetPointCount() : 0;
    const int nLines = m_bSnapped ? result.GetLineCount() : 0;
    const int nArcs = m_bSnapped ? result.GetArcCount() : 0;
    m_output.assign(kHeader, 0.0);
    // Reserves the exact final length, so the appends below never reallocate. One point, two lines
    // and one drawing need 9 + 1 + 2 * 3 + 5 = 21 doubles: the point id at [9], the lines from
    // [10], the drawing from [16].
    m_output.reserve(kHeader + static_cast<std::size_t>(nPoints) + kLineStride * static_cast<std::size_t>(nLines) +
                     kArcStride * static_cast<std::size_t>(nArcs) + kDrawStride * m_draws.size() +
                     kTraceStride * m_traceEvents.size());
    m_output[0] = m_bSnapped ? 1.0 : 0.0;
    m_output[1] = m_nType;
    m_output[2] = m_position.x;
    m_output[3] = m_position.y;
    m_output[4] = nPoints;
    m_output[5] = nLines;
    m_output[6] = static_cast<double>(m_draws.size());
    m_output[7] = static_cast<double>(m_traceEvents.size());
    m_output[8] = nArcs;
    // The records carry no markers of their own; a reader finds them from the header counts alone,
    // so the order of these loops is part of the layout.
    for (int k = 0; k < nPoints; ++k) m_output.push_back(zemsnap::HostPointId(result.GetSnapPoint(k)));
    for (int k = 0; k < nLines; ++k) {
        const CZemSnapBaseLine* pLine = result.GetSnapLine(k);
        const double dSection = static_cast<double>(result.GetSnapLineSection(k));
        long lPart = -1;
        // One of an arc's part lines is reported under the arc's id with its part; for any other
        // line FromPartLine gives null and the part stays -1.
        if (const CZemSnapBaseArc* pArc = CZemSnapBaseArc::FromPartLine(pLine, &lPart)) {
            m_output.insert(m_output.end(),
                            {static_cast<double>(zemweb::WebArcId(pArc)), dSection, static_cast<double>(lPart)});
        } else {
            m_output.insert(m_output.end(), {static_cast<double>(zemsnap::HostPolylineId(pLine)), dSection, -1.0});
        }
    }
    for (int k = 0; k < nArcs; ++k) {
        m_output.push_back(zemweb::WebArcId(result.GetSnapArc(k)));
        m_output.push_back(static_cast<double>(result.GetSnapArcPart(k)));
    }
    for (const DrawRecord& d : m_draws) {
        m_output.insert(m_output.end(), {static_cast<double>(d.nShape), d.from.x, d.from.y, d.to.x, d.to.y});
    }
    for (const TraceEvent& e : m_traceEvents) {
        m_output.insert(m_output.end(), {e.bAdded ? 1.0 : 0.0, e.position.x, e.position.y});
    }
}

double* CZemWebEngine::InputBuffer(std::size_t nDoubles) {
    // The array only grows, and growing may move it. An address obtained earlier must be fetched
    // again after asking for more room, while InputBuffer(0) returns the current array with its
    // contents untouched.
    if (m_input.size() < nDoubles) m_input.resize(nDoubles);
    return m_input.data();
}

// The id's slot is made first, so that a failed registration leaves neither
// a slot without an entity nor an entity without a slot.
template <class Register>
int CZemWebEngine::AddEntity(Register registerEntity) {
    // Stopping at the largest int keeps the increment below from overflowing. Ids start at 0 and
    // failures are negative, so one int can carry either.
    if (m_nNextId == std::numeric_limits<int>::max()) return -kOutOfIds;
    const int nId = m_nNextId;
    auto slot = m_entities.emplace(nId, Entity{}).first;
    try {
        slot->second = registerEntity(nId);
    } catch (...) {
        m_entities.erase(slot);
        throw;
    }
    // Advances only after registration succeeded, so an id whose registration threw was never
    // handed out.
    ++m_nNextId;
    return nId;
}

int CZemWebEngine::AddPoint(double x, double y) {
    BeginCall();
    if (!std::isfinite(x) || !std::isfinite(y)) return -kNotFinite;
    return AddEntity([&](int nId) {
        return Entity{zemsnap::AddHostPoint(*m_manager.GetSnapBuffer(), nId, D_DOT{x, y}), nullptr, nullptr};
    });
}

int CZemWebEngine::AddPolyline(const double* xy, std::size_t nVertices) {
    BeginCall();
    // Checked before the count is doubled: with a 32-bit size_t, 2 * nVertices could wrap to a
    // small number and the finiteness check would miss most of the array.
    if (nVertices > kMaxVertices) return -kTooManyVertices;
    if (!AllFinite(xy, 2 * nVertices)) return -kNotFinite;
    return AddEntity([&](int nId) {
        return Entity{nullptr, zemsnap::AddHostPolyline(*m_manager.GetSnapBuffer(), nId, ToVertices(xy, nVertices)),
                      nullptr};
    });
}

// Finiteness is tested first so that it gets its own status; whatever IsValid still refuses is
// reported as kBadRadius, which AddArc returns as -9.
CZemWebEngine::Status CZemWebEngine::CheckArc(double cx, double cy, double dRadius, double dStartDeg, double dEndDeg) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(dRadius) || !std::isfinite(dStartDeg) ||
        !std::isfinite(dEndDeg))
        return kNotFinite;
    return CZemWebArc::IsValid(D_DOT{cx, cy}, dRadius, dStartDeg, dEndDeg) ? kOk : kBadRadius;
}

int CZemWebEngine::AddArc(double cx, double cy, double dRadius, double dStartDeg, double dEndDeg) {
    BeginCall();
    if (const Status status = CheckArc(cx, cy, dRadius, dStartDeg, dEndDeg); status != kOk) return -status;
    return AddEntity([&](int nId) {
        return Entity{nullptr, nullptr,
                      zemweb::AddWebArc(*m_manager.GetSnapBuffer(), nId, D_DOT{cx, cy}, dRadius, dStartDeg, dEndDeg)};
    });
}

void CZemWebEngine::ReleaseTracePointsOn(const Entity& entity) {
    CZemSnapTraceBuffer& traceBuffer = *m_manager.GetSnapTraceBuffer();
    CZemTracePointList* pList = traceBuffer.GetTracePointList();
    // Searches again from the head after each removal, because a position saved from before it may
    // no longer hold. The loop ends when a full pass finds no tracking point naming the entity.
    for (;;) {
        POSITION found = nullptr;
        for (POSITION pos = pList->GetHeadPosition(); pos != nullptr && found == nullptr;) {
            // GetNext moves pos on to the following element, so the current position has to be
            // kept for the removal.
            POSITION at = pos;
            CZemSnapTracePoint* pTracePoint = pList->GetNext(pos);
            if (pTracePoint != nullptr && NamesEntity(pTracePoint->GetSnapResult(), entity)) found = at;
        }
        if (found == nullptr) break;
        traceBuffer.RemoveTracePoint(found);
    }
    // The next dwell step must not acquire the old position either.
    CZemSnapResult& current = *m_manager.GetSnapResult();
    if (NamesEntity(current, entity)) current.SetNull();
}

CZemWebEngine::Status CZemWebEngine::UpdatePoint(int nId, double x, double y) {
    BeginCall();
    auto it = m_entities.find(nId);
    // An id of another kind is unknown here too: a polyline's id has a null pPoint.
    if (it == m_entities.end() || it->second.pPoint == nullptr) return kUnknownId;
    if (!std::isfinite(x) || !std::isfinite(y)) return kNotFinite;
    // Comes after all checks, so a refused update releases nothing, and before Set, while the
    // entity still has the geometry the points were acquired on.
    ReleaseTracePointsOn(it->second);
    it->second.pPoint->Set(nId, D_DOT{x, y});
    // The host entities answer their bounds, and so report every change.
    CZemSnapBuffer& buffer = *m_manager.GetSnapBuffer();
    buffer.UpdatePointAt(
        IndexOf(it->second.pPoint, buffer.GetPointCount(), [&](int i) { return buffer.GetPointAt(i); }));
    // No snap took place, so this packs only what was painted or announced, such as the released
    // tracking points.
    FinishOutput();
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::UpdatePolyline(int nId, const double* xy, std::size_t nVertices) {
    BeginCall();
    auto it = m_entities.find(nId);
    if (it == m_entities.end() || it->second.pLine == nullptr) return kUnknownId;
    if (nVertices > kMaxVertices) return kTooManyVertices;
    if (!AllFinite(xy, 2 * nVertices)) return kNotFinite;
    std::vector<D_DOT> vertices = ToVertices(xy, nVertices);
    ReleaseTracePointsOn(it->second);
    it->second.pLine->Set(nId, std::move(vertices));
    CZemSnapBuffer& buffer = *m_manager.GetSnapBuffer();
    buffer.UpdateLineAt(IndexOf(it->second.pLine, buffer.GetLineCount(), [&](int i) { return buffer.GetLineAt(i); }));
    FinishOutput();
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::UpdateArc(int nId, double cx, double cy, double dRadius, double dStartDeg,
                                               double dEndDeg) {
    BeginCall();
    auto it = m_entities.find(nId);
    if (it == m_entities.end() || it->second.pArc == nullptr) return kUnknownId;
    if (const Status status = CheckArc(cx, cy, dRadius, dStartDeg, dEndDeg); status != kOk) return status;
    ReleaseTracePointsOn(it->second);
    it->second.pArc->Set(nId, D_DOT{cx, cy}, dRadius, dStartDeg, dEndDeg);
    CZemSnapBuffer& buffer = *m_manager.GetSnapBuffer();
    buffer.UpdateArcAt(IndexOf(it->second.pArc, buffer.GetArcCount(), [&](int i) { return buffer.GetArcAt(i); }));
    FinishOutput();
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::Remove(const double* pIds, std::size_t nIds) {
    BeginCall();
    CZemSnapBuffer& buffer = *m_manager.GetSnapBuffer();
    std::vector<int> points, lines, arcs, ids;
    ids.reserve(nIds);
    for (std::size_t k = 0; k < nIds; ++k) {
        const double d = pIds[k];
        // Written as a negated range so that NaN, which fails both comparisons, is refused. The
        // range test must precede the cast, since converting an out-of-range double to int is
        // undefined; the floor test refuses values such as 2.5.
        if (!(d >= 0.0 && d <= std::numeric_limits<int>::max()) || d != std::floor(d)) return kUnknownId;
        ids.push_back(static_cast<int>(d));
    }
    std::sort(ids.begin(), ids.end());
    // Sorting has put equal ids side by side. A repeated id would otherwise yield the same buffer
    // index twice.
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return kUnknownId;
    // Only looks things up: all ids are resolved against the unchanged buffer before anything is
    // removed, so an unknown id at the end of the list still leaves everything in place.
    for (int nId : ids) {
        auto it = m_entities.find(nId);
        if (it == m_entities.end()) return kUnknownId;
        if (it->second.pPoint != nullptr) {
            points.push_back(
                IndexOf(it->second.pPoint, buffer.GetPointCount(), [&](int i) { return buffer.GetPointAt(i); }));
        } else if (it->second.pLine != nullptr) {
            lines.push_back(
                IndexOf(it->second.pLine, buffer.GetLineCount(), [&](int i) { return buffer.GetLineAt(i); }));
        } else {
            arcs.push_back(IndexOf(it->second.pArc, buffer.GetArcCount(), [&](int i) { return buffer.GetArcAt(i); }));
        }
    }
    for (int nId : ids) m_entities.erase(nId);
    // Points, lines and arcs are indexed separately in the buffer, so removing one kind does not
    // shift the indices gathered for the others.
    RemoveRuns(std::move(points), [&](int nIndex, int nCount) { buffer.RemovePointAt(nIndex, nCount); });
    RemoveRuns(std::move(lines), [&](int nIndex, int nCount) { buffer.RemoveLineAt(nIndex, nCount); });
    RemoveRuns(std::move(arcs), [&](int nIndex, int nCount) { buffer.RemoveArcAt(nIndex, nCount); });
    FinishOutput();
    return kOk;
}

void CZemWebEngine::Clear() {
    BeginCall();
    // m_nNextId is left alone, so ids from before the clear stay unknown instead of naming new
    // entities.
    m_entities.clear();
    m_manager.GetSnapBuffer()->Clear();
    FinishOutput();
}

CZemWebEngine::Status CZemWebEngine::Snap(double x, double y, double dAperture) {
    BeginCall();
    if (!std::isfinite(x) || !std::isfinite(y)) return kNotFinite;
    if (!std::isfinite(dAperture) || dAperture < 0.0) return kBadAperture;
    // The angle step is the library's global; each engine brings its own.
    CZemSnapTracePoint::s_dAngleStep = m_dAngleStep;
    D_DOT cursor{x, y};
    CZemBaseSnapTool* pTool = nullptr;
    m_nType = m_manager.Snap(&cursor, dAperture, &pTool);
    // The tool pointer, not the returned type, decides whether the snap succeeded; position and
    // class name are read only then.
    if (pTool != nullptr) {
        m_bSnapped = true;
        m_pszToolClass = pTool->GetRuntimeClass()->m_lpszClassName;
        m_position = *m_manager.GetSnapResult()->GetPosition();
    }
    FinishOutput();
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::Advance(double dMs) {
    BeginCall();
    if (!std::isfinite(dMs) || dMs < 0.0) return kBadTime;
    // Counts the period boundaries crossed, not the time passed, so short calls add up. From 0.9
    // periods, advancing by 0.2 reaches 1.1 and gives floor(1.1) - floor(0.9) = 1 tick.
    const double dBefore = std::floor(m_dClockMs / kDwellPeriodMs);
    m_dClockMs += dMs;
    const double dTicks = std::floor(m_dClockMs / kDwellPeriodMs) - dBefore;
    // A dwell step acts only on the second step after a snap; later ones
    // only count, so two steps stand for any number of ticks.
    const int nSteps = static_cast<int>(std::min(dTicks, 2.0));
    for (int k = 0; k < nSteps; ++k) m_manager.SetTracePoint();
    FinishOutput();
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::SetBasePoint(double x, double y) {
    BeginCall();
    if (!std::isfinite(x) || !std::isfinite(y)) return kNotFinite;
    const D_DOT base{x, y};
    m_manager.SetBasePoint(&base);
    return kOk;
}

void CZemWebEngine::ClearBasePoint() {
    BeginCall();
    m_manager.ClearBasePoint();
}

bool CZemWebEngine::GetBasePoint(D_DOT* pBase) const { return m_manager.GetBasePoint(pBase) != 0; }

CZemWebEngine::Status CZemWebEngine::SetToolSet(const std::string& name) {
    BeginCall();
    for (const ToolSetEntry& entry : kToolSets) {
        if (name != entry.pszName) continue;
        // Returns before installing, leaving the current tools as they are. m_toolSet starts as
        // "full", so asking a new engine for "full" installs nothing either.
        if (name == m_toolSet) return kOk;
        (m_manager.*entry.pfnInstall)();
        m_toolSet = name;
        FinishOutput();
        return kOk;
    }
    return kUnknownToolSet;
}

std::string CZemWebEngine::ToolSetNames() {
    std::string names;
    for (const ToolSetEntry& entry : kToolSets) {
        if (!names.empty()) names += ',';
        names += entry.pszName;
    }
    return names;
}

CZemWebEngine::Status CZemWebEngine::SetAngleStep(double dDegrees) {
    BeginCall();
    if (!std::isfinite(dDegrees)) return kNotFinite;
    // Only stored here; Snap copies it into the library's global just before snapping, so several
    // engines can hold different steps.
    m_dAngleStep = dDegrees;
    return kOk;
}

CZemWebEngine::Status CZemWebEngine::SetMaxTrace(int nCount) {
    BeginCall();
    if (nCount < 1) return kBadMaxTrace;
    m_manager.GetSnapTraceBuffer()->SetMaxCount(nCount);
    return kOk;
}

int CZemWebEngine::GetMaxTrace() { return m_manager.GetSnapTraceBuffer()->GetMaxCount(); }

// Skips BeginCall, so the last call's output stays readable. The returned array is a member
// refilled on each call, so a view of it must be used or copied before the next one.
const std::vector<double>& CZemWebEngine::TracePoints() {
    m_tracePoints.clear();
    CZemTracePointList* pList = m_manager.GetSnapTraceBuffer()->GetTracePointList();
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;) {
        CZemSnapTracePoint* pPoint = pList->GetNext(pos);
        if (pPoint == nullptr) continue;
        const D_DOT* p = pPoint->GetSnapResult().GetPosition();
        m_tracePoints.push_back(p->x);
        m_tracePoints.push_back(p->y);
    }
    return m_tracePoints;
}

void CZemWebEngine::ClearTracePoints() {
    BeginCall();
    m_manager.GetSnapTraceBuffer()->RemoveAllTracePoint();
}
