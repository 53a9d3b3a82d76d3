// The engine's life through the JavaScript API: tracking points acquired by
// the dwell timer that advance drives, entities updated and removed by id,
// settings, events, independence of engines, errors that change nothing, and
// a heap that stays put.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { packageEntry, zemsnap } from './support/package.mjs';

const { createEngine, heapStats, toolSets } = zemsnap;

async function withEngine(options, run) {
  const engine = await createEngine(options);
  try {
    return await run(engine);
  } finally {
    engine.dispose();
  }
}

// Records every 'trace' event as "add x,y" or "remove x,y".
function traceLog(engine) {
  const log = [];
  engine.on('trace', ({ type, x, y }) => log.push(`${type} ${x},${y}`));
  return log;
}

describe('tracking through advance', () => {
  test('the second 500 ms tick after a snap on a vertex acquires it, the next rest there releases it', () =>
    withEngine({}, (engine) => {
      engine.addPolyline([0, 0, 10, 0]);
      const log = traceLog(engine);
      engine.snap(9.9, 0.1, 0.5);
      engine.advance(999); // the tick at 500
      assert.deepEqual(log, []);
      engine.advance(1); // the tick at 1000
      assert.deepEqual(log, ['add 10,0']);
      assert.deepEqual(engine.tracePoints, [{ x: 10, y: 0 }]);
      engine.advance(5000); // resting on: only counts
      assert.deepEqual(log, ['add 10,0']);
      engine.snap(10.1, -0.1, 0.5);
      engine.advance(1000);
      assert.deepEqual(log, ['add 10,0', 'remove 10,0']);
      assert.deepEqual(engine.tracePoints, []);
    }));

  test('the timer keeps its phase: a snap just before a tick acquires at the next one', () =>
    withEngine({}, (engine) => {
      engine.addPoint(2, 2);
      const log = traceLog(engine);
      engine.advance(400);
      engine.snap(2, 2, 1);
      engine.advance(100); // tick at 500: the first step
      engine.advance(499);
      assert.deepEqual(log, []);
      engine.advance(1); // tick at 1000: the second
      assert.deepEqual(log, ['add 2,2']);
    }));

  test('any snap restarts the count; a miss, a midpoint or a foot acquires nothing', () =>
    withEngine({}, (engine) => {
      engine.addPolyline([0, 0, 10, 0]);
      const log = traceLog(engine);
      engine.snap(0.1, 0.1, 0.5);
      engine.advance(500);
      engine.snap(0.1, 0.2, 0.5); // the mouse moved: counting starts again
      engine.advance(500);
      assert.deepEqual(log, []);
      engine.advance(500);
      assert.deepEqual(log, ['add 0,0']);
      for (const [x, y] of [
        [5, 0.1], // midpoint
        [3, 0.2], // foot
        [50, 50], // nothing
      ]) {
        engine.snap(x, y, 0.5);
        engine.advance(2000);
      }
      assert.deepEqual(log, ['add 0,0']);
    }));

  test('maxTrace keeps the newest points; clearTracePoints drops all without events', () =>
    withEngine({ maxTrace: 2 }, (engine) => {
      engine.addPolyline([0, 0, 10, 0, 10, 10]);
      const log = traceLog(engine);
      for (const [x, y] of [
        [0, 0],
        [10, 0],
        [10, 10],
      ]) {
        engine.snap(x, y, 0.5);
        engine.advance(1000);
      }
      assert.deepEqual(log, ['add 0,0', 'add 10,0', 'remove 0,0', 'add 10,10']);
      assert.deepEqual(engine.tracePoints, [
        { x: 10, y: 0 },
        { x: 10, y: 10 },
      ]);
      engine.clearTracePoints();
      assert.deepEqual(engine.tracePoints, []);
      assert.equal(log.length, 4);
    }));

  test('a tab asleep for days is one long advance', () =>
    withEngine({}, (engine) => {
      engine.addPoint(1, 1);
      const log = traceLog(engine);
      engine.snap(1, 1, 0.5);
      engine.advance(3 * 24 * 3600 * 1000);
      assert.deepEqual(log, ['add 1,1']);
    }));
});

