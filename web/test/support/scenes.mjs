// Generated scenes in zemsnap's scene format: small drawings whose vertices
// coincide, whose segments cross and run parallel, with cursor paths that
// rest on vertices (acquiring tracking points), follow tracking lines and
// change the settings and the drawing as they go. Every second scene also has
// arcs and circles and the set of all tools, and its path visits the arcs'
// points and curves and sets and clears the base point.
import { mulberry32, extentsOf } from './random.mjs';

// Arc ends at these angles: on the axes their points are exact, and the
// others' sines and cosines are ones both C libraries round alike.
const ARC_ANGLES = [0, 90, 180, 270, -90, 45, 135, 225];

/** A scene with `events` events from the seed; with arcs for an even seed. */
export function generatedScene(seed, { events = 120 } = {}) {
  const curves = seed % 2 === 0;
  const random = mulberry32(seed);
  const int = (n) => Math.floor(random() * n);
  const grid = () => int(21) - 10; // coordinates on a grid, so that things coincide
  const coordinate = () => (random() < 0.7 ? grid() : (random() * 2 - 1) * 10);
  const point = () => [coordinate(), coordinate()];

  const points = Array.from({ length: int(6) }, point);
  const polylines = Array.from({ length: 1 + int(7) }, () => {
    const line = Array.from({ length: 1 + int(6) }, point);
    if (line.length > 2 && random() < 0.3) line.push([...line[0]]); // closed
    return line;
  });
  // Some points lie on vertices, so that point snaps carry polyline entries.
  for (const p of points) {
    if (random() < 0.4) {
      const line = polylines[int(polylines.length)];
      p.splice(0, 2, ...line[int(line.length)]);
    }
  }
  const scene = {
    aperture: 0.5 + random() * 1.5,
    angleStep: random() < 0.5 ? 90 : [45, 30, 15][int(3)],
    maxTrace: 1 + int(7),
    tools: curves ? 'all' : 'full',
    points,
    polylines,
  };
  if (curves) {
    // Circles and arcs centred on the grid, some about a vertex.
    scene.arcs = Array.from({ length: 1 + int(4) }, () => {
      const [cx, cy] = random() < 0.3 ? [...polylines[int(polylines.length)][0]] : [grid(), grid()];
      const r = random() < 0.6 ? 1 + int(6) : 0.5 + random() * 6;
      if (random() < 0.4) return [cx, cy, r];
      return [cx, cy, r, ARC_ANGLES[int(ARC_ANGLES.length)], ARC_ANGLES[int(ARC_ANGLES.length)]];
    });
  }
  scene.events = cursorPath(random, scene, events);
  return scene;
}

// The points of an arc the tools of the set of all tools snap to, and some
// on its curve.
function arcPoints([cx, cy, r, start = 0, end = 360], random) {
  const at = (degrees) => [cx + r * Math.cos((degrees * Math.PI) / 180), cy + r * Math.sin((degrees * Math.PI) / 180)];
  let sweep = (((end - start) % 360) + 360) % 360;
  if (sweep === 0) sweep = 360;
  return [[cx, cy], at(start), at(start + sweep), at(start + sweep / 2), at(0), at(90), at(start + random() * sweep)];
}

// Where the base point's snaps lie on an arc's circle: its tangent points
// (when the base point is outside) and the ends of the diameter through it.
function basePoints([cx, cy, r], [bx, by]) {
  const d = Math.hypot(bx - cx, by - cy);
  if (d === 0) return [];
  const toBase = Math.atan2(by - cy, bx - cx);
  const at = (t) => [cx + r * Math.cos(t), cy + r * Math.sin(t)];
  const found = [at(toBase), at(toBase + Math.PI)];
  if (d > r) found.push(at(toBase + Math.acos(r / d)), at(toBase - Math.acos(r / d)));
  return found;
}

/**
 * Events over a drawing: moves near vertices, along segments and anywhere
 * (each move with a chance of its own aperture), rests that acquire tracking
 * points, and now and then a change of settings, a removal or a cleared
 * trace. `aperture` scales the offsets; `edits` allows removals.
 */
