// Generated scenes in zemsnap's scene format: small drawings whose vertices
// coincide, whose segments cross and run parallel, with cursor paths that
// rest on vertices (acquiring tracking points), follow tracking lines and
// change the settings and the drawing as they go.
import { mulberry32, extentsOf } from './random.mjs';

/** A scene with `events` events from the seed. */
export function generatedScene(seed, { events = 120 } = {}) {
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
  return {
    aperture: 0.5 + random() * 1.5,
    angleStep: random() < 0.5 ? 90 : [45, 30, 15][int(3)],
    maxTrace: 1 + int(7),
    tools: 'full',
    points,
    polylines,
    events: cursorPath(random, { points, polylines }, events),
  };
}

/**
 * Events over a drawing: moves near vertices, along segments and anywhere
 * (each move with a chance of its own aperture), rests that acquire tracking
 * points, and now and then a change of settings, a removal or a cleared
 * trace. `aperture` scales the offsets; `edits` allows removals.
 */
export function cursorPath(random, { points, polylines }, count, { aperture = 1, edits = true } = {}) {
  const int = (n) => Math.floor(random() * n);
  const vertices = polylines.flat().concat(points);
  const box = extentsOf(vertices);
  const pick = (list) => list[int(list.length)];
  const near = ([x, y], r) => [x + (random() * 2 - 1) * r, y + (random() * 2 - 1) * r];
  let toolSet = 'full';
  let nPoints = points.length;
  let nLines = polylines.length;
  const events = [];
  for (let k = 0; k < count; ++k) {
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
      toolSet = toolSet === 'full' ? 'simple' : 'full';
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
