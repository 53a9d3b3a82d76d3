// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core. The mouse moves onto a vertex, rests until the dwell
// timer acquires it, follows its tracking line; the status line, the engine's
// tracking points and the pixels on the canvas must show each step. Then a
// picture of a real floor plan with two tracking points is taken.
//
// $ZEMSNAP_SITE is the site scripts/web-build.sh assembles (default
// build-web/site), $CHROMIUM the browser, $ZEMSNAP_SCREENSHOT where the
// picture goes (default build-web/page.png).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { serve } from '../tools/serve.mjs';

const buildWeb = new URL('../../build-web/', import.meta.url).pathname;
const site = process.env.ZEMSNAP_SITE ?? `${buildWeb}site`;
const screenshot = process.env.ZEMSNAP_SCREENSHOT ?? `${buildWeb}page.png`;
const REST_TIMEOUT_MS = 5000; // resting acquires after 0.5 to 1 s

let server;
let browser;
let page;

before(async () => {
  server = await serve(site);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    // Chromium's sandbox refuses to run as root.
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
  page = await browser.newPage({ viewport: { width: 1100, height: 720 } });
  const failures = [];
  page.on('pageerror', (error) => failures.push(error.message));
  page.on('requestfailed', (request) => failures.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.failures = failures;
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(scene) {
  await page.goto(`${server.url}?scene=${scene}`);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
}

// Where a drawing point is on the page, in CSS pixels.
const onScreen = (x, y) => page.evaluate(([x, y]) => window.zemsnapDemo.toScreen(x, y), [x, y]);
const status = () => page.textContent('#status');
const tracking = () => page.textContent('#tracking');

// The colour of the canvas at a page position, as [r, g, b].
const pixel = ({ x, y }) =>
  page.evaluate(
    ([x, y]) => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      const ratio = canvas.width / box.width;
      const data = canvas.getContext('2d').getImageData((x - box.left) * ratio, (y - box.top) * ratio, 1, 1).data;
      return [data[0], data[1], data[2]];
    },
    [x, y],
  );

describe('the page in Chromium', () => {
  test('loads the package and the example scenes from the site, and nothing fails', async () => {
    await open('demo.json');
    assert.match(await status(), /move the mouse over the drawing/);
    assert.equal(await tracking(), '0 tracking points');
    const examples = await page.$$eval('#example option', (options) => options.map((o) => o.value));
    assert.ok(examples.includes('demo.json') && examples.includes('floorplan.json'), examples.join(' '));
    assert.deepEqual(page.failures, []);
  });

  test('a vertex snaps, resting acquires it, its extension line follows', async () => {
    await open('demo.json');
    // The demo's inner wall: polyline 1, (16, 0) (16, 14) (28, 14).
    const corner = await onScreen(16, 14);
    await page.mouse.move(corner.x + 3, corner.y - 2);
    assert.match(await status(), /^vertex {3}\(16\.0+, 14\.0+\) {3}polyline 1 vertex 1$/);
    // The vertex marker: yellow, on the square around the corner.
    assert.deepEqual(await pixel({ x: corner.x + 6, y: corner.y }), [255, 190, 0]);

    await page.waitForFunction(() => window.zemsnapDemo.tracePoints.length === 1, null, { timeout: REST_TIMEOUT_MS });
    assert.deepEqual(await page.evaluate(() => window.zemsnapDemo.tracePoints), [{ x: 16, y: 14 }]);
    assert.equal(await tracking(), '1 tracking point');

    // Along the wall's extension, above the corner: the tracking line, from
    // the corner to the cursor, dashed green; the tracking point, magenta.
    const above = await onScreen(16, 19);
    await page.mouse.move(above.x + 2, above.y);
    assert.match(await status(), /^extension trace {3}\(16\.0+, 19\.\d+\) {3}tracking line from polyline 1 vertex 1$/);
    const mark = await onScreen(16, 14);
    assert.deepEqual(await pixel({ x: mark.x + 5, y: mark.y }), [255, 90, 220]);

    // Resting on the tracking point again releases it.
    await page.mouse.move(corner.x - 2, corner.y + 2);
    await page.waitForFunction(() => window.zemsnapDemo.tracePoints.length === 0, null, { timeout: REST_TIMEOUT_MS });
    assert.equal(await tracking(), '0 tracking points');
  });

  test('the keys switch the tool set and clear the tracking points', async () => {
    await open('demo.json');
    const corner = await onScreen(16, 14);
    await page.mouse.move(corner.x + 3, corner.y - 2);
    // The demo opens with every tool.
    assert.equal(await page.getAttribute('#all', 'aria-pressed'), 'true');
    await page.keyboard.press('t');
    assert.equal(await page.getAttribute('#full', 'aria-pressed'), 'true');
    assert.match(await status(), /^vertex/);
    await page.keyboard.press('t');
    assert.match(await status(), /^perpendicular foot/);
    assert.equal(await page.getAttribute('#simple', 'aria-pressed'), 'true');
    await page.keyboard.press('t');
    assert.equal(await page.getAttribute('#all', 'aria-pressed'), 'true');
    assert.match(await status(), /^vertex/);
    await page.waitForFunction(() => window.zemsnapDemo.tracePoints.length === 1, null, { timeout: REST_TIMEOUT_MS });
    await page.keyboard.press('c');
    assert.equal(await tracking(), '0 tracking points');
  });

  test('arcs: a circle\'s center snaps, rests into a tracking point, and its polar line follows', async () => {
    await open('arcs.json');
    assert.equal(await page.getAttribute('#all', 'aria-pressed'), 'true');
    // The bore, arc 8 of the scene, about (60, 35).
    const center = await onScreen(60, 35);
    await page.mouse.move(center.x + 2, center.y - 1);
    assert.match(await status(), /^center {3}\(60(\.0+)?, 35(\.0+)?\) {3}arc 8 center$/);
    // The marker's circle, yellow, off the crosshair; the bore's outline, drawn.
    const [r, g, b] = await pixel({ x: Math.round(center.x + 6 * Math.SQRT1_2), y: Math.round(center.y - 6 * Math.SQRT1_2) });
    assert.ok(r > 180 && g > 120 && b < 100, `the center marker's colour, got ${[r, g, b]}`);
    const rim = await pixel(await onScreen(60 + 16 * Math.SQRT1_2, 35 - 16 * Math.SQRT1_2));
    // (a 1-pixel line at 45 degrees covers part of the pixel; the background is 24, 26, 31)
    assert.ok(rim[0] + rim[1] + rim[2] > 150, `the bore's outline, got ${rim}`);
    await page.waitForFunction(() => window.zemsnapDemo.tracePoints.length === 1, null, { timeout: REST_TIMEOUT_MS });
    const above = await onScreen(60, 45);
    await page.mouse.move(above.x + 1, above.y);
    assert.match(await status(), /^polar trace .* tracking line from arc 8 center$/);
    const quadrant = await onScreen(44, 35);
    await page.mouse.move(quadrant.x - 1, quadrant.y + 1);
    assert.match(await status(), /^quadrant {3}\(44(\.0+)?, 35(\.0+)?\) {3}arc 8 quadrant2$/);
    assert.deepEqual(page.failures, []);
  });

  test('a click sets the base point, a tangent snaps from it, Escape clears it; a drag still pans', async () => {
    await open('arcs.json');
    const baseAt = await onScreen(92, 35); // off every entity, 32 from the bore's center
    await page.mouse.click(baseAt.x, baseAt.y);
    const base = await page.evaluate(() => window.zemsnapDemo.basePoint);
    assert.ok(Math.hypot(base.x - 92, base.y - 35) < 0.2, `the base point, got ${JSON.stringify(base)}`);
    assert.match(await page.textContent('#base'), /^base \(/);
    assert.deepEqual(await pixel({ x: baseAt.x + 2, y: baseAt.y + 2 }), [0, 215, 230]); // off the crosshair

    // Seen from (92, 35), the bore (radius 16 about (60, 35)) is touched 60
    // degrees from +x: at (68, 48.86).
    const touch = await onScreen(68, 35 + 16 * Math.sin(Math.PI / 3));
    await page.mouse.move(touch.x + 2, touch.y - 1);
    assert.match(await status(), /^tangent {3}\(68\.0+, 48\.\d+\) {3}arc 8 curve$/);
    const [r, g, b] = await pixel({ x: Math.round(touch.x + 8), y: Math.round(touch.y - 6) });
    assert.ok(r > 180 && g > 120 && b < 100, `the tangent marker's colour, got ${[r, g, b]}`);

    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.zemsnapDemo.basePoint), null);
    assert.equal(await page.textContent('#base'), 'no base point');
    assert.match(await status(), /^nearest on curve/);

    // A press, a move and a release pans and sets nothing.
    const before = await onScreen(60, 35);
    await page.mouse.move(baseAt.x, baseAt.y);
    await page.mouse.down();
    await page.mouse.move(baseAt.x + 40, baseAt.y + 10, { steps: 4 });
    await page.mouse.up();
    const moved = await onScreen(60, 35);
    assert.ok(Math.abs(moved.x - before.x - 40) < 1 && Math.abs(moved.y - before.y - 10) < 1, 'the view pans');
    assert.equal(await page.evaluate(() => window.zemsnapDemo.basePoint), null);
    assert.deepEqual(page.failures, []);
  });

  test('a scene file opens; one that names a DXF drawing is refused with the reason', async () => {
    await open('demo.json');
    const scene = { angleStep: 30, points: [[5, 5]], polylines: [[[0, 0], [10, 0], [10, 10]]] };
    await page.setInputFiles('#open', {
      name: 'mine.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify(scene)),
    });
    await page.waitForFunction(() => window.zemsnapDemo.scene.points.length === 1);
    assert.equal(await page.inputValue('#polar'), '30');
    const corner = await onScreen(10, 10);
    await page.mouse.move(corner.x - 2, corner.y + 1);
    assert.match(await status(), /^vertex {3}\(10(\.0+)?, 10(\.0+)?\) {3}polyline 0 vertex 2$/);

    await page.setInputFiles('#open', {
      name: 'plan.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify({ drawing: 'plan.dxf' })),
    });
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('cannot open'));
    assert.match(await status(), /cannot open plan\.json: its entities are in plan\.dxf: convert that with "zemsnap/);
    assert.equal(await page.evaluate(() => window.zemsnapDemo.scene.points.length), 1, 'the open scene stays');
  });

  test('a real floor plan: two tracking points and the crossing of their lines (the picture)', async () => {
    await open('floorplan.json');
    const scene = await page.evaluate(() => window.zemsnapDemo.scene);
    // Two corners of the garage: rest on each.
    const vertex = (x, y) =>
      scene.polylines.flat().find(([vx, vy]) => Math.abs(vx - x) < 0.001 && Math.abs(vy - y) < 0.001);
    const [a, b] = [vertex(-98.3648, 2.8224), vertex(-181.7729, -134.5529)];
    for (const [x, y] of [a, b]) {
      const at = await onScreen(x, y);
      const count = await page.evaluate(() => window.zemsnapDemo.tracePoints.length);
      await page.mouse.move(at.x + 1, at.y + 1);
      await page.waitForFunction((n) => window.zemsnapDemo.tracePoints.length === n + 1, count, {
        timeout: REST_TIMEOUT_MS,
      });
    }
    assert.equal(await tracking(), '2 tracking points');
    // Where a vertical line through one meets the horizontal through the other.
    const crossing = await onScreen(b[0], a[1]);
    await page.mouse.move(crossing.x + 2, crossing.y - 2);
    mkdirSync(dirname(screenshot), { recursive: true });
    await page.screenshot({ path: screenshot });
    assert.match(await status(), /^(polar x extension|trace intersection|polar x polar)|tracking lines from/);
    assert.deepEqual(page.failures, []);
  });
});
