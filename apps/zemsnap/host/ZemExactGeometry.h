// Exact geometric predicates of the host's inside rules, so that every
// implementation of those rules decides the same, bit for bit: no rounding
// error of floating-point arithmetic ever changes an answer.
#pragma once

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemsnap {

// The sign of the cross product (b - a) x (c - a), computed exactly for any
// finite doubles: 1 when c lies left of the line from a through b, -1 right
// of it, 0 on it (or when a and b coincide). A filter with a proven error
// bound decides almost every call; only when it cannot does the exact sum of
// the six products of doubles run.
int OrientationSign(const D_DOT& a, const D_DOT& b, const D_DOT& c);

}  // namespace zemsnap
