#!/usr/bin/env bash
# Installs what is missing, builds zemsnap and runs its built-in demo.
# Extra arguments go to `zemsnap demo` (for instance --svg demo.svg).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-demo -G Ninja -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_VIEWER=OFF >/dev/null
cmake --build build-demo --target zemsnap -j "$(nproc)" >/dev/null
exec build-demo/bin/zemsnap demo "$@"
