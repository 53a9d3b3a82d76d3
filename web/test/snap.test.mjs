// Every snap kind through the JavaScript API, each on a small drawing of its
// own: the kind by name and number, the position, the entities with their
// vertex or segment (an arc's with its part), and what the engine painted.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { zemsnap } from './support/package.mjs';

const { createEngine, SnapKind } = zemsnap;

// Rests on (x, y) until the dwell timer acquires a tracking point there.
function acquire(engine, x, y, aperture = 0.5) {
  const hit = engine.snap(x, y, aperture);
  const trackable = ['vertex', 'point', 'center', 'quadrant', 'arcEnd'];
  assert.ok(hit !== null && trackable.includes(hit.kind), `nothing to acquire at ${x}, ${y}`);
  engine.advance(1000);
}

const marker = (name, x, y) => ({ type: 'marker', marker: name, x, y });
const line = (name, x1, y1, x2, y2) => ({ type: 'line', line: name, x1, y1, x2, y2 });
const polyline = (id, part, index) => ({ id, kind: 'polyline', part, index });
const arc = (id, part) => ({ id, kind: 'arc', part });
const all = { toolSet: 'all' };

// The arc of radius 10 about the origin from 30 to 60 degrees.
const [cos30, sin30] = [10 * Math.cos(Math.PI / 6), 10 * Math.sin(Math.PI / 6)];
const cos45 = 10 * Math.SQRT1_2;
// The foot of (3, 4.2) on the circle of radius 5 about the origin.
const foot = [3, 4.2].map((c) => (5 * c) / Math.hypot(3, 4.2));
// From (10, 0) the lines touching the circle of radius 5 about the origin
// touch it 60 degrees from +x (cos 60 = 5 / 10).
const tangent = [2.5, 5 * Math.sin(Math.PI / 3)];
// From (10, 10) the line through the origin meets that circle at 45 degrees.
const diagonal = [5 * Math.SQRT1_2, 5 * Math.SQRT1_2];

// A slanted segment ends at (10, 10): its tracking lines run at 45 and -45
// degrees, apart from the 90-degree polar lines. A second one ends at (30, 0).
function twoSlantedEnds(engine) {
  const a = engine.addPolyline([0, 0, 10, 10]);
  const b = engine.addPolyline([40, -10, 30, 0]);
  acquire(engine, 10, 10);
  acquire(engine, 30, 0);
  return [a, b];
}

// Two segments crossing at (3.6, 3.6).
const twoSegmentsCrossing = {
    setup: (e) => [e.addPolyline([[0, 0], [10, 10]]), e.addPolyline([[0, 6], [9, 0]])],
    cursor: [3.7, 3.5],
    expect: ([a, b]) => ({
      x: 3.6,
      y: 3.6,
      entities: [polyline(a, 'segment', 0), polyline(b, 'segment', 0)],
      draw: [marker('intersection', 3.6, 3.6)],
    }),
};

