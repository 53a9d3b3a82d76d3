#!/usr/bin/env bash
# Builds the web side, installing what is missing first:
#  - the WebAssembly module of the npm package (web/package/dist/), with
#    Debian's Emscripten;
#  - zemsnap, natively: it makes the page's example scenes, and its replay is
#    what the tests compare the package with;
#  - the page as a static site: build-web/site/ (scenes from the drawings in
#    $ZEMSNAP_DRAWINGS, default ../shared/drawings).
# Used by scripts/web.sh, scripts/web-test.sh and scripts/web-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web-deps.sh

# Debian's Emscripten runs its JavaScript tools with the node on the path;
# their modules (acorn) are where Debian's node looks, which another node
# does not.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
out=build-web

# Runs a step quietly; its output shows when it fails.
step() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "web-build: failed: $*" >&2
    return 1
  fi
  rm -f "$log"
}

echo "web-build: the WebAssembly module"
step emcmake cmake -S web -B $out/wasm -G Ninja -Wno-dev -DZEMSNAP_WERROR=ON \
  -DZEMSNAP_WEB_OUTPUT_DIR="$PWD/web/package/dist"
step cmake --build $out/wasm -j "$jobs"

echo "web-build: zemsnap"
step cmake -S . -B $out/zemsnap -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEMSNAP_WERROR=ON \
  -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_VIEWER=OFF
step cmake --build $out/zemsnap -j "$jobs" --target zemsnap

node web/tools/build-site.mjs --zemsnap $out/zemsnap/bin/zemsnap \
  --drawings "${ZEMSNAP_DRAWINGS:-../shared/drawings}" --out $out/site
