// Plain types of the portability layer: the integer and handle types that the
// library's interface is written in.
#pragma once

#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

// Opaque window handle. It is a serial number, never an address, so a stale
// handle can be recognised instead of being dereferenced.
struct ZemWindowHandle;
typedef ZemWindowHandle* HWND;

// Opaque position inside a CList walk; null ends a walk.
struct ZemListPosition;
typedef ZemListPosition* POSITION;