describe('entities by id', () => {
  test('ids are never reused; remove and has agree', () =>
    withEngine({}, (engine) => {
      const a = engine.addPoint(0, 0);
      const b = engine.addPolyline([1, 1, 2, 2]);
      engine.remove(a);
      const c = engine.addPoint(5, 5);
      assert.deepEqual(new Set([a, b, c]).size, 3);
      assert.equal(engine.has(a), false);
      assert.equal(engine.has(b) && engine.has(c), true);
      assert.equal(engine.size, 2);
      engine.remove([b, c]);
      assert.equal(engine.size, 0);
      assert.equal(engine.snap(5, 5, 1), null);
    }));

  test('removing an entity releases its tracking points, and nothing else', () =>
    withEngine({}, (engine) => {
      const a = engine.addPolyline([0, 0, 10, 0]);
      const b = engine.addPolyline([20, 0, 30, 0]);
      const log = traceLog(engine);
      for (const x of [10, 30]) {
        engine.snap(x, 0, 0.5);
        engine.advance(1000);
      }
      engine.remove(a);
      assert.deepEqual(log, ['add 10,0', 'add 30,0', 'remove 10,0']);
      assert.deepEqual(engine.tracePoints, [{ x: 30, y: 0 }]);
      assert.equal(engine.snap(35, 0.1, 0.5).kind, 'extension');
      assert.equal(engine.snap(35, 0.1, 0.5).entities[0].id, b);
    }));

  test('updating moves the entity and releases the tracking points acquired on it', () =>
    withEngine({}, (engine) => {
      const p = engine.addPoint(1, 1);
      const l = engine.addPolyline([0, 0, 10, 0]);
      const log = traceLog(engine);
      engine.snap(10, 0, 0.5);
      engine.advance(1000);
      engine.updatePolyline(l, [[0, 0], [20, 0]]);
      assert.deepEqual(log, ['add 10,0', 'remove 10,0']);
      assert.equal(engine.snap(19.9, 0, 0.5).kind, 'vertex');
      assert.equal(engine.snap(10, 0.1, 0.5).kind, 'midpoint');
      engine.updatePoint(p, 7, 7);
      assert.deepEqual(engine.snap(7, 7.1, 0.5).entities, [{ id: p, kind: 'point' }]);
    }));

  test('a snap result pending its dwell does not acquire after its entity changed', () =>
    withEngine({}, (engine) => {
      const p = engine.addPoint(1, 1);
      const log = traceLog(engine);
      engine.snap(1, 1, 0.5);
      engine.advance(500);
      engine.updatePoint(p, 4, 4);
      engine.advance(1000);
      assert.deepEqual(log, []);
    }));

  test('clear removes every entity and their tracking points', () =>
    withEngine({}, (engine) => {
      engine.addPolyline([0, 0, 10, 0]);
      engine.snap(10, 0, 0.5);
      engine.advance(1000);
      const log = traceLog(engine);
      engine.clear();
      assert.deepEqual(log, ['remove 10,0']);
      assert.equal(engine.size, 0);
    }));

  test('a range of the buffer removed at once releases its points in trace order', () =>
    withEngine({}, (engine) => {
      const ids = [0, 10, 20].map((x) => engine.addPolyline([x, 0, x + 5, 0]));
      for (const x of [25, 5]) {
        engine.snap(x, 0, 0.5);
        engine.advance(1000);
      }
      const log = traceLog(engine);
      engine.remove(ids);
      assert.deepEqual(log, ['remove 25,0', 'remove 5,0']);
    }));
});

