#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds the example host
# against it twice: with find_package, and with add_subdirectory of the
# checkout. Both must snap to the vertex.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$work/lib" -G Ninja -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_APPS=OFF -DZEMSNAP_BUILD_VIEWER=OFF \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null
cmake --build "$work/lib" >/dev/null
cmake --install "$work/lib" >/dev/null

cmake -S examples/host -B "$work/installed" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/installed" >/dev/null
"$work/installed/host_example"

cmake -S examples/host -B "$work/subdir" -G Ninja -DZEMSNAP_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$work/subdir" >/dev/null
"$work/subdir/host_example"
echo "install check: passed"
