#!/bin/sh
# Builds the benchmark in Release and runs it: every case on the library and
# on the reference crossing tools in one run, then the table of Snap p50 and
# p99, their ratio and the heap allocations per Snap.
#
#   scripts/bench.sh [benchmark arguments...]
#
# BUILD_DIR (default build-bench) is the build folder; ZEMSNAP_DRAWINGS the
# folder of real drawings (default ../shared/drawings next to the checkout).
# Arguments go to the benchmark, e.g. --benchmark_filter=winding.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
: "${ZEMSNAP_DRAWINGS:=$(pwd)/../shared/drawings}"
export ZEMSNAP_DRAWINGS
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMSNAP_BUILD_BENCH=ON \
  -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_APPS=OFF -DZEMSNAP_BUILD_VIEWER=OFF >/dev/null
cmake --build "$BUILD_DIR" --target zemsnap_snap_bench
# One thread; pinned to one core when taskset is there.
if command -v taskset >/dev/null 2>&1; then
  exec taskset -c 1 "$BUILD_DIR/bench/zemsnap_snap_bench" "$@"
fi
exec "$BUILD_DIR/bench/zemsnap_snap_bench" "$@"