describe('arcs', () => {
  const kindAt = (engine, x, y) => engine.snap(x, y, 0.5)?.kind ?? null;

  test('an arc runs from startDeg counterclockwise to endDeg; equal angles make the circle', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      // From 300 through 0 to 30 degrees: its midpoint at 345, quadrant 0 covered, 90 not.
      engine.addArc(0, 0, 5, 300, 30);
      const mid = [5 * Math.cos((345 * Math.PI) / 180), 5 * Math.sin((345 * Math.PI) / 180)];
      assert.equal(kindAt(engine, mid[0] + 0.1, mid[1]), 'arcMidpoint');
      assert.equal(kindAt(engine, 5.1, 0.1), 'quadrant');
      assert.equal(kindAt(engine, 0.1, 4.9), null);
      assert.equal(kindAt(engine, -4.9, 0.1), null);
      engine.clear();
      // 90 to 90 (and 90 to 450) is the full circle: no ends, every quadrant.
      for (const end of [90, 450]) {
        const c = engine.addArc(0, 0, 5, 90, end);
        for (const [x, y] of [[0, 5], [5, 0], [0, -5], [-5, 0]]) assert.equal(kindAt(engine, x + 0.1, y + 0.1), 'quadrant');
        assert.equal(kindAt(engine, 0.1, 0), 'center');
        engine.remove(c);
      }
      // Huge angles are reduced before they meet: still an arc with all its points.
      engine.addArc(0, 0, 5, -1.7e308, 1.7e308);
      assert.equal(kindAt(engine, 0.1, 0), 'center');
      engine.addArc(20, 0, 5, 1e300, 1e300);
      assert.equal(kindAt(engine, 20, -4.9), 'quadrant');
    }));

  test('a circle whose curve is far from the cursor still offers its center', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      const c = engine.addArc(1000, -1000, 800);
      const a = engine.addArc(0, 0, 100, 10, 20); // the center far from the arc's box
      assert.deepEqual(engine.snap(1000.1, -999.9, 0.5).entities, [{ id: c, kind: 'arc', part: 'center' }]);
      assert.deepEqual(engine.snap(0.1, 0.1, 0.5).entities, [{ id: a, kind: 'arc', part: 'center' }]);
    }));

  test('an arc meeting the aperture anywhere on its curve is found: feet around a circle and an arc', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      const c = engine.addArc(3, -2, 7);
      const a = engine.addArc(-40, 25, 12.5, 200, 340);
      for (const [id, cx, cy, r, from, to] of [
        [c, 3, -2, 7, 0, 360],
        [a, -40, 25, 12.5, 200, 340],
      ]) {
        for (let deg = from + 7; deg < to - 7; deg += 11) {
          if (Math.abs((deg % 90) - 45) > 37) continue; // a quadrant point is nearer
          const t = (deg * Math.PI) / 180;
          const hit = engine.snap(cx + (r + 0.3) * Math.cos(t), cy + (r + 0.3) * Math.sin(t), 0.5);
          assert.equal(hit?.kind, 'nearCurve', `at ${deg} degrees`);
          assert.deepEqual(hit.entities, [{ id, kind: 'arc', part: 'curve' }]);
          assert.ok(Math.abs(Math.hypot(hit.x - cx, hit.y - cy) - r) < 1e-9);
        }
      }
    }));

  test('updating an arc and removing one release the tracking points acquired on them', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      const c = engine.addArc(0, 0, 5);
      const a = engine.addArc(20, 0, 5, 0, 90);
      const log = traceLog(engine);
      for (const [x, y] of [[0, 0], [20, 5]]) {
        engine.snap(x, y, 0.5);
        engine.advance(1000);
      }
      engine.updateArc(c, 0, 0, 5, 0, 180);
      assert.deepEqual(log, ['add 0,0', 'add 20,5', 'remove 0,0']);
      assert.equal(kindAt(engine, 5.1, 0.1), 'arcEnd', 'the update took');
      // Moved far off: found there and no longer here, so the buffer's index heard of it.
      engine.updateArc(c, 100, 100, 5, 0, 180);
      assert.equal(kindAt(engine, 100.1, 100.1), 'center');
      assert.equal(kindAt(engine, 5.1, 0.1), null);
      assert.equal(kindAt(engine, 20.1, 9), 'polar', "the other arc's end still tracks");
      engine.remove(a);
      assert.deepEqual(log, ['add 0,0', 'add 20,5', 'remove 0,0', 'remove 20,5']);
      assert.deepEqual(engine.tracePoints, []);
      assert.equal(kindAt(engine, 20.1, 9), null);
    }));

  test('a tracking result from an arc pending its dwell acquires nothing once the arc is gone', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      const c = engine.addArc(0, 0, 5);
      const log = traceLog(engine);
      engine.snap(0, 0, 0.5);
      engine.advance(1000);
      assert.equal(kindAt(engine, 0.1, 8), 'polar');
      engine.advance(250);
      engine.remove(c);
      engine.advance(1000);
      assert.deepEqual(log, ['add 0,0', 'remove 0,0']);
      assert.equal(engine.size, 0);
    }));

  test('one id counter for points, polylines and arcs', () =>
    withEngine({}, (engine) => {
      const ids = [engine.addPoint(0, 0), engine.addArc(0, 0, 1), engine.addPolyline([0, 0, 1, 1]), engine.addArc(1, 1, 1, 0, 90)];
      assert.deepEqual(ids, [0, 1, 2, 3]);
      engine.remove([ids[1], ids[3], ids[0]]);
      assert.deepEqual([0, 1, 2, 3].map((id) => engine.has(id)), [false, false, true, false]);
      assert.equal(engine.addArc(5, 5, 2), 4);
    }));
});

