// The collection types that the library's interfaces pass around.
#pragma once

#include "ZemSnapMng/platform/collections.h"

class CZemSnapBasePoint;
class CZemSnapBaseLine;
class CZemSnapBaseArc;
class CZemAnalyzeLine;
class CZemSnapTracePoint;
class CZemBaseSnapTool;

typedef CTypedPtrList<CObList, CZemSnapBasePoint*> CZemSnapPointList;
typedef CTypedPtrList<CObList, CZemSnapBaseLine*> CZemSnapLineList;
typedef CTypedPtrList<CObList, CZemSnapBaseArc*> CZemSnapArcList;
typedef CList<CZemSnapTracePoint*, CZemSnapTracePoint* const&> CZemTracePointList;
typedef CList<CZemAnalyzeLine*, CZemAnalyzeLine* const&> CZemAnalyzeLineList;
typedef CArray<CZemAnalyzeLine*, CZemAnalyzeLine* const&> CZemAnalyzeLineArray;