// The tracking line of a segment's end, acquired, crossing a circle at
// `crossing`: the case of that kind, with the cursor just off the crossing.
function lineAcrossCircle(kind, lineName, segment, circle, crossing) {
  const end = segment.slice(2);
  return {
    kind,
    options: all,
    setup: (e) => {
      const ids = [e.addPolyline(segment), e.addArc(...circle)];
      acquire(e, ...end);
      return ids;
    },
    cursor: [crossing[0] + 0.1, crossing[1] + 0.1],
    expect: ([l, c]) => ({
      x: crossing[0],
      y: crossing[1],
      entities: [polyline(l, 'vertex', 1), arc(c, 'curve')],
      draw: [marker('intersection', ...crossing), line(lineName, ...end, ...crossing)],
    }),
  };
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
  { kind: 'intersection', ...twoSegmentsCrossing },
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
  {
    kind: 'center',
    options: all,
    setup: (e) => [e.addArc(0, 0, 5)],
    cursor: [0.1, -0.2],
    expect: ([c]) => ({ x: 0, y: 0, entities: [arc(c, 'center')], draw: [marker('center', 0, 0)] }),
  },
  {
    kind: 'quadrant',
    options: all,
    setup: (e) => [e.addArc(0, 0, 5, 0, 135)],
    cursor: [0.1, 4.8],
    expect: ([a]) => ({ x: 0, y: 5, entities: [arc(a, 'quadrant1')], draw: [marker('quadrant', 0, 5)] }),
  },
  {
    kind: 'arcEnd',
    options: all,
    setup: (e) => [e.addArc(0, 0, 10, 30, 60)],
    cursor: [sin30 + 0.1, cos30 - 0.1],
    expect: ([a]) => ({ x: sin30, y: cos30, entities: [arc(a, 'end')], draw: [marker('arcEnd', sin30, cos30)] }),
  },
  {
    kind: 'arcMidpoint',
    options: all,
    setup: (e) => [e.addArc(0, 0, 10, 30, 60)],
    cursor: [cos45 + 0.1, cos45 - 0.2],
    expect: ([a]) => ({ x: cos45, y: cos45, entities: [arc(a, 'midpoint')], draw: [marker('arcMidpoint', cos45, cos45)] }),
  },
  {
    kind: 'nearCurve',
    options: all,
    setup: (e) => [e.addArc(0, 0, 5)],
    cursor: [3, 4.2],
    expect: ([c]) => ({ x: foot[0], y: foot[1], entities: [arc(c, 'curve')], draw: [marker('nearCurve', ...foot)] }),
  },
  // Tracking from the points of arcs: the tracking line's source is the arc.
  {
    kind: 'polar',
    name: 'from a center',
    options: all,
    setup: (e) => {
      const c = e.addArc(0, 0, 5);
      acquire(e, 0, 0);
      return [c];
    },
    cursor: [0.1, 8],
    expect: ([c]) => ({
      x: 0,
      y: 8,
      entities: [arc(c, 'center')],
      draw: [marker('tracking', 0, 8), line('polar', 0, 0, 0, 8)],
    }),
  },
  {
    kind: 'extension',
    name: "along an arc end's tangent",
    options: all,
    setup: (e) => {
      const a = e.addArc(20, 0, 5, 0, 90);
      acquire(e, 25.1, 0.1);
      return [a];
    },
    cursor: [25.1, 3],
    expect: ([a]) => ({
      x: 25,
      y: 3,
      entities: [arc(a, 'start')],
      draw: [marker('tracking', 25, 3), line('extension', 25, 0, 25, 3)],
    }),
  },
  {
    kind: 'extensionIntersection',
    name: "an arc end's tangent and a segment",
    options: all,
    setup: (e) => {
      const a = e.addArc(20, 0, 5, 0, 90);
      const wall = e.addPolyline([22, 3, 30, 3]);
      acquire(e, 25.1, 0.1);
      return [a, wall];
    },
    cursor: [25.1, 3.1],
    expect: ([a, wall]) => ({
      x: 25,
      y: 3,
      entities: [polyline(wall, 'segment', 0), arc(a, 'start')],
      draw: [marker('intersection', 25, 3), line('extension', 25, 0, 25, 3)],
    }),
  },
  // Crossings with curves (tool set 'all'), segment crossings among them.
  {
    kind: 'curveIntersection',
    name: 'a segment and a circle',
    options: all,
    setup: (e) => [e.addPolyline([-10, 3, 10, 3]), e.addArc(0, 0, 5)],
    cursor: [4.1, 3.1],
    expect: ([l, c]) => ({
      x: 4,
      y: 3,
      entities: [polyline(l, 'segment', 0), arc(c, 'curve')],
      draw: [marker('intersection', 4, 3)],
    }),
  },
  {
    kind: 'curveIntersection',
    name: 'two circles',
    options: all,
    setup: (e) => [e.addArc(0, 0, 5), e.addArc(8, 0, 5)],
    cursor: [3.9, 2.9],
    expect: ([a, b]) => ({ x: 4, y: 3, entities: [arc(a, 'curve'), arc(b, 'curve')], draw: [marker('intersection', 4, 3)] }),
  },
  // The same crossing under the set of all tools, named the same way.
  { kind: 'curveIntersection', name: 'two segments', options: all, ...twoSegmentsCrossing },
  // y = 0 from (10, 0) meets the circle about (20, 3) at (16, 0); x = 10
  // from (10, 10) meets the circle about (13, 18) at (10, 14).
  lineAcrossCircle('extensionCurveIntersection', 'extension', [0, 0, 10, 0], [20, 3, 5], [16, 0]),
  lineAcrossCircle('polarCurveIntersection', 'polar', [0, 0, 10, 10], [13, 18, 5], [10, 14]),
  {
    kind: 'polarCurveIntersection',
    name: 'from a center',
    options: all,
    setup: (e) => {
      const c = e.addArc(0, 0, 5);
      const d = e.addArc(3, 12, 5);
      acquire(e, 0, 0);
      return [c, d];
    },
    cursor: [0.1, 8.1],
    expect: ([c, d]) => ({
      x: 0,
      y: 8,
      entities: [arc(c, 'center'), arc(d, 'curve')],
      draw: [marker('intersection', 0, 8), line('polar', 0, 0, 0, 8)],
    }),
  },
  // Seen from the base point (tool set 'all').
  {
    kind: 'tangent',
    options: all,
    setup: (e) => {
      e.setBasePoint(10, 0);
      return [e.addArc(0, 0, 5)];
    },
    cursor: [tangent[0] + 0.1, tangent[1] + 0.1],
    expect: ([c]) => ({ x: tangent[0], y: tangent[1], entities: [arc(c, 'curve')], draw: [marker('tangent', ...tangent)] }),
  },
  {
    kind: 'basePerpendicular',
    name: 'on a segment, before the foot of the cursor',
    options: all,
    setup: (e) => {
      e.setBasePoint(3, 5);
      return [e.addPolyline([0, 0, 10, 0])];
    },
    cursor: [3.1, 0.1],
    expect: ([l]) => ({ x: 3, y: 0, entities: [polyline(l, 'segment', 0)], draw: [marker('basePerpendicular', 3, 0)] }),
  },
  {
    kind: 'basePerpendicular',
    name: 'on a circle',
    options: all,
    setup: (e) => {
      e.basePoint = { x: 10, y: 10 };
      return [e.addArc(0, 0, 5)];
    },
    cursor: [diagonal[0] + 0.1, diagonal[1] - 0.1],
    expect: ([c]) => ({
      x: diagonal[0],
      y: diagonal[1],
      entities: [arc(c, 'curve')],
      draw: [marker('basePerpendicular', ...diagonal)],
    }),
  },
];

describe('every snap kind', () => {
  for (const c of cases) {
    test(`${c.kind}${c.tool ? ` (${c.tool})` : ''}${c.name ? ` (${c.name})` : ''}`, async () => {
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

  test("arcs offer nothing to the full and simple sets, and every polyline kind stays in 'all'", async () => {
    const engine = await createEngine();
    engine.addArc(0, 0, 5);
    engine.addPolyline([10, 0, 20, 0]);
    for (const toolSet of ['full', 'simple']) {
      engine.toolSet = toolSet;
      assert.equal(engine.snap(0, 0.1, 0.5), null, toolSet);
      assert.equal(engine.snap(5, 0.1, 0.5), null, toolSet);
    }
    engine.toolSet = 'all';
    assert.equal(engine.snap(0, 0.1, 0.5).kind, 'center');
    assert.equal(engine.snap(19.9, 0.1, 0.5).kind, 'vertex');
    assert.equal(engine.snap(15, 0.1, 0.5).kind, 'midpoint');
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
