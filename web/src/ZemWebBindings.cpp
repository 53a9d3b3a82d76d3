// The embind layer: CZemWebEngine as the class "Engine" of the WebAssembly
// module. Only numbers and strings cross; vertices, ids and results travel
// through the engine's input and output arrays, which JavaScript reads and
// writes in the module's memory (see web/package/index.js).
#include <emscripten/bind.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemWebEngine.h"

namespace {

// An engine operation with its status as a plain number, as JavaScript reads it.
template <auto Method>
struct WithIntStatus;
template <class... Args, CZemWebEngine::Status (CZemWebEngine::*Method)(Args...)>
struct WithIntStatus<Method> {
    static int Call(CZemWebEngine& e, Args... args) { return (e.*Method)(args...); }
};
template <auto Method>
constexpr auto kStatusOf = &WithIntStatus<Method>::Call;

// Polylines and ids come from the input array, filled by JavaScript.
int AddPolyline(CZemWebEngine& e, std::uint32_t nVertices) { return e.AddPolyline(e.InputBuffer(0), nVertices); }
int UpdatePolyline(CZemWebEngine& e, int nId, std::uint32_t nVertices) {
    return e.UpdatePolyline(nId, e.InputBuffer(0), nVertices);
}
int Remove(CZemWebEngine& e, std::uint32_t nIds) { return e.Remove(e.InputBuffer(0), nIds); }
int EntityCount(const CZemWebEngine& e) { return static_cast<int>(e.GetEntityCount()); }
std::string GetToolSet(const CZemWebEngine& e) { return e.GetToolSet(); }
std::string ToolClassName(const CZemWebEngine& e) { return e.GetToolClassName(); }

// The tracking points as x0, y0, x1, y1 ..., a view into the module's memory
// that stays valid until the next call.
emscripten::val TracePoints(CZemWebEngine& e) {
    const std::vector<double>& xy = e.TracePoints();
    return emscripten::val(emscripten::typed_memory_view(xy.size(), xy.data()));
}

// The base point as [x, y], or null when none is set.
emscripten::val BasePoint(const CZemWebEngine& e) {
    D_DOT base{0.0, 0.0};
    if (!e.GetBasePoint(&base)) return emscripten::val::null();
    emscripten::val xy = emscripten::val::array();
    xy.call<void>("push", base.x, base.y);
    return xy;
}

// Addresses in bytes into the module's memory.
double InputAddress(CZemWebEngine& e, std::uint32_t nDoubles) {
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(e.InputBuffer(nDoubles)));
}
double OutputAddress(const CZemWebEngine& e) {
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(e.Output()));
}
int OutputLength(const CZemWebEngine& e) { return static_cast<int>(e.OutputSize()); }

// Bytes the allocator has handed out and not taken back.
double HeapInUse() { return static_cast<double>(mallinfo().uordblks); }

}  // namespace

EMSCRIPTEN_BINDINGS(zemsnap) {
    using emscripten::class_;
    using emscripten::function;
    class_<CZemWebEngine>("Engine")
        .constructor<>()
        .function("addPoint", &CZemWebEngine::AddPoint)
        .function("addPolyline", &AddPolyline)
        .function("addArc", &CZemWebEngine::AddArc)
        .function("updatePoint", kStatusOf<&CZemWebEngine::UpdatePoint>)
        .function("updatePolyline", &UpdatePolyline)
        .function("updateArc", kStatusOf<&CZemWebEngine::UpdateArc>)
        .function("remove", &Remove)
        .function("clear", &CZemWebEngine::Clear)
        .function("contains", &CZemWebEngine::Contains)
        .function("entityCount", &EntityCount)
        .function("snap", kStatusOf<&CZemWebEngine::Snap>)
        .function("advance", kStatusOf<&CZemWebEngine::Advance>)
        .function("setBasePoint", kStatusOf<&CZemWebEngine::SetBasePoint>)
        .function("clearBasePoint", &CZemWebEngine::ClearBasePoint)
        .function("basePoint", &BasePoint)
        .function("setToolSet", kStatusOf<&CZemWebEngine::SetToolSet>)
        .function("toolSet", &GetToolSet)
        .function("setAngleStep", kStatusOf<&CZemWebEngine::SetAngleStep>)
        .function("angleStep", &CZemWebEngine::GetAngleStep)
        .function("setMaxTrace", kStatusOf<&CZemWebEngine::SetMaxTrace>)
        .function("maxTrace", &CZemWebEngine::GetMaxTrace)
        .function("clearTracePoints", &CZemWebEngine::ClearTracePoints)
        .function("tracePoints", &TracePoints)
        .function("toolClassName", &ToolClassName)
        .function("inputAddress", &InputAddress)
        .function("outputAddress", &OutputAddress)
        .function("outputLength", &OutputLength);
    function("toolSetNames", &CZemWebEngine::ToolSetNames);
    function("heapInUse", &HeapInUse);
}