describe('settings and events', () => {
  test('tool sets by name; setting the same set again keeps the tracking points', async () => {
    assert.deepEqual(await toolSets(), ['full', 'simple', 'all']);
    await withEngine({}, (engine) => {
      engine.addPoint(0, 0);
      engine.snap(0, 0, 1);
      engine.advance(1000);
      const log = traceLog(engine);
      engine.toolSet = 'full';
      assert.deepEqual(log, []);
      engine.toolSet = 'simple'; // its tools are new: points acquired by the old ones go
      assert.deepEqual(log, ['remove 0,0']);
      assert.equal(engine.toolSet, 'simple');
    });
  });

  test('each engine has its own polar step', async () => {
    const steep = await createEngine({ angleStep: 45 });
    const square = await createEngine();
    try {
      for (const engine of [steep, square]) {
        engine.addPolyline([-10, 0, 0, 0]);
        engine.snap(0, 0, 0.5);
        engine.advance(1000);
      }
      // Interleaved: the 45-degree line exists for one engine only.
      assert.equal(steep.snap(5, 5.1, 0.5)?.kind, 'polar');
      assert.equal(square.snap(5, 5.1, 0.5), null);
      assert.equal(steep.snap(5.1, 5, 0.5)?.kind, 'polar');
      assert.equal(steep.angleStep, 45);
      assert.equal(square.angleStep, 90);
    } finally {
      steep.dispose();
      square.dispose();
    }
  });

  test('every listener hears every event; one that throws is rethrown afterwards', () =>
    withEngine({}, (engine) => {
      engine.addPoint(0, 0);
      const heard = [];
      engine.on('trace', () => {
        throw new Error('listener failed');
      });
      const stop = engine.on('trace', (e) => heard.push(e.type));
      engine.snap(0, 0, 1);
      assert.throws(() => engine.advance(1000), /listener failed/);
      assert.deepEqual(heard, ['add']);
      assert.deepEqual(engine.tracePoints, [{ x: 0, y: 0 }]);
      stop();
      assert.throws(() => engine.remove(0), /listener failed/);
      assert.deepEqual(heard, ['add']);
      assert.equal(engine.size, 0);
    }));
});

