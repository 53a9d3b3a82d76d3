#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (with the
# project's .clang-format) makes of it. `scripts/check-format.sh --fix`
# reformats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
echo "format check: ${#files[@]} files formatted"
