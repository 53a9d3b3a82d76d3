#!/usr/bin/env bash
# Measures the web build beside the native library, in one run: Snap p50 and
# p99 on every shared drawing natively, in Node and in headless Chromium; the
# .wasm size gzipped; the heap over a million snaps. Prints the report that
# docs/web.md shows. Installs and builds what is missing first.
#
#   scripts/web-bench.sh [--snaps N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web-build.sh >&2
(cd web && npm ci --no-audit --no-fund --loglevel=error) >&2
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake -S web -B build-web/native -G Ninja -Wno-dev -DZEMSNAP_WERROR=ON >/dev/null
cmake --build build-web/native -j "$jobs" --target zemsnap_web_bench >/dev/null
exec node web/bench/run.mjs --native build-web/native/zemsnap_web_bench --site build-web/site \
  --out build-web/bench "$@"
