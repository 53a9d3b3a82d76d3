#!/usr/bin/env bash
# Installs what is missing, builds zemsnap-viewer and starts it. Arguments go
# to the viewer: a DXF drawing or a scene file (none opens the built-in demo
# plan), --aperture PX, --chord-tolerance UNITS. Paths are taken relative to
# the folder you run it from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-gui" -G Ninja -DZEMSNAP_BUILD_TESTS=OFF -DZEMSNAP_BUILD_VIEWER=ON >/dev/null
cmake --build "$root/build-gui" --target zemsnap-viewer -j "$(nproc)" >/dev/null
exec "$root/build-gui/bin/zemsnap-viewer" "$@"
