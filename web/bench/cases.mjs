// Benchmark cases over a drawing: the cursor positions a user's mouse visits
// (near vertices, along segments, anywhere), the tracking points acquired
// first, and the aperture of a 1000-pixel view of the whole drawing. The same
// case files feed the native, Node and browser runs.
import { mulberry32, extentsOf } from '../test/support/random.mjs';

export const APERTURE_PIXELS = 8;
export const VIEW_PIXELS = 1000;

/** A case for the scene (points, polylines as [[x, y], ...]). */
export function makeCase(name, scene, { cursors = 2000, repeats = 50, tracePoints = 3, seed = 1 } = {}) {
  const random = mulberry32(seed);
  const points = scene.points ?? [];
  const polylines = (scene.polylines ?? []).filter((line) => line.length > 0);
  const vertices = polylines.flat().concat(points);
  const box = extentsOf(vertices);
  const aperture = (Math.max(box.width, box.height) / VIEW_PIXELS) * APERTURE_PIXELS;
  const pick = (list) => list[Math.floor(random() * list.length)];
  const near = ([x, y], r) => [x + (random() * 2 - 1) * r, y + (random() * 2 - 1) * r];

  const acquire = [];
  for (let k = 0; k < tracePoints && vertices.length > 0; ++k) acquire.push(pick(vertices));
  const list = [];
  for (let k = 0; k < cursors; ++k) {
    const u = random();
    if (u < 0.4) {
      list.push(near(pick(vertices), aperture));
    } else if (u < 0.7 && polylines.some((line) => line.length > 1)) {
      let line;
      do line = pick(polylines);
      while (line.length < 2);
      const i = Math.floor(random() * (line.length - 1));
      const t = random();
      const [a, b] = [line[i], line[i + 1]];
      list.push(near([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t], aperture / 2));
    } else {
      list.push([box.minX + random() * box.width, box.minY + random() * box.height]);
    }
  }
  return { name, points, polylines, aperture, repeats, acquire, cursors: list };
}
