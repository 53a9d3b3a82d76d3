// The web benchmark: Snap per drawing natively (the engine behind the API,
// compiled natively), in Node and in headless Chromium, in one run on the
// same cases; the .wasm size gzipped; the heap over a million snaps. Prints
// a Markdown report (docs/web.md shows one). Run by scripts/web-bench.sh.
//
//   node web/bench/run.mjs --native BENCH --site SITE --out FOLDER [--snaps N]
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, cpus } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

import { chromium } from 'playwright-core';

import { createEngine, heapStats } from '../package/index.js';
import { serve } from '../tools/serve.mjs';
import { makeCase } from './cases.mjs';
import { measureCase } from './measure.mjs';

const here = new URL('.', import.meta.url).pathname;
const { values } = parseArgs({
  options: {
    native: { type: 'string' },
    site: { type: 'string' },
    out: { type: 'string' },
    snaps: { type: 'string', default: '1000000' },
  },
});
const out = values.out;
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'cases'), { recursive: true });

// The cases: every drawing among the site's example scenes.
const scenes = JSON.parse(readFileSync(join(values.site, 'scenes', 'index.json'), 'utf8')).filter(
  (s) => s.file !== 'demo.json',
);
const cases = scenes.map(({ file, title }) => {
  const scene = JSON.parse(readFileSync(join(values.site, 'scenes', file), 'utf8'));
  const testCase = makeCase(title, scene);
  const name = file.replace(/\.json$/, '');
  writeFileSync(join(out, 'cases', `${name}.json`), JSON.stringify(testCase));
  return { name, title, testCase, entities: scene.points.length + scene.polylines.length };
});

console.error('bench: native');
const caseFiles = cases.map((c) => join(out, 'cases', `${c.name}.json`));
const native = execFileSync(values.native, caseFiles, { encoding: 'utf8' })
  .trim()
  .split('\n')
  .map((line) => JSON.parse(line));

console.error('bench: Node');
const node = [];
for (const c of cases) node.push(await measureCase(createEngine, c.testCase, () => performance.now()));

console.error('bench: Chromium');
const site = join(out, 'site');
for (const file of ['index.js', 'dist/zemsnap-core.mjs', 'dist/zemsnap-core.wasm']) {
  cpSync(join(here, '..', 'package', file), join(site, 'zemsnapmng', file));
}
cpSync(join(here, 'bench.html'), join(site, 'index.html'));
cpSync(join(here, 'measure.mjs'), join(site, 'measure.mjs'));
cpSync(join(out, 'cases'), join(site, 'cases'), { recursive: true });
const server = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
let browserRun;
let browserVersion;
try {
  const page = await browser.newPage();
  browserVersion = browser.version();
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  browserRun = await page.evaluate((names) => window.runCases(names), cases.map((c) => c.name));
} finally {
  await browser.close();
  await server.close();
}

console.error(`bench: the heap over ${values.snaps} snaps`);
const heap = await heapOver(cases.find((c) => c.name === 'floorplan') ?? cases[0], Number(values.snaps));

const wasm = readFileSync(join(here, '..', 'package', 'dist', 'zemsnap-core.wasm'));
const glue = readFileSync(join(here, '..', 'package', 'dist', 'zemsnap-core.mjs'));
const api = readFileSync(join(here, '..', 'package', 'index.js'));
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const us = (v) => v.toFixed(v < 10 ? 2 : 1);
const ratio = (a, b) => `${(a / b).toFixed(2)}×`;
const isolated = browserRun.crossOriginIsolated ? ' (cross-origin isolated: 5 µs timer)' : '';
const report = [
  `Measured ${new Date().toISOString().slice(0, 10)} on ${cpus()[0].model.trim()} ` +
    `(${availableParallelism()} cores, shared), Node ${process.versions.node}, ` +
    `Chromium ${browserVersion} headless${isolated}.`,
  '',
  '| drawing | entities | native p50 | native p99 | Node p50 | Node p99 | Chromium p50 | Chromium p99 ' +
    '| Node p99 / native | Chromium p99 / native |',
  '|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|',
  ...cases.map((c, i) => {
    const [n, j, b] = [native[i], node[i], browserRun.results[i]];
    const times = [n.p50, n.p99, j.p50, j.p99, b.p50, b.p99].map(us).join(' | ');
    return `| ${c.title} | ${c.entities} | ${times} | ${ratio(j.p99, n.p99)} | ${ratio(b.p99, n.p99)} |`;
  }),
  '',
  `Times in microseconds per \`snap\`, over ${cases[0].testCase.cursors.length.toLocaleString('en')} cursor positions ` +
    `per drawing, each timed over ${cases[0].testCase.repeats} consecutive snaps.`,
  '',
  `Sizes: zemsnap-core.wasm ${kb(wasm.length)}, gzipped ${kb(gzipSync(wasm, { level: 9 }).length)}; ` +
    `zemsnap-core.mjs ${kb(glue.length)}, gzipped ${kb(gzipSync(glue, { level: 9 }).length)}; ` +
    `index.js ${kb(api.length)}, gzipped ${kb(gzipSync(api, { level: 9 }).length)}.`,
  '',
  `Heap over ${heap.snaps.toLocaleString('en')} snaps on ${heap.name} (three tracking points, cursors cycling ` +
    `over the case's 2,000): in use ${heap.before.inUse} bytes after the warm-up, ${heap.after.inUse} bytes ` +
    `after; the module's memory ${kb(heap.before.memory)} before, ${kb(heap.after.memory)} after.`,
];
console.log(report.join('\n'));

async function heapOver({ title, testCase }, snaps) {
  const engine = await createEngine();
  try {
    for (const p of testCase.points) engine.addPoint(p[0], p[1]);
    for (const line of testCase.polylines) engine.addPolyline(line);
    for (const [x, y] of testCase.acquire) {
      engine.snap(x, y, testCase.aperture);
      engine.advance(1000);
    }
    const { cursors, aperture } = testCase;
    for (const [x, y] of cursors) engine.snap(x, y, aperture);
    const before = await heapStats();
    for (let k = 0; k < snaps; ++k) {
      const [x, y] = cursors[k % cursors.length];
      engine.snap(x, y, aperture);
    }
    const after = await heapStats();
    return { name: title, snaps, before, after };
  } finally {
    engine.dispose();
  }
}
