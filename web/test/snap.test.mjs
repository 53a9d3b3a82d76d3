// Every snap kind through the JavaScript API, each on a small drawing of its
// own: the kind by name and number, the position, the entities with their
// vertex or segment, and what the engine painted.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { zemsnap } from './support/package.mjs';

const { createEngine, SnapKind } = zemsnap;

// Rests on (x, y) until the dwell timer acquires a tracking point there.
function acquire(engine, x, y, aperture = 0.5) {
  const hit = engine.snap(x, y, aperture);
  assert.ok(hit !== null && (hit.kind === 'vertex' || hit.kind === 'point'), `nothing to acquire at ${x}, ${y}`);
  engine.advance(1000);
}

const marker = (name, x, y) => ({ type: 'marker', marker: name, x, y });
const line = (name, x1, y1, x2, y2) => ({ type: 'line', line: name, x1, y1, x2, y2 });
const polyline = (id, part, index) => ({ id, kind: 'polyline', part, index });

// A slanted segment ends at (10, 10): its tracking lines run at 45 and -45
// degrees, apart from the 90-degree polar lines. A second one ends at (30, 0).
function twoSlantedEnds(engine) {
  const a = engine.addPolyline([0, 0, 10, 10]);
  const b = engine.addPolyline([40, -10, 30, 0]);
  acquire(engine, 10, 10);
  acquire(engine, 30, 0);
  return [a, b];
}

// Each case: a drawing (returning the ids the expectation names), the cursor
// and aperture, and what the snap must give.
const cases = [
  {
    kind: 'point',
    setup: (e) => [e.addPoint(3, 3), e.addPolyline([3, 3, 8, 3])],
    cursor: [3.1, 2.9],
    expect: ([p, l]) => ({
      x: 3,
      y: 3,
      entities: [{ id: p, kind: 'point' }, polyline(l, 'vertex', 0)],
      draw: [marker('point', 3, 3)],
    }),
  },
  {
    kind: 'vertex',
    setup: (e) => [e.addPolyline([0, 0, 10, 0, 10, 5])],
    cursor: [9.8, 0.1],
    expect: ([l]) => ({ x: 10, y: 0, entities: [polyline(l, 'vertex', 1)], draw: [marker('vertex', 10, 0)] }),
  },
  {
    kind: 'midpoint',
    setup: (e) => [e.addPolyline(new Float64Array([0, 0, 10, 0, 10, 6]))],
    cursor: [10.2, 3.1],
    expect: ([l]) => ({ x: 10, y: 3, entities: [polyline(l, 'segment', 1)], draw: [marker('midpoint', 10, 3)] }),
  },
  {
    kind: 'intersection',
    setup: (e) => [e.addPolyline([[0, 0], [10, 10]]), e.addPolyline([[0, 6], [9, 0]])],
    cursor: [3.7, 3.5],
    expect: ([a, b]) => ({
      x: 3.6,
      y: 3.6,
      entities: [polyline(a, 'segment', 0), polyline(b, 'segment', 0)],
      draw: [marker('intersection', 3.6, 3.6)],
    }),
  },
  {
    kind: 'perpendicular',
    setup: (e) => [e.addPolyline([0, 0, 10, 0])],
    cursor: [3, 0.2],
    expect: ([l]) => ({ x: 3, y: 0, entities: [polyline(l, 'segment', 0)], draw: [marker('perpendicular', 3, 0)] }),
  },
  {
    kind: 'extension',
    setup: (e) => {
      const l = e.addPolyline([0, 0, 10, 0]);
      acquire(e, 10, 0);
      return [l];
    },
    cursor: [15, 0.1],
    expect: ([l]) => ({
      x: 15,
      y: 0,
      entities: [polyline(l, 'vertex', 1)],
      draw: [marker('tracking', 15, 0), line('extension', 10, 0, 15, 0)],
    }),
  },
  {
    kind: 'polar',
    setup: (e) => {
      const l = e.addPolyline([0, 0, 10, 10]);
      acquire(e, 10, 10);
      return [l];
    },
    cursor: [15, 10.1],
    expect: ([l]) => ({
      x: 15,
      y: 10,
      entities: [polyline(l, 'vertex', 1)],
      draw: [marker('tracking', 15, 10), line('polar', 10, 10, 15, 10)],
    }),
  },
  {
    kind: 'extensionIntersection',
    setup: (e) => {
      const l = e.addPolyline([0, 0, 10, 0]);
      const wall = e.addPolyline([15, -2, 15, 8]);
      acquire(e, 10, 0);
      return [l, wall];
    },
    cursor: [15.1, 0.1],
    expect: ([l, wall]) => ({
      x: 15,
      y: 0,
      entities: [polyline(wall, 'segment', 0), polyline(l, 'vertex', 1)],
      draw: [marker('intersection', 15, 0), line('extension', 10, 0, 15, 0)],
    }),
  },
  {
    kind: 'polarIntersection',
    setup: (e) => {
      const l = e.addPolyline([0, 0, 10, 10]);
      const wall = e.addPolyline([5, 20, 25, 20]);
      acquire(e, 10, 10);
      return [l, wall];
    },
    cursor: [10.1, 20.1],
    expect: ([l, wall]) => ({
      x: 10,
      y: 20,
      entities: [polyline(wall, 'segment', 0), polyline(l, 'vertex', 1)],
      draw: [marker('intersection', 10, 20), line('polar', 10, 10, 10, 20)],
    }),
  },
  {
    kind: 'polarExtensionIntersection',
    setup: twoSlantedEnds,
    cursor: [20.1, 10.1],
    expect: ([a, b]) => ({
      x: 20,
      y: 10,
      entities: [polyline(b, 'vertex', 1), polyline(a, 'vertex', 1)],
      draw: [line('extension', 30, 0, 20, 10), line('polar', 10, 10, 20, 10), marker('intersection', 20, 10)],
    }),
  },
  {
    kind: 'trackingIntersection',
    tool: 'CZemPoleIntersectSnapTool',
    setup: twoSlantedEnds,
    cursor: [30.1, 10.1],
    expect: ([a, b]) => ({
      x: 30,
      y: 10,
      entities: [polyline(a, 'vertex', 1), polyline(b, 'vertex', 1)],
      draw: [line('polar', 10, 10, 30, 10), line('polar', 30, 0, 30, 10), marker('intersection', 30, 10)],
    }),
  },
  {
    kind: 'trackingIntersection',
    tool: 'CZemExtIntersectSnapTool',
    options: { angleStep: 360 }, // the 0-degree polar line only
    setup: twoSlantedEnds,
    cursor: [15.1, 15.1],
    expect: ([a, b]) => ({
      x: 15,
      y: 15,
      entities: [polyline(a, 'vertex', 1), polyline(b, 'vertex', 1)],
      draw: [line('extension', 10, 10, 15, 15), line('extension', 30, 0, 15, 15), marker('intersection', 15, 15)],
    }),
  },
];

