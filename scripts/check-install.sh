#!/usr/bin/env bash
# Checks the library the way a host developer meets it, in a scratch folder:
#
#  1. The README's install recipe with nothing but a compiler and CMake: every
#     optional dependency is hidden from the configure, and each optional part
#     is left out with its one-line notice. CMake's developer and deprecation
#     warnings are errors in every configure here, so no policy past the 3.18
#     minimum is left to warn.
#  2. What a plain install puts in place: the library, its headers, the CMake
#     package and the pkg-config file, and nothing else; no test hook in the
#     headers or among the exported symbols.
#  3. The example host (examples/host, the README's example), unchanged and so
#     with the familiar global names, built with g++ and with clang under
#     -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Werror: against the
#     installed package, as a subdirectory of its build, and with a plain
#     `c++ ... $(pkg-config --cflags --libs zemsnapmng)`. Each run snaps.
#  4. A host that includes <X11/Xmd.h> and <X11/Xlib.h> and brings its own
#     CObject, CArray, RUNTIME_CLASS... (tests/install/x11_host.cpp), with
#     ZEMSNAP_NO_GLOBAL_NAMES; and every public header on its own under the
#     opt-out, after the X11 headers.
#  5. The programs' component: installed only when asked, and then runnable.
#  6. CMake 3.18: the library and the example declare it, and their CMake
#     files use nothing newer.
#
# Environment: JOBS (default: the number of cores) for the builds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "install check: FAILED: $*" >&2
  exit 1
}
configure() {  # log, cmake arguments...
  local log=$1
  shift
  cmake -Werror=dev -Werror=deprecated "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "configure: cmake $*"; }
}
build() {  # build folder
  cmake --build "$1" --parallel "$jobs" >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "build of $1"; }
}

strict=(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Werror)
compilers=(g++ clang++)

# 1. Only a compiler and CMake, as the README's recipe is written: without
# Boost's headers the library is built without its spatial index.
echo "== library alone, every optional dependency hidden"
hidden=()
for package in GTest benchmark nlohmann_json CLI11 Dxflib Qt5 Boost; do
  hidden+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done
configure "$work/lib.configure.log" -S . -B "$work/lib" -DCMAKE_BUILD_TYPE=Release -DZEMSNAP_BUILD_BENCH=ON "${hidden[@]}"
for part in "spatial index" "tests" "zemsnap_snap_bench" "zemsnap" "zemsnap-viewer"; do
  grep -q -- "-- $part: not built, " "$work/lib.configure.log" || fail "no notice that $part is left out"
done
grep -- ": not built, " "$work/lib.configure.log" | sed 's/^-- /   /'
build "$work/lib"
prefix=$work/prefix
cmake --install "$work/lib" --prefix "$prefix" >/dev/null