export function cursorPath(random, { points, polylines, arcs = [] }, count, { aperture = 1, edits = true } = {}) {
  const int = (n) => Math.floor(random() * n);
  const vertices = polylines.flat().concat(points);
  const box = extentsOf(vertices);
  const pick = (list) => list[int(list.length)];
  const near = ([x, y], r) => [x + (random() * 2 - 1) * r, y + (random() * 2 - 1) * r];
  const curves = arcs.length > 0;
  let toolSet = curves ? 'all' : 'full';
  let nPoints = points.length;
  let nLines = polylines.length;
  let nArcs = arcs.length;
  let base = null;
  const events = [];
  for (let k = 0; k < count; ++k) {
    // On curves: their points, a base point set or cleared, the tool set
    // changed, an arc removed.
    if (curves && random() < 0.35) {
      const w = random();
      const fromBase = base === null ? [] : basePoints(pick(arcs), base);
      if (w < 0.25 && fromBase.length > 0) {
        events.push({ move: near(pick(fromBase), aperture * 0.3) });
      } else if (w < 0.75) {
        events.push({ move: near(pick(arcPoints(pick(arcs), random)), aperture * 0.4) });
        if (random() < 0.3) events.push({ wait: 1000 });
      } else if (w < 0.93) {
        base = random() < 0.2 ? null : near(pick(random() < 0.5 ? vertices : arcs.map(([x, y]) => [x, y])), 2);
        events.push({ base });
      } else if (w < 0.97) {
        // Another set: a tools event installs its set anew, which the
        // API leaves alone when the set is the one it has.
        toolSet = pick(['all', 'full', 'simple'].filter((name) => name !== toolSet));
        events.push({ tools: toolSet });
      } else if (edits) {
        const index = int(nArcs + 1);
        const n = int(2);
        if (index + n <= nArcs) nArcs -= n;
        events.push({ removeArcs: [index, n] });
      }
      continue;
    }
    const u = random();
    if (u < 0.25 && vertices.length > 0) {
      events.push({ move: near(pick(vertices), aperture * 0.3) });
      if (random() < 0.6) events.push({ wait: 1000 });
    } else if (u < 0.5) {
      const line = pick(polylines);
      if (line.length > 1) {
        const i = int(line.length - 1);
        const t = random();
        const [a, b] = [line[i], line[i + 1]];
        events.push({ move: near([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t], aperture * 0.5) });
      }
    } else if (u < 0.75) {
      // Along the axes and diagonals of the vertices: where tracking lines run.
      const [x, y] = pick(vertices) ?? [0, 0];
      const d = (random() * 2 - 1) * Math.max(box.width, box.height);
      const [dx, dy] = pick([
        [1, 0],
        [0, 1],
        [1, 1],
        [1, -1],
      ]);
      events.push({ move: near([x + d * dx, y + d * dy], aperture * 0.2) });
    } else if (u < 0.85) {
      const move = { move: [box.minX + random() * box.width, box.minY + random() * box.height] };
      if (random() < 0.5) move.aperture = aperture * (0.2 + random() * 3);
      events.push(move);
    } else if (u < 0.9) {
      events.push({ wait: pick([0, 250, 499, 500, 501, 1000, 1499, 2000]) });
    } else if (u < 0.93) {
      toolSet = toolSet === 'simple' ? (curves ? 'all' : 'full') : 'simple';
      events.push({ tools: toolSet });
    } else if (u < 0.95) {
      events.push({ angleStep: pick([90, 45, 30, 7.5, 0.05, -1]) });
    } else if (u < 0.96) {
      events.push({ maxTrace: 1 + int(8) });
    } else if (u < 0.98 && edits) {
      // Ranges as the buffer has them now; some reach past the end (and do nothing).
      if (random() < 0.5) {
        const index = int(nPoints + 1);
        const n = int(3);
        if (index + n <= nPoints) nPoints -= n;
        events.push({ removePoints: [index, n] });
      } else {
        const index = int(nLines + 1);
        const n = int(3);
        if (index + n <= nLines) nLines -= n;
        events.push({ removeLines: [index, n] });
      }
    } else if (edits) {
      events.push({ clearTrace: true });
    }
  }
  return events;
}
