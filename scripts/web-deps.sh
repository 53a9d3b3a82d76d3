#!/usr/bin/env bash
# Installs, from Debian's packages, what the WebAssembly build, the page and
# its browser test need and the machine lacks: Emscripten, Node.js with npm,
# and Chromium for the headless test. Run as root (or with sudo available).
# Idempotent. The C++ build's own packages come from scripts/install-deps.sh.
set -euo pipefail

packages=(emscripten chromium)
# Node.js may come from elsewhere (with its own npm); take Debian's only when
# there is none.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
