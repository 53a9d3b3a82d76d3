// The collection types that the library's interfaces pass around.
#pragma once

#include "ZemSnapMng/platform/collections.h"

// Names typed lists and an array of pointers to entities, tracking points and lines; the forward
// declarations suffice because a typedef instantiates no template.
class CZemSnapBasePoint;
class CZemSnapBaseLine;
class CZemSnapBaseArc;
class CZemAnalyzeLine;
class CZemSnapTracePoint;
class CZemBaseSnapTool;

typedef zem::CTypedPtrList<zem::CObList, CZemSnapBasePoint*> CZemSnapPointList;
typedef zem::CTypedPtrList<zem::CObList, CZemSnapBaseLine*> CZemSnapLineList;
typedef zem::CTypedPtrList<zem::CObList, CZemSnapBaseArc*> CZemSnapArcList;
// The second argument is the parameter type: the pointer itself is const, the object it names
// stays modifiable.
typedef zem::CList<CZemSnapTracePoint*, CZemSnapTracePoint* const&> CZemTracePointList;
typedef zem::CList<CZemAnalyzeLine*, CZemAnalyzeLine* const&> CZemAnalyzeLineList;
typedef zem::CArray<CZemAnalyzeLine*, CZemAnalyzeLine* const&> CZemAnalyzeLineArray;