describe('the base point', () => {
  // From (10, 0) a line touches the circle of radius 5 about the origin at
  // (2.5, 4.33...); the cursor rests next to that point.
  const nearTangent = [2.6, 4.4];

  test('set, read and cleared; it holds across snaps and tool set changes', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      engine.addArc(0, 0, 5);
      assert.equal(engine.basePoint, null);
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'nearCurve');
      engine.setBasePoint(10, 0);
      assert.deepEqual(engine.basePoint, { x: 10, y: 0 });
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'tangent');
      engine.toolSet = 'full';
      engine.toolSet = 'all';
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'tangent');
      engine.clearBasePoint();
      assert.equal(engine.basePoint, null);
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'nearCurve');
      engine.clearBasePoint(); // clearing none is nothing
      engine.basePoint = { x: 10, y: 0 };
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'tangent');
      engine.basePoint = null;
      assert.equal(engine.basePoint, null);
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'nearCurve');
    }));

  test('inside the circle there is no tangent, and on it the base point itself', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      engine.addArc(0, 0, 5);
      engine.setBasePoint(1, 1);
      assert.notEqual(engine.snap(...nearTangent, 0.5)?.kind, 'tangent');
      engine.setBasePoint(3, 4);
      const hit = engine.snap(3.1, 4.1, 0.5);
      assert.equal(hit?.kind, 'tangent');
      assert.deepEqual([hit.x, hit.y], [3, 4]);
    }));

  test('an arc offers only the tangent points it covers', () =>
    withEngine({ toolSet: 'all' }, (engine) => {
      engine.addArc(0, 0, 5, 0, 90);
      engine.setBasePoint(10, 0);
      assert.equal(engine.snap(...nearTangent, 0.5)?.kind, 'tangent');
      assert.notEqual(engine.snap(nearTangent[0], -nearTangent[1], 0.5)?.kind, 'tangent');
    }));

  test('the full and simple sets ignore it', () =>
    withEngine({}, (engine) => {
      engine.addPolyline([0, 0, 10, 0]);
      engine.setBasePoint(3, 5);
      for (const toolSet of ['full', 'simple']) {
        engine.toolSet = toolSet;
        const hit = engine.snap(3.1, 0.1, 0.5); // the foot of the cursor, not of the base point
        assert.deepEqual([hit?.kind, hit?.x], ['perpendicular', 3.1], toolSet);
      }
    }));

  test('each engine has its own', async () => {
    const [a, b] = [await createEngine({ toolSet: 'all' }), await createEngine({ toolSet: 'all' })];
    try {
      a.setBasePoint(10, 0);
      for (const engine of [a, b]) engine.addArc(0, 0, 5);
      assert.equal(a.snap(...nearTangent, 0.5)?.kind, 'tangent');
      assert.equal(b.snap(...nearTangent, 0.5)?.kind, 'nearCurve');
      assert.equal(b.basePoint, null);
    } finally {
      a.dispose();
      b.dispose();
    }
  });
});

