// Plain types of the portability layer: the integer and handle types that the
// library's interface is written in. Like the whole layer they live in
// namespace zem; ZemSnapMng/compat.h gives them their familiar global names.
#pragma once

#include <cstdint>

namespace zem {

// A truth value: 0 is false, anything else true; the layer answers 1 for true.
typedef int BOOL;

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

}  // namespace zem
