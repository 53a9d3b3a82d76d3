// The familiar global names of the portability layer: BOOL, TRUE, CObject,
// CArray, CWnd, POSITION, WM_TIMER, RUNTIME_CLASS, DECLARE_DYNCREATE and the
// rest, for hosts written against them.
//
// ZemSnapMng/ZemSnapMng.h includes this header unless the host defines
// ZEMSNAP_NO_GLOBAL_NAMES before including it. A host that brings names of
// its own (an X11 program, whose <X11/Xmd.h> defines BOOL, or a program with
// its own framework shim) opts out and writes zem::CObject,
// ZEMSNAP_RUNTIME_CLASS, ZEMSNAP_DECLARE_DYNCREATE... instead; every other
// public header uses only those.
#pragma once

#include "ZemSnapMng/platform/collections.h"
#include "ZemSnapMng/platform/object.h"
#include "ZemSnapMng/platform/types.h"
#include "ZemSnapMng/platform/window.h"

using zem::BOOL;
using zem::HWND;
using zem::LPARAM;
using zem::LRESULT;
using zem::POSITION;
using zem::UINT;
using zem::WPARAM;

using zem::CArchive;
using zem::CDumpContext;
using zem::CObject;
using zem::CRuntimeClass;
using zem::ZemRuntimeClassRegistration;

using zem::CArray;
using zem::CInvalidArgException;
using zem::CList;
using zem::CObArray;
using zem::CObList;
using zem::CTypedPtrArray;
using zem::CTypedPtrList;

using zem::CToolTipCtrl;
using zem::CWinApp;
using zem::CWnd;
using zem::CZemManualClock;
using zem::IZemClock;
using zem::TIMERPROC;
using zem::ZemGetClock;
using zem::ZemMillisecondsToNextTimer;
using zem::ZemPumpMessages;
using zem::ZemSetClock;
using zem::ZemSetTimerWakeupHook;
using zem::ZemTimerWakeupHook;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WM_TIMER ZEMSNAP_WM_TIMER
#define WM_USER ZEMSNAP_WM_USER
#define TTM_POP ZEMSNAP_TTM_POP
#define TTM_POPUP ZEMSNAP_TTM_POPUP

#define RUNTIME_CLASS(class_name) ZEMSNAP_RUNTIME_CLASS(class_name)
#define DECLARE_DYNCREATE(class_name) ZEMSNAP_DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name) ZEMSNAP_IMPLEMENT_DYNCREATE(class_name, base_class_name)
