// The engine through the JavaScript API against zemsnap replay (the native
// library under the command-line host) on the same scenes: generated ones,
// and every shared drawing with a cursor path over it. Every record must
// agree: each move's kind, tool, position, points, polyline sections and arcs
// with their parts, each tracking point acquired and released, each base
// point set or cleared, and the trace list after each event
// (positions on polar lines within the few units in the last place that the
// two C libraries' sin and cos differ by; see support/replay.mjs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { extname, join } from 'node:path';
import { describe, test } from 'node:test';

import { zemsnap } from './support/package.mjs';
import { extentsOf, mulberry32 } from './support/random.mjs';
import { differences, replayInJs, replayNatively, zemsnapProgram } from './support/replay.mjs';
import { cursorPath, generatedScene } from './support/scenes.mjs';

const { createEngine } = zemsnap;
const drawings = process.env.ZEMSNAP_DRAWINGS ?? new URL('../../../shared/drawings', import.meta.url).pathname;
const GENERATED_SCENES = Number(process.env.ZEMSNAP_WEB_SCENES ?? 300);
const DRAWING_EVENTS = 600;

describe('the JavaScript engine replays as zemsnap replay does', () => {
  test('the comparison sees a wrong id, section, part, kind, position or base point', async () => {
    const scene = generatedScene(3);
    const native = replayNatively(scene);
    const at = native.findIndex((r) => r.type === 2);
    const tampered = [
      (r) => (r.lines[0][0] += 1),
      (r) => (r.lines[0][1] += 1),
      (r) => (r.type = 3),
      (r) => (r.pos[0] += 1e-12),
    ];
    for (const tamper of tampered) {
      const js = structuredClone(native);
      tamper(js[at]);
      assert.equal(differences(native, js).length, 1, String(tamper));
    }
    assert.equal(differences(native, native.slice(0, -1)).length, 1);
    // On a scene with arcs: an arc's id or part, and a base point.
    const curved = replayNatively(generatedScene(4));
    const onArc = curved.findIndex((r) => r.arcs?.length > 0);
    const base = curved.findIndex((r) => Array.isArray(r.base));
    for (const [at, tamper] of [
      [onArc, (r) => (r.arcs[0][0] += 1)],
      [onArc, (r) => (r.arcs[0][1] += 1)],
      [base, (r) => (r.base[1] += 1e-12)],
    ]) {
      assert.ok(at >= 0);
      const js = structuredClone(curved);
      tamper(js[at]);
      assert.equal(differences(curved, js).length, 1, String(tamper));
    }
  });

  test(`on ${GENERATED_SCENES} generated scenes`, async () => {
    const kinds = new Set();
    for (let seed = 1; seed <= GENERATED_SCENES; ++seed) {
      const scene = generatedScene(seed);
      const native = replayNatively(scene);
      const found = differences(native, await replayInJs(createEngine, scene));
      assert.deepEqual(found, [], `seed ${seed}:\n${found.join('\n')}`);
      for (const r of native) if ('move' in r) kinds.add(r.type);
    }
    // The scenes reach every snap kind of the full tool set, and those with
    // arcs every kind of the set of all tools, tangent and perpendicular
    // from the base point included.
    assert.deepEqual(
      [...kinds].sort((a, b) => a - b),
      [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22],
    );
  });

  const files = existsSync(drawings)
    ? readdirSync(drawings).filter((name) => extname(name).toLowerCase() === '.dxf').sort()
    : [];
  test('the shared drawings are there', () => assert.ok(files.length > 0, `no drawings in ${drawings}`));
  for (const name of files) {
    test(`on ${name}`, async () => {
      const imported = JSON.parse(
        // Straight scenes: the drawing's arcs and circles as chords.
        execFileSync(zemsnapProgram, ['import', join(drawings, name), '--curves', 'chords'], {
          encoding: 'utf8',
          maxBuffer: 1 << 28,
          stdio: ['ignore', 'pipe', 'ignore'],
        }),
      );
      // The aperture of 8 pixels on a 1000-pixel view of the whole drawing.
      const box = extentsOf(imported.polylines.flat().concat(imported.points));
      const aperture = (Math.max(box.width, box.height) / 1000) * 8;
      const events = cursorPath(mulberry32(7), imported, DRAWING_EVENTS, { aperture });
      const scene = { ...imported, aperture, events };
      const native = replayNatively(scene);
      assert.ok(native.some((r) => 'move' in r && r.type !== 0), 'the path snaps somewhere');
      const found = differences(native, await replayInJs(createEngine, scene));
      assert.deepEqual(found, [], found.join('\n'));
    });
  }
});
