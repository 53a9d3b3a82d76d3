# Shared settings of every target of the project, and the helper for the
# notices of optional parts left out.

# Build options every target of ours uses: language level, deterministic
# floating point (no fused multiply-add contraction), sanitizers on request.
add_library(zemsnap_options INTERFACE)
target_compile_features(zemsnap_options INTERFACE cxx_std_17)
target_compile_options(zemsnap_options INTERFACE -ffp-contract=off)
if(ZEMSNAP_SANITIZE)
  target_compile_options(zemsnap_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zemsnap_options INTERFACE -fsanitize=address,undefined)
endif()

# Warnings for our own code; errors when ZEMSNAP_WERROR is on.
add_library(zemsnap_warnings INTERFACE)
target_compile_options(zemsnap_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnon-virtual-dtor -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(ZEMSNAP_WERROR)
  target_compile_options(zemsnap_warnings INTERFACE -Werror)
endif()

# zemsnap_setup_target(<target>): our options and warnings on a target.
function(zemsnap_setup_target target)
  target_link_libraries(${target} PRIVATE zemsnap_options zemsnap_warnings)
endfunction()

# zemsnap_missing(<out> <found-var> <what> [<found-var> <what>]...): in <out>,
# the comma-separated <what> of every <found-var> that is false; empty when
# everything was found. For the notice of an optional part left out.
function(zemsnap_missing out)
  set(missing)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs found what)
    if(NOT ${found})
      list(APPEND missing "${what}")
    endif()
  endwhile()
  list(JOIN missing ", " missing)
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()
