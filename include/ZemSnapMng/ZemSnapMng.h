// ZemSnapMng: object snap and tracking for interactive 2-D drawing programs.
// Include this header to get every class a host uses.
//
// The portability layer lives in namespace zem; this header also gives it its
// familiar global names (BOOL, CObject, RUNTIME_CLASS...: ZemSnapMng/compat.h)
// unless the host defines ZEMSNAP_NO_GLOBAL_NAMES before including it.
#pragma once

#include "ZemSnapMng/export.h"
#include "ZemSnapMng/platform/collections.h"
#include "ZemSnapMng/platform/object.h"
#include "ZemSnapMng/platform/types.h"
#include "ZemSnapMng/platform/window.h"

#include "ZemSnapMng/core/ZemCollections.h"
#include "ZemSnapMng/core/ZemPaintProxy.h"
#include "ZemSnapMng/core/ZemSnapBuffer.h"
#include "ZemSnapMng/core/ZemSnapEntity.h"
#include "ZemSnapMng/core/ZemSnapManager.h"
#include "ZemSnapMng/core/ZemSnapMngApp.h"
#include "ZemSnapMng/core/ZemSnapResult.h"
#include "ZemSnapMng/core/ZemSnapTipCtrl.h"
#include "ZemSnapMng/core/ZemTypes.h"

#include "ZemSnapMng/geometry/ZemTolerance.h"

#include "ZemSnapMng/tracking/ZemAnalyzeLine.h"
#include "ZemSnapMng/tracking/ZemSnapTraceBuffer.h"
#include "ZemSnapMng/tracking/ZemSnapTracePoint.h"

#include "ZemSnapMng/tools/ZemBaseSnapTool.h"
#include "ZemSnapMng/tools/ZemCurveSnapTool.h"
#include "ZemSnapMng/tools/ZemTraceFollowTools.h"
#include "ZemSnapMng/tools/ZemTraceIntersectTools.h"
#include "ZemSnapMng/tools/ZemTraceLineIntersectTools.h"

#ifndef ZEMSNAP_NO_GLOBAL_NAMES
#include "ZemSnapMng/compat.h"
#endif

#define ZEMSNAPMNG_VERSION_MAJOR 1
#define ZEMSNAPMNG_VERSION_MINOR 0
#define ZEMSNAPMNG_VERSION_PATCH 0
#define ZEMSNAPMNG_VERSION_STRING "1.0.0"
