#!/usr/bin/env bash
# Tests the web side: builds the package and the page (scripts/web-build.sh,
# which installs what is missing), checks index.d.ts with TypeScript, packs
# the package with npm pack and installs the tarball offline into an empty
# folder, and runs Node's test runner over that installed package: the API on
# small fixtures, the comparison with zemsnap replay on generated scenes and
# on every shared drawing, and the page in headless Chromium.
#
# ZEMSNAP_SCREENSHOT names where the page test's picture goes (default
# build-web/page.png; docs/web.png is made with it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/web-build.sh

echo "web-test: npm ci (playwright-core, typescript)"
(cd web && npm ci --no-audit --no-fund --loglevel=error)

echo "web-test: index.d.ts"
node web/node_modules/typescript/bin/tsc -p web/test/types

echo "web-test: npm pack, and an offline install into an empty folder"
rm -f build-web/zemsnapmng-*.tgz
tarball=$root/build-web/$(cd build-web && npm pack "$root/web/package" --silent)
contents=$(tar -tzf "$tarball" | sort)
sed 's/^/  /' <<<"$contents"
for f in package/index.js package/index.d.ts package/dist/zemsnap-core.mjs package/dist/zemsnap-core.wasm \
         package/README.md package/LICENSE package/package.json; do
  grep -qx "$f" <<<"$contents" || { echo "web-test: $f is missing from the tarball" >&2; exit 1; }
done
consumer=$(mktemp -d)
trap 'rm -rf "$consumer"' EXIT
(cd "$consumer" && npm init -y >/dev/null && npm install --offline --no-audit --no-fund --loglevel=error "$tarball")
(cd "$consumer" && node --input-type=module -e "
  import { createEngine } from 'zemsnapmng';
  const engine = await createEngine();
  engine.addPolyline([0, 0, 10, 0]);
  const hit = engine.snap(9.9, 0.1, 0.5);
  if (hit?.kind !== 'vertex') throw new Error('the installed package does not snap: ' + JSON.stringify(hit));
  console.log('  the installed package snaps in Node (ES module): ' + hit.kind + ' at ' + hit.x + ', ' + hit.y);
")

echo "web-test: node --test"
export ZEMSNAP_PACKAGE=$consumer/node_modules/zemsnapmng/index.js
export ZEMSNAP=$root/build-web/zemsnap/bin/zemsnap
export ZEMSNAP_SITE=$root/build-web/site
export ZEMSNAP_DRAWINGS=${ZEMSNAP_DRAWINGS:-$root/../shared/drawings}
cd web
node --test test/*.test.mjs
