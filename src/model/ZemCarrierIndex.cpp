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
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(nCount - 1));
    double dMinX = kInfinity, dMaxX = -kInfinity;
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
        lines.push_back(Line{terms.dSlope, terms.dIntercept, nSegment});
        // x0 only needs to be some finite abscissa near the lines.
        for (const D_DOT* p : {&start, &end}) {
            if (std::isfinite(p->x)) {
                dMinX = std::min(dMinX, p->x);
                dMaxX = std::max(dMaxX, p->x);
            }
        }
    }
    std::sort(m_verticals.begin(), m_verticals.end(), [](const Vertical& a, const Vertical& b) {
        return a.dStartX < b.dStartX || (a.dStartX == b.dStartX && a.nSegment < b.nSegment);
    });
    if (lines.empty()) return;
    m_dX0 = dMinX <= dMaxX ? dMinX * 0.5 + dMaxX * 0.5 : 0.0;
    if (!std::isfinite(m_dX0)) m_dX0 = 0.0;

    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.dSlope < b.dSlope || (a.dSlope == b.dSlope && a.nSegment < b.nSegment);
    });
    const std::size_t nLines = lines.size();
    const auto nSlabLines =
        std::max<std::size_t>(static_cast<std::size_t>(kMinSlabLines),
                              static_cast<std::size_t>(kSlabScale * std::sqrt(static_cast<double>(nLines))));
    m_lines.reserve(nLines);
    std::vector<Valued> valued;
    for (std::size_t nSlabBegin = 0; nSlabBegin < nLines; nSlabBegin += nSlabLines) {
        const std::size_t nSlabEnd = std::min(nLines, nSlabBegin + nSlabLines);
        Slab slab{};
        slab.dSlopeLo = lines[nSlabBegin].dSlope;
        slab.dSlopeHi = lines[nSlabEnd - 1].dSlope;
        valued.clear();
        for (std::size_t i = nSlabBegin; i < nSlabEnd; ++i) {
            const Line& line = lines[i];
            const double dValue = line.dIntercept + line.dSlope * m_dX0;
            valued.push_back(Valued{dValue, line});
            slab.dMaxSlope = std::max(slab.dMaxSlope, std::fabs(line.dSlope));
            slab.dMaxIntercept = std::max(slab.dMaxIntercept, std::fabs(line.dIntercept));
            // A value that overflows makes the slack infinite: nothing is
            // then skipped in the slab.
            slab.dMaxValue = std::max(slab.dMaxValue, std::fabs(dValue));
        }
        slab.dValueSlack =
            kValueSlackUlps * kUnitRoundoff * (slab.dMaxSlope * std::fabs(m_dX0) + slab.dMaxValue) + kValueSlackFloor;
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
                block.dSlopeLo = std::min(block.dSlopeLo, line.dSlope);
                block.dSlopeHi = std::max(block.dSlopeHi, line.dSlope);
                m_lines.push_back(line);
            }
            block.nEnd = static_cast<std::uint32_t>(m_lines.size());
            m_blocks.push_back(block);
        }
        slab.nEndBlock = m_blocks.size();
        m_slabs.push_back(slab);
    }
}

}  // namespace zem
