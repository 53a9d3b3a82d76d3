#include "model/ZemCarrierIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/ZemCarrierTerms.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The float nearest x on the side of -infinity, or of +infinity.
float FloatBelow(double x) {
    if (!(x <= static_cast<double>(std::numeric_limits<float>::max())))
        return x > 0.0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::quiet_NaN();
    if (x < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
    const auto f = static_cast<float>(x);
    return static_cast<double>(f) > x ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float FloatAbove(double x) { return -FloatBelow(-x); }

// A lambda, not a function: std::sort inlines it.
constexpr auto kByOrder = [](const auto& a, const auto& b) {
    return a.dOrder < b.dOrder || (a.dOrder == b.dOrder && a.nLine < b.nLine);
};

// The parameter slabs are cut by, and sorted by inside a transposed slab.
double ParamOf(bool bTransposed, double dSlope) { return bTransposed ? 1.0 / dSlope : dSlope; }

// The nearest float of a value a keyed slab holds (its magnitude within
// kMaxKeyedValue, so finite).
float KeyOf(double x) { return static_cast<float>(x); }

}  // namespace

CarrierIndex::CarrierIndex(const D_DOT* pDots, long nCount) {
    if (nCount < 2 || nCount > kMaxVertices) {
        m_sheets.push_back(Sheet{0.0, 0.0, 0, 0, 0});
        return;
    }
    std::vector<Line> shallow, steep;  // in segment order
    double dMinX = kInfinity, dMaxX = -kInfinity, dMinY = kInfinity, dMaxY = -kInfinity;
    for (long i = 0; i + 1 < nCount; ++i) {
        const D_DOT& start = pDots[i];
        const D_DOT& end = pDots[i + 1];
        if (!IsUsableSegment(start, end)) continue;
        const CarrierTerms terms = MeasureCarrier(start, end);
        const auto nSegment = static_cast<std::uint32_t>(i);
        if (terms.bVertical || terms.bFinite) {
            for (const double v : {start.x, start.y, end.x, end.y})
                m_dMaxMagnitude = std::fabs(v) <= m_dMaxMagnitude ? m_dMaxMagnitude : std::fabs(v);
        }
        if (terms.bVertical) {
            m_verticals.push_back(Vertical{terms.dStartX, nSegment});
            continue;
        }
        if (!terms.bFinite) continue;
        m_dMaxIntercept = std::max(m_dMaxIntercept, std::fabs(terms.dIntercept));
        m_dMaxSlope = std::max(m_dMaxSlope, std::fabs(terms.dSlope));
        if (terms.bSteep) {
            m_bSteep = true;
            continue;
        }
        (std::fabs(terms.dSlope) <= kShallowSlope ? shallow : steep)
            .push_back(Line{terms.dSlope, terms.dIntercept, nSegment, FloatBelow(std::min(start.x, end.x)),
                            FloatAbove(std::max(start.x, end.x)), FloatBelow(std::fabs(end.x - start.x))});
        // x0 and y0 only need to be finite and near the lines.
        for (const D_DOT* p : {&start, &end}) {
            if (std::isfinite(p->x)) {
                dMinX = std::min(dMinX, p->x);
                dMaxX = std::max(dMaxX, p->x);
            }
            if (std::isfinite(p->y)) {
                dMinY = std::min(dMinY, p->y);
                dMaxY = std::max(dMaxY, p->y);
            }
        }
    }
    std::sort(m_verticals.begin(), m_verticals.end(), [](const Vertical& a, const Vertical& b) {
        return a.dStartX < b.dStartX || (a.dStartX == b.dStartX && a.nSegment < b.nSegment);
    });
    // The references only need to be finite and near the lines.
    auto middle = [](double lo, double hi) {
        const double d = lo <= hi ? lo * 0.5 + hi * 0.5 : 0.0;
        return std::isfinite(d) ? d : 0.0;
    };
    // How far a vertex a sheet serves lies from its reference: how far a
    // cursor near those lines can be (only a measure for cutting the slabs;
    // NaN or infinite cuts them by count alone).
    auto span = [](double lo, double hi, double mid) {
        const double d = lo <= hi ? std::max(hi - mid, mid - lo) : 0.0;
        return std::isfinite(d) ? d : 0.0;
    };
    // Each sheet serves a part of the extent, [lo, hi] along x and y: the
    // whole of it, or its halves.
    struct Part {
        double dLoX, dHiX, dLoY, dHiY;
    };
    std::vector<Part> parts{Part{dMinX, dMaxX, dMinY, dMaxY}};
    m_nLinesPerSheet = shallow.size() + steep.size();
    if (m_nLinesPerSheet >= kMinTwoSheetLines) {
        const double dMidX = middle(dMinX, dMaxX), dMidY = middle(dMinY, dMaxY);
        parts = {Part{dMinX, dMidX, dMinY, dMidY}, Part{dMidX, dMaxX, dMidY, dMaxY}};
    }
    m_lines.reserve(m_nLinesPerSheet * parts.size());
    m_keys.reserve(m_nLinesPerSheet * parts.size());
    // Sorted by parameter once; each sheet cuts and sorts its own copy.
    const std::vector<Staged> shallowOrder = ByParameter(shallow, false);
    const std::vector<Staged> steepOrder = ByParameter(steep, true);
    for (const Part& part : parts) {
        Sheet sheet{middle(part.dLoX, part.dHiX), middle(part.dLoY, part.dHiY), 0, 0, 0};
        sheet.nShallowBegin = static_cast<std::uint32_t>(m_slabs.size());
        AddSlabs(shallow, shallowOrder, false, sheet.dX0, span(part.dLoX, part.dHiX, sheet.dX0));
        sheet.nShallowEnd = static_cast<std::uint32_t>(m_slabs.size());
        AddSlabs(steep, steepOrder, true, sheet.dY0, span(part.dLoY, part.dHiY, sheet.dY0));
        sheet.nSteepEnd = static_cast<std::uint32_t>(m_slabs.size());
        m_sheets.push_back(sheet);
    }
    m_directory.shrink_to_fit();
    m_slabs.shrink_to_fit();
}

std::vector<CarrierIndex::Staged> CarrierIndex::ByParameter(const std::vector<Line>& lines, bool bTransposed) {
    std::vector<Staged> order(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        order[i] = Staged{ParamOf(bTransposed, lines[i].dSlope), static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end(), kByOrder);
    return order;
}

void CarrierIndex::AddSlabs(const std::vector<Line>& lines, std::vector<Staged> order, bool bTransposed,
                            double dReference, double dSpan) {
    if (order.empty()) return;
    const std::size_t nLines = order.size();
    const auto nMaxSlabLines =
        std::max<std::size_t>(static_cast<std::size_t>(kMinSlabLines),
                              static_cast<std::size_t>(kMaxSlabScale * std::sqrt(static_cast<double>(nLines))));
    std::vector<double> values(nLines);
    for (std::size_t i = 0; i < nLines; ++i) values[i] = ValueAt(bTransposed, dReference, lines[order[i].nLine]);
    std::size_t nSlabBegin = 0;
    while (nSlabBegin < nLines) {
        // The slab grows while it is short, or its widening at dSpan,
        // count * spread of parameters * dSpan / spread of values, stays
        // within kSlabWideningLines.
        double dLo = values[nSlabBegin], dHi = dLo;
        std::size_t nSlabEnd = nSlabBegin + 1;
        for (; nSlabEnd < nLines && nSlabEnd - nSlabBegin < nMaxSlabLines; ++nSlabEnd) {
            const double v = values[nSlabEnd];
            const double dLoNext = std::min(dLo, v), dHiNext = std::max(dHi, v);
            const auto nNext = static_cast<double>(nSlabEnd + 1 - nSlabBegin);
            const double dWidening = nNext * (order[nSlabEnd].dOrder - order[nSlabBegin].dOrder) * dSpan;
            if (nSlabEnd - nSlabBegin >= static_cast<std::size_t>(kMinSlabLines) &&
                dWidening > kSlabWideningLines * (dHiNext - dLoNext))
                break;
            dLo = dLoNext;
            dHi = dHiNext;
        }
        for (std::size_t i = nSlabBegin; i < nSlabEnd; ++i) order[i].dOrder = values[i];
        AddSlab(lines, order.begin() + static_cast<std::ptrdiff_t>(nSlabBegin),
                order.begin() + static_cast<std::ptrdiff_t>(nSlabEnd), bTransposed, dReference);
        nSlabBegin = nSlabEnd;
    }
}

void CarrierIndex::AddSlab(const std::vector<Line>& lines, std::vector<Staged>::iterator first,
                           std::vector<Staged>::iterator last, bool bTransposed, double dReference) {
    // The lines come sorted by parameter, their values in dOrder.
    Slab slab{};
    slab.bTransposed = bTransposed;
    slab.dReference = dReference;
    slab.dParamLo = ParamOf(bTransposed, lines[first->nLine].dSlope);
    slab.dParamHi = ParamOf(bTransposed, lines[(last - 1)->nLine].dSlope);
    slab.dMinSlope = kInfinity;
    for (auto it = first; it != last; ++it) {
        const Line& line = lines[it->nLine];
        slab.dMaxParam = std::max(slab.dMaxParam, std::fabs(ParamOf(bTransposed, line.dSlope)));
        slab.dMaxSlope = std::max(slab.dMaxSlope, std::fabs(line.dSlope));
        slab.dMinSlope = std::min(slab.dMinSlope, std::fabs(line.dSlope));
        slab.dMaxIntercept = std::max(slab.dMaxIntercept, std::fabs(line.dIntercept));
        // A value that overflows makes the slack infinite: nothing is then
        // skipped in the slab.
        slab.dMaxValue = std::max(slab.dMaxValue, std::fabs(it->dOrder));
    }
    slab.dValueSlack = kValueSlackUlps * kUnitRoundoff *
                           (bTransposed ? slab.dMaxValue : slab.dMaxSlope * std::fabs(dReference) + slab.dMaxValue) +
                       kValueSlackFloor;
    slab.bKeyed = slab.dMaxValue <= kMaxKeyedValue;
    std::sort(first, last, kByOrder);
    const auto nCount = static_cast<std::size_t>(last - first);
    slab.nBegin = static_cast<std::uint32_t>(m_lines.size());
    slab.nEnd = static_cast<std::uint32_t>(m_lines.size() + nCount);
    // The directory: even buckets over the values; one bucket when their
    // range is empty or not finite.
    slab.nBuckets =
        static_cast<std::uint32_t>(std::max<std::size_t>(1, nCount / static_cast<std::size_t>(kBucketLines)));
    slab.dBucketBase = first->dOrder;
    const double dRange = (last - 1)->dOrder - first->dOrder;
    const double dScale = static_cast<double>(slab.nBuckets) / dRange;
    slab.dBucketScale = dRange > 0.0 && std::isfinite(dScale) ? dScale : 0.0;
    if (slab.dBucketScale == 0.0) slab.nBuckets = 1;
    slab.nFirstBucket = static_cast<std::uint32_t>(m_directory.size());
    std::uint32_t nBucket = 0;
    for (auto it = first; it != last; ++it) {
        const std::uint32_t j = BucketOf(slab, it->dOrder);
        const auto nLine = static_cast<std::uint32_t>(m_lines.size());
        for (; nBucket <= j; ++nBucket) m_directory.push_back(nLine);
        const Line& line = lines[it->nLine];
        m_lines.push_back(line);
        m_keys.push_back(slab.bKeyed ? Key{KeyOf(it->dOrder), bTransposed ? 0.0f : KeyOf(line.dSlope)}
                                     : Key{0.0f, 0.0f});
    }
    for (; nBucket <= slab.nBuckets; ++nBucket) m_directory.push_back(slab.nEnd);
    m_slabs.push_back(slab);
}

}  // namespace zem
