#!/usr/bin/env bash
# Installs, from Debian's packages, what the WebAssembly build, the page and
# its browser test need and the machine lacks: Emscripten, Chromium for the
# headless test, and Node.js with npm, with the C++ build's own packages
# (scripts/install-deps.sh). Run as root (or with sudo available). Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium)
# Node.js may come from elsewhere, with its own npm; Debian's only when there
# is none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
exec scripts/install-deps.sh "${packages[@]}"
