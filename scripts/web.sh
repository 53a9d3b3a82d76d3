#!/usr/bin/env bash
# The page: installs what is missing, builds the package and the example
# scenes, and serves the page on this machine (PORT, default 8080). Open the
# address it prints in a browser; Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web-build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xdg-open >/dev/null 2>&1; then
  (sleep 1 && xdg-open "http://127.0.0.1:${PORT:-8080}/" >/dev/null 2>&1 || true) &
fi
exec node web/tools/serve.mjs build-web/site --port "${PORT:-8080}"
