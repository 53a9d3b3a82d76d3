// A host polyline that reports any vertex count, negative ones included,
// with its vertex array: for checking that tools read only within the count.
#pragma once

#include "support/host_fixture.h"

namespace zemtest {

class RawCountLine : public TestLine {
    DECLARE_DYNCREATE(RawCountLine)

public:
    int GetLinePosition(D_DOT** ppDots, long* pCount) override;

    long nCount = 0;  // reported as it stands

protected:
    RawCountLine() = default;
    ~RawCountLine() override = default;
};

// Registers a RawCountLine in the buffer with these vertices and count.
RawCountLine* AddRawCountLine(CZemSnapBuffer& buffer, std::vector<D_DOT> vertices, long nCount);

}  // namespace zemtest
