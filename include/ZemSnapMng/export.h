// Symbol visibility of the shared library. The library is built with hidden
// visibility; ZEMSNAP_API marks the classes and functions a host may link to.
#pragma once

#if defined(ZEMSNAP_STATIC)
#define ZEMSNAP_API
#elif defined(__GNUC__) || defined(__clang__)
#define ZEMSNAP_API __attribute__((visibility("default")))
#else
#define ZEMSNAP_API
#endif