describe('errors', () => {
  // Each bad call throws its class and message and changes nothing: the
  // engine answers a probe as before and holds the same entities.
  const bad = [
    [(e) => e.addPoint(NaN, 0), RangeError, /addPoint: x must be a finite number, got NaN/],
    [(e) => e.addPoint(0, '1'), TypeError, /addPoint: y must be a number, got "1"/],
    [(e) => e.addPolyline([1, 2, 3]), RangeError, /even number of coordinates, got 3/],
    [(e) => e.addPolyline([1, 2, Infinity, 4]), RangeError, /addPolyline: coordinate 2 is not a finite number/],
    [(e) => e.addPolyline(new Float64Array([0, 0, 1, NaN])), RangeError, /coordinate 3 is not a finite/],
    [(e) => e.addPolyline([[1, 2], [3]]), TypeError, /vertex 1 must be an \[x, y\] pair/],
    [(e) => e.addPolyline([0, '0']), TypeError, /coordinate 1 must be a number/],
    [(e) => e.addPolyline(null), TypeError, /vertices must be an array/],
    [(e) => e.addPolyline(42), TypeError, /vertices must be an array/],
    [(e, ids) => e.updatePoint(ids.line, 1, 1), RangeError, /updatePoint: no point has id 1/],
    [(e) => e.updatePolyline(99, [0, 0]), RangeError, /no polyline has id 99/],
    [(e, ids) => e.updatePolyline(ids.line, [0, NaN]), RangeError, /coordinate 1 is not a finite/],
    [(e) => e.updatePoint(-1, 0, 0), TypeError, /an id is a whole number/],
    [(e) => e.remove(99), RangeError, /remove: no entity has id 99/],
    [(e, ids) => e.remove([ids.point, 99]), RangeError, /no entity has id 99/],
    [(e, ids) => e.remove([ids.point, ids.point]), RangeError, /listed twice/],
    [(e) => e.remove(1.5), TypeError, /an id is a whole number/],
    [(e) => e.updatePoint(2 ** 32, 0, 0), RangeError, /no entity has id 4294967296/],
    [(e) => e.addPolyline(new BigInt64Array(2)), TypeError, /vertices must be an array/],
    [(e) => e.snap(0, NaN, 1), RangeError, /snap: y must be a finite number/],
    [(e) => e.snap(0, 0, -1), RangeError, /aperture must be a finite number, 0 or more \(got -1\)/],
    [(e) => e.snap(0, 0), RangeError, /aperture must be a finite number/],
    [(e) => e.advance(-5), RangeError, /advance: ms must be a finite number/],
    [(e) => e.advance(Infinity), RangeError, /advance: ms must be a finite number/],
    [(e) => (e.toolSet = 'curves'), RangeError, /unknown tool set "curves" \(there are "full", "simple", "all"\)/],
    [(e) => e.addArc(0, 0, 0), RangeError, /addArc: the radius must be more than 0, got 0/],
    [(e) => e.addArc(0, 0, -2, 0, 90), RangeError, /addArc: the radius must be more than 0, got -2/],
    [(e) => e.addArc(NaN, 0, 1), RangeError, /addArc: cx must be a finite number, got NaN/],
    [(e) => e.addArc(0, 0, 1, 0, Infinity), RangeError, /addArc: endDeg must be a finite number, got Infinity/],
    [(e) => e.addArc(0, 0, 1, 90), TypeError, /addArc: expected \(cx, cy, r\) .* got 4 arguments/],
    [(e) => e.addArc(0, 0), TypeError, /addArc: expected .* got 2 arguments/],
    [(e) => e.addArc([0, 0, 1]), TypeError, /addArc: expected .* got 1 arguments/],
    [(e) => e.addArc(0, 0, '1'), TypeError, /addArc: r must be a number, got "1"/],
    [(e, ids) => e.updateArc(ids.line, 0, 0, 1), RangeError, /updateArc: no arc has id 1/],
    [(e, ids) => e.updateArc(ids.arc, 0, 0, NaN), RangeError, /updateArc: r must be a finite number, got NaN/],
    [(e, ids) => e.updateArc(ids.arc, 0, 0, 1, 0, 90, 180), TypeError, /updateArc: expected .* got 6 arguments/],
    [(e, ids) => e.updatePolyline(ids.arc, [0, 0]), RangeError, /updatePolyline: no polyline has id 2/],
    [(e) => (e.toolSet = 2), TypeError, /toolSet: expected a name/],
    [(e) => (e.angleStep = NaN), RangeError, /angleStep: expected a finite number/],
    [(e) => (e.maxTrace = 0), RangeError, /maxTrace: expected a whole number of 1 or more, got 0/],
    [(e) => (e.maxTrace = 2.5), RangeError, /maxTrace: expected a whole number/],
    [(e) => e.setBasePoint(NaN, 0), RangeError, /setBasePoint: x must be a finite number, got NaN/],
    [(e) => e.setBasePoint(0, -Infinity), RangeError, /setBasePoint: y must be a finite number, got -Infinity/],
    [(e) => e.setBasePoint('1', 0), TypeError, /setBasePoint: x must be a number, got "1"/],
    [(e) => e.setBasePoint(1), TypeError, /setBasePoint: y must be a number, got undefined/],
    [(e) => (e.basePoint = { x: 0, y: NaN }), RangeError, /basePoint: y must be a finite number, got NaN/],
    [(e) => (e.basePoint = [1, 2]), TypeError, /basePoint: expected \{ x, y \} or null, got an array of 2/],
    [(e) => (e.basePoint = undefined), TypeError, /basePoint: expected \{ x, y \} or null, got undefined/],
    [(e) => e.on('move', () => {}), TypeError, /on: unknown event "move"/],
    [(e) => e.on('trace', 'not a function'), TypeError, /the listener must be a function/],
  ];

  test('bad input throws a clear error and leaves the engine as it was', () =>
    withEngine({}, (engine) => {
      const ids = { point: engine.addPoint(3, 3), line: engine.addPolyline([0, 0, 10, 0]), arc: engine.addArc(20, 20, 2) };
      engine.snap(10, 0, 0.5);
      engine.advance(1000);
      engine.setBasePoint(1, 1);
      const probe = () =>
        JSON.stringify([
          engine.size,
          engine.tracePoints,
          engine.basePoint,
          engine.snap(3, 3.1, 0.5),
          engine.snap(15, 0.1, 0.5),
        ]);
      const before = probe();
      for (const [call, type, message] of bad) {
        assert.throws(() => call(engine, ids), (error) => error instanceof type && message.test(error.message));
        assert.equal(probe(), before, `after ${call}`);
      }
      assert.equal(engine.toolSet, 'full');
      assert.equal(engine.maxTrace, 7);
      assert.equal(engine.has(ids.point + 2 ** 32), false);
    }));

  test('unknown options and calls after dispose throw', async () => {
    await assert.rejects(createEngine({ aperture: 2 }), /unknown option "aperture"/);
    await assert.rejects(createEngine({ toolSet: 'none' }), /unknown tool set "none"/);
    const engine = await createEngine();
    engine.dispose();
    engine.dispose();
    assert.equal(engine.disposed, true);
    assert.throws(() => engine.snap(0, 0, 1), /snap: the engine has been disposed/);
    assert.throws(() => engine.addPoint(0, 0), /disposed/);
  });

  test('a module that cannot be loaded is an error naming the cause, and a later load still works', async () => {
    // A fresh instance of the package, which has loaded nothing yet.
    const fresh = await import(`${pathToFileURL(packageEntry)}?fresh`);
    await assert.rejects(fresh.init(new Uint8Array([0, 1, 2, 3])), /cannot load the WebAssembly module/);
    // A module that compiles but cannot be instantiated (it imports zz.f).
    const importsMissing = new Uint8Array([
      0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
      0x02, 0x08, 0x01, 0x02, 0x7a, 0x7a, 0x01, 0x66, 0x00, 0x00,
    ]);
    await assert.rejects(fresh.init(importsMissing), /cannot load the WebAssembly module/);
    const engine = await fresh.createEngine();
    assert.equal(engine.addPoint(1, 2), 0);
    engine.dispose();
  });
});