# 2. What the plain install holds.
echo "== installed files"
[ -e "$prefix/bin" ] && fail "a plain install put programs in $prefix/bin"
libdir=$prefix/lib
for f in "$libdir/libZemSnapMng.so" "$libdir/cmake/ZemSnapMng/ZemSnapMngConfig.cmake" \
         "$libdir/pkgconfig/zemsnapmng.pc" "$prefix/include/ZemSnapMng/ZemSnapMng.h" \
         "$prefix/include/ZemSnapMng/compat.h"; do
  [ -e "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
hooks='ZemSetWindowCreationFails'
if grep -rq "$hooks" "$prefix/include"; then fail "a test hook is in the installed headers"; fi
if nm -D --defined-only "$libdir/libZemSnapMng.so" | c++filt | grep -q "$hooks"; then
  fail "a test hook is exported"
fi
echo "   $(find "$prefix" -type f | wc -l) files; no programs, no test hooks"

# 3. The example host, unchanged, three ways and with both compilers.
export PKG_CONFIG_PATH=$libdir/pkgconfig
pkg-config --exists zemsnapmng || fail "pkg-config does not find zemsnapmng"
for cxx in "${compilers[@]}"; do
  echo "== example host with $cxx, ${strict[*]}"
  configure "$work/installed-$cxx.log" -S examples/host -B "$work/installed-$cxx" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${strict[*]}" -DCMAKE_PREFIX_PATH="$prefix"
  build "$work/installed-$cxx"
  "$work/installed-$cxx/host_example" | sed 's/^/   find_package: /'

  configure "$work/subdir-$cxx.log" -S examples/host -B "$work/subdir-$cxx" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${strict[*]}" -DZEMSNAP_SOURCE_DIR="$root"
  build "$work/subdir-$cxx"
  "$work/subdir-$cxx/host_example" | sed 's/^/   add_subdirectory: /'
done
# The plain compiler line a Makefile-based host would write.
# shellcheck disable=SC2046  # pkg-config's flags are words
c++ "${strict[@]}" -o "$work/host_example-pc" examples/host/host_example.cpp $(pkg-config --cflags --libs zemsnapmng)
LD_LIBRARY_PATH=$libdir "$work/host_example-pc" | sed 's/^/   c++ $(pkg-config ...): /'

# 4. A host with names of its own, opting out of the global ones.
for cxx in "${compilers[@]}"; do
  echo "== X11 host with its own CObject and ZEMSNAP_NO_GLOBAL_NAMES, $cxx"
  # shellcheck disable=SC2046
  "$cxx" -std=c++17 "${strict[@]}" -o "$work/x11_host-$cxx" tests/install/x11_host.cpp \
    $(pkg-config --cflags --libs zemsnapmng)
  LD_LIBRARY_PATH=$libdir "$work/x11_host-$cxx" | sed 's/^/   /'
  n=0
  while IFS= read -r header; do
    printf '#include <X11/Xmd.h>\n#include <X11/Xlib.h>\n#define ZEMSNAP_NO_GLOBAL_NAMES\n#include <%s>\n' "$header" |
      "$cxx" -std=c++17 "${strict[@]}" -I"$prefix/include" -fsyntax-only -x c++ - ||
      fail "$header does not compile on its own under ZEMSNAP_NO_GLOBAL_NAMES after the X11 headers ($cxx)"
    n=$((n + 1))
  done < <(cd "$prefix/include" && find ZemSnapMng -name '*.h' ! -name compat.h | sort)
  printf '#include <ZemSnapMng/compat.h>\n' | "$cxx" -std=c++17 "${strict[@]}" -I"$prefix/include" -fsyntax-only -x c++ - ||
    fail "ZemSnapMng/compat.h does not compile on its own ($cxx)"
  echo "   $n public headers compile on their own under the opt-out"
done

# 5. The GPL-bound programs: their own component, only when asked.
echo "== the programs' component"
configure "$work/apps.configure.log" -S . -B "$work/apps" -DCMAKE_BUILD_TYPE=Release \
  -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_VIEWER=OFF
if grep -q -- "-- zemsnap: not built" "$work/apps.configure.log"; then
  echo "   skipped: $(grep -- "-- zemsnap: not built" "$work/apps.configure.log" | sed 's/^-- //') (scripts/install-deps.sh installs them)"
else
  cmake --build "$work/apps" --parallel "$jobs" --target zemsnap >"$work/apps.log" 2>&1 ||
    { cat "$work/apps.log" >&2; fail "build of zemsnap"; }
  cmake --install "$work/apps" --prefix "$work/plain" >/dev/null
  [ -e "$work/plain/bin/zemsnap" ] && fail "a plain install put zemsnap in bin/"
  cmake --install "$work/apps" --prefix "$work/plain" --component programs >/dev/null
  [ -x "$work/plain/bin/zemsnap" ] || fail "--component programs did not install zemsnap"
  "$work/plain/bin/zemsnap" demo >/dev/null || fail "the installed zemsnap does not run"
  echo "   zemsnap installed with --component programs only, and runs"
fi

# 6. Nothing newer than CMake 3.18 in what the library and the example read.
echo "== CMake 3.18"
for f in CMakeLists.txt examples/host/CMakeLists.txt; do
  grep -q '^cmake_minimum_required(VERSION 3\.18)$' "$f" || fail "$f does not declare cmake_minimum_required(VERSION 3.18)"
done
newer='PROJECT_IS_TOP_LEVEL|_IS_TOP_LEVEL\b|cmake_path\(|\bblock\(|endblock\(|return\(PROPAGATE|FILE_SET|COMPILE_WARNING_AS_ERROR'
newer+='|\$<LINK_LIBRARY:|\$<LINK_GROUP:|\$<TARGET_RUNTIME_DLLS|IMPORTED_RUNTIME_ARTIFACTS|RUNTIME_DEPENDENCY_SET'
newer+='|string\(JSON|file\((REAL_PATH|CHMOD|COPY_FILE|ARCHIVE_)|cmake_language\(DEFER|check_compiler_flag|\$<LIST:|\$<PATH:'
cmake_files=(CMakeLists.txt src/CMakeLists.txt apps/CMakeLists.txt examples/host/CMakeLists.txt cmake/*)
if grep -nE "$newer" "${cmake_files[@]}"; then fail "CMake newer than 3.18 in use (above)"; fi
echo "   declared in both; ${#cmake_files[@]} files use nothing newer; no policy or deprecation warning"

echo "install check: passed"
