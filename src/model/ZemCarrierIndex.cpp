#include "model/ZemCarrierIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/ZemCarrierTerms.h"

namespace zem {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Valued {
    double dValue;
    CarrierIndex::Line line;
};

}  // namespace

CarrierIndex::CarrierIndex(const D_DOT* pDots, long nCount) {
    if (nCount < 2 || nCount > kMaxVertices) return;
    std::vector<Line> shallow, steep;
    double dMinX = kInfinity, dMaxX = -kInfinity, dMinY = kInfinity, dMaxY = -kInfinity;
    for (long i = 0; i + 1 < nCount; ++i) {
        const D_DOT& start = pDots[i];
        const D_DOT& end = pDots[i + 1];
        if (!IsUsableSegment(start, end)) continue;
        const CarrierTerms terms = MeasureCarrier(start, end);
        const auto nSegment = static_cast<std::uint32_t>(i);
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
            .push_back(Line{terms.dSlope, terms.dIntercept, nSegment});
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
    auto middle = [](double lo, double hi) {
        const double d = lo <= hi ? lo * 0.5 + hi * 0.5 : 0.0;
        return std::isfinite(d) ? d : 0.0;
    };
    m_dX0 = middle(dMinX, dMaxX);
    m_dY0 = middle(dMinY, dMaxY);
    m_lines.reserve(shallow.size() + steep.size());
    AddSlabs(&shallow, false);
    AddSlabs(&steep, true);
}

void CarrierIndex::AddSlabs(std::vector<Line>* pLines, bool bTransposed) {
    std::vector<Line>& lines = *pLines;
    if (lines.empty()) return;
    // The parameter slabs are cut by, and the value blocks are sorted by.
    auto param = [bTransposed](const Line& line) { return bTransposed ? 1.0 / line.dSlope : line.dSlope; };
    auto value = [this, bTransposed](const Line& line) {
        return bTransposed ? (m_dY0 - line.dIntercept) / line.dSlope : line.dIntercept + line.dSlope * m_dX0;
    };
    std::vector<Valued> valued;
    valued.reserve(lines.size());
    for (const Line& line : lines) valued.push_back(Valued{param(line), line});
    std::sort(valued.begin(), valued.end(), [](const Valued& a, const Valued& b) {
        return a.dValue < b.dValue || (a.dValue == b.dValue && a.line.nSegment < b.line.nSegment);
    });
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = valued[i].line;
    const std::size_t nLines = lines.size();
    const auto nSlabLines =
        std::max<std::size_t>(static_cast<std::size_t>(kMinSlabLines),
                              static_cast<std::size_t>(kSlabScale * std::sqrt(static_cast<double>(nLines))));
    const double dReference = bTransposed ? m_dY0 : m_dX0;
    for (std::size_t nSlabBegin = 0; nSlabBegin < nLines; nSlabBegin += nSlabLines) {
        const std::size_t nSlabEnd = std::min(nLines, nSlabBegin + nSlabLines);
        Slab slab{};
        slab.bTransposed = bTransposed;
        slab.dParamLo = param(lines[nSlabBegin]);
        slab.dParamHi = param(lines[nSlabEnd - 1]);
        slab.dMinSlope = kInfinity;
        valued.clear();
        for (std::size_t i = nSlabBegin; i < nSlabEnd; ++i) {
            const Line& line = lines[i];
            const double dValue = value(line);
            valued.push_back(Valued{dValue, line});
            slab.dMaxParam = std::max(slab.dMaxParam, std::fabs(param(line)));
            slab.dMaxSlope = std::max(slab.dMaxSlope, std::fabs(line.dSlope));
            slab.dMinSlope = std::min(slab.dMinSlope, std::fabs(line.dSlope));
            slab.dMaxIntercept = std::max(slab.dMaxIntercept, std::fabs(line.dIntercept));
            // A value that overflows makes the slack infinite: nothing is
            // then skipped in the slab.
            slab.dMaxValue = std::max(slab.dMaxValue, std::fabs(dValue));
        }
        slab.dValueSlack =
            kValueSlackUlps * kUnitRoundoff *
                (bTransposed ? slab.dMaxValue : slab.dMaxSlope * std::fabs(dReference) + slab.dMaxValue) +
            kValueSlackFloor;
        std::sort(valued.begin(), valued.end(), [](const Valued& a, const Valued& b) {
            return a.dValue < b.dValue || (a.dValue == b.dValue && a.line.nSegment < b.line.nSegment);
        });
        slab.nFirstBlock = m_blocks.size();
        for (std::size_t nBlockBegin = 0; nBlockBegin < valued.size(); nBlockBegin += kBlockLines) {
            const std::size_t nBlockEnd = std::min(valued.size(), nBlockBegin + kBlockLines);
            Block block{kInfinity,
                        -kInfinity,
                        valued[nBlockBegin].dValue,
                        valued[nBlockEnd - 1].dValue,
                        static_cast<std::uint32_t>(m_lines.size()),
                        0};
            for (std::size_t i = nBlockBegin; i < nBlockEnd; ++i) {
                const Line& line = valued[i].line;
                block.dParamLo = std::min(block.dParamLo, param(line));
                block.dParamHi = std::max(block.dParamHi, param(line));
                m_lines.push_back(line);
            }
            block.nEnd = static_cast<std::uint32_t>(m_lines.size());
            m_blocks.push_back(block);
            m_lastValues.push_back(block.dValueLast);
        }
        slab.nEndBlock = m_blocks.size();
        m_slabs.push_back(slab);
    }
}

}  // namespace zem