describe('memory', () => {
  test('snapping, acquiring and releasing leave the heap where it was', () =>
    withEngine({ angleStep: 15, toolSet: 'all' }, async (engine) => {
      for (let k = 0; k < 50; ++k) engine.addPolyline([k, 0, k + 0.5, 1, k + 1, 0]);
      // Circles and arcs, whose centers, quadrant points and ends track too.
      for (let k = 0; k < 50; k += 5) engine.addArc(k + 0.5, 0.5, 0.6, k % 10 === 0 ? 0 : 30, k % 10 === 0 ? 0 : 200);
      const cursor = (k) => [(k * 7.31) % 50, ((k * 3.17) % 3) - 1];
      const run = (n) => {
        for (let k = 0; k < n; ++k) {
          const [x, y] = cursor(k);
          engine.snap(x, y, 0.4);
          if (k % 97 === 0) engine.advance(1000);
        }
      };
      // Measured with no tracking points, whose own records come and go.
      // Every scratch array at its working size, and every arc's part lines
      // made (an arc makes each at its first tracking point there, and keeps it).
      run(20000);
      engine.clearTracePoints();
      const before = await heapStats();
      run(20000);
      engine.clearTracePoints();
      const after = await heapStats();
      assert.equal(after.inUse, before.inUse);
      assert.equal(after.memory, before.memory);
    }));
});
