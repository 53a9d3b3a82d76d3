// The engine through the JavaScript API against zemsnap replay (the native
// library under the command-line host) on the same scenes: generated ones,
// and every shared drawing with a cursor path over it. Every record must
// agree: each move's kind, tool, position, points and polyline sections, each
// tracking point acquired and released, and the trace list after each event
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

function assertSameReplay(scene) {
  return async () => {
    const native = replayNatively(scene);
    const js = await replayInJs(createEngine, scene);
    assert.ok(native.some((r) => 'move' in r && r.type !== 0), 'the scene snaps somewhere');
    const found = differences(native, js);
    assert.deepEqual(found, [], found.join('\n'));
  };
}

describe('the JavaScript engine replays as zemsnap replay does', () => {
  test(`on ${GENERATED_SCENES} generated scenes`, async () => {
    const kinds = new Set();
    for (let seed = 1; seed <= GENERATED_SCENES; ++seed) {
      const scene = generatedScene(seed);
      const native = replayNatively(scene);
      const found = differences(native, await replayInJs(createEngine, scene));
      assert.deepEqual(found, [], `seed ${seed}:\n${found.join('\n')}`);
      for (const r of native) if ('move' in r) kinds.add(r.type);
    }
    // The scenes reach every snap kind of the full tool set.
    assert.deepEqual([...kinds].sort((a, b) => a - b), [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12]);
  });

  const files = existsSync(drawings)
    ? readdirSync(drawings).filter((name) => extname(name).toLowerCase() === '.dxf').sort()
    : [];
  test('the shared drawings are there', () => assert.ok(files.length > 0, `no drawings in ${drawings}`));
  for (const name of files) {
    test(`on ${name}`, async () => {
      const imported = JSON.parse(
        execFileSync(zemsnapProgram, ['import', join(drawings, name)], {
          encoding: 'utf8',
          maxBuffer: 1 << 28,
          stdio: ['ignore', 'pipe', 'ignore'],
        }),
      );
      // The aperture of 8 pixels on a 1000-pixel view of the whole drawing.
      const box = extentsOf(imported.polylines.flat().concat(imported.points));
      const aperture = (Math.max(box.width, box.height) / 1000) * 8;
      const scene = { ...imported, aperture, events: cursorPath(mulberry32(7), imported, DRAWING_EVENTS, { aperture }) };
      await assertSameReplay(scene)();
    });
  }
});
