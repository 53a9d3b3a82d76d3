#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs the whole
# test suite twice: in an optimised build (which builds the benchmark too)
# and under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

run_suite() {  # build-dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DZEMSNAP_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

# The optimised build builds the benchmark too (never run here), so that it
# cannot rot; naming its target fails the run if it was left out.
run_suite build -DZEMSNAP_BUILD_BENCH=ON
cmake --build build --target zemsnap_snap_bench
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZEMSNAP_SANITIZE=ON
