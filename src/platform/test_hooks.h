// Hooks for the library's own tests, reached through the internal library;
// neither installed nor exported.
#pragma once

#include "ZemSnapMng/platform/types.h"

namespace zem {

// While set on the calling thread, window creation on it fails (as it can when
// the system is out of window resources).
void ZemSetWindowCreationFails(BOOL bFails);

}  // namespace zem