describe('every snap kind', () => {
  for (const c of cases) {
    test(`${c.kind}${c.tool ? ` (${c.tool})` : ''}`, async () => {
      const engine = await createEngine(c.options);
      try {
        const ids = c.setup(engine);
        const hit = engine.snap(...c.cursor, c.aperture ?? 0.5);
        assert.ok(hit !== null, 'no snap');
        const { x, y, entities, draw } = c.expect(ids);
        assert.equal(hit.kind, c.kind);
        assert.equal(hit.type, SnapKind[c.kind]);
        if (c.tool) assert.equal(hit.tool, c.tool);
        assert.ok(Math.abs(hit.x - x) < 1e-9 && Math.abs(hit.y - y) < 1e-9, `at ${hit.x}, ${hit.y}`);
        assert.deepEqual(hit.entities, entities);
        assert.equal(hit.draw.length, draw.length, JSON.stringify(hit.draw));
        hit.draw.forEach((record, i) => {
          for (const [key, value] of Object.entries(draw[i])) {
            if (typeof value === 'number') assert.ok(Math.abs(record[key] - value) < 1e-9, `${key} of ${i}`);
            else assert.equal(record[key], value);
          }
        });
      } finally {
        engine.dispose();
      }
    });
  }

  test('every kind the library has is covered above', () => {
    assert.deepEqual(new Set(cases.map((c) => c.kind)), new Set(Object.keys(SnapKind)));
  });

  test('a miss is null, and nothing is near an empty engine', async () => {
    const engine = await createEngine();
    assert.equal(engine.snap(0, 0, 1), null);
    engine.addPolyline([0, 0, 10, 0]);
    assert.equal(engine.snap(5, 3, 0.5), null);
    assert.equal(engine.snap(5, 0.5, 0.5), null, 'the aperture is strict');
    engine.dispose();
  });

  test('the simple tool set snaps to points and perpendicular feet only', async () => {
    const engine = await createEngine({ toolSet: 'simple' });
    engine.addPolyline([0, 0, 10, 0]);
    assert.equal(engine.snap(9.9, 0.1, 0.5).kind, 'perpendicular');
    engine.toolSet = 'full';
    assert.equal(engine.snap(9.9, 0.1, 0.5).kind, 'vertex');
    engine.dispose();
  });
});
