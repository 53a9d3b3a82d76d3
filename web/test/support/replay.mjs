// A scene replayed two ways, for comparing them record by record: by
// `zemsnap replay` (the native library under the command-line host), and
// through the JavaScript API, printing the same records (replay's JSON Lines
// output, parsed) from what the API returns.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** The zemsnap program: $ZEMSNAP, else the one scripts/web-test.sh builds. */
export const zemsnapProgram =
  process.env.ZEMSNAP ?? new URL('../../../build-web/zemsnap/bin/zemsnap', import.meta.url).pathname;

/** `zemsnap replay` of the scene: its records, parsed. */
export function replayNatively(scene) {
  const folder = mkdtempSync(join(tmpdir(), 'zemsnap-web-'));
  try {
    const file = join(folder, 'scene.json');
    writeFileSync(file, JSON.stringify(scene));
    const out = execFileSync(zemsnapProgram, ['replay', file], { encoding: 'utf8', maxBuffer: 1 << 28 });
    return out
      .split('\n')
      .filter((line) => line !== '')
      .map((line) => JSON.parse(line));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The same records from the JavaScript API. */
export async function replayInJs(createEngine, scene) {
  const engine = await createEngine({ toolSet: scene.tools, angleStep: scene.angleStep, maxTrace: scene.maxTrace });
  try {
    // Ids: points first, then polylines, then arcs, so that a polyline's
    // replay id is its engine id less the number of points, and an arc's its
    // engine id less the number of points and polylines.
    const pointIds = scene.points.map(([x, y]) => engine.addPoint(x, y));
    const lineIds = scene.polylines.map((line) => engine.addPolyline(line));
    const arcIds = (scene.arcs ?? []).map((arc) => engine.addArc(...arc));
    const hasArcs = arcIds.length > 0; // moves print "arcs", also once they are removed
    const lineBase = scene.points.length;
    const arcBase = lineBase + scene.polylines.length;
    const arcId = (n) => (n.id === null ? null : n.id - arcBase);
    const records = [];
    let event = 0;
    engine.on('trace', ({ type, x, y }) => records.push({ event, trace: type, pos: [x, y] }));
    const tracePoints = () => engine.tracePoints.map(({ x, y }) => [x, y]);
    const afterEvent = () => records.push({ event, tracePoints: tracePoints() });
    const removeRange = (live, [index, count]) => {
      if (index + count > live.length) return;
      engine.remove(live.splice(index, count));
    };
    for (; event < scene.events.length; ++event) {
      const e = scene.events[event];
      if ('move' in e) {
        const [x, y] = e.move;
        const hit = engine.snap(x, y, e.aperture ?? scene.aperture);
        const entities = hit?.entities ?? [];
        const type = hit?.type ?? 0;
        // An arc's point that is the source of a tracking line stands among
        // the lines; the arcs of the result follow them.
        const isLine = (n) => n.kind === 'polyline' || (TRACKING_TYPES.has(type) && n.part !== 'curve');
        const record = {
          event,
          move: [x, y],
          type,
          tool: hit?.tool ?? null,
          pos: hit ? [hit.x, hit.y] : null,
          points: entities.filter((n) => n.kind === 'point').map((n) => n.id ?? -1),
          lines: entities
            .filter((n) => n.kind !== 'point' && isLine(n))
            .map((n) =>
              n.kind === 'polyline'
                ? [n.id === null ? -1 : n.id - lineBase, n.index]
                : { arc: arcId(n), part: ARC_PARTS.indexOf(n.part) },
            ),
        };
        if (hasArcs) {
          record.arcs = entities
            .filter((n) => n.kind === 'arc' && !isLine(n))
            .map((n) => [arcId(n), ARC_PARTS.indexOf(n.part)]);
        }
        records.push(record);
        continue;
      }
      if ('base' in e) {
        if (e.base === null) engine.clearBasePoint();
        else engine.setBasePoint(...e.base);
        const base = engine.basePoint;
        records.push({ event, base: base === null ? null : [base.x, base.y], tracePoints: tracePoints() });
        continue;
      }
      if ('wait' in e) engine.advance(e.wait);
      else if ('tools' in e) engine.toolSet = e.tools;
      else if ('angleStep' in e) engine.angleStep = e.angleStep;
      else if ('maxTrace' in e) engine.maxTrace = e.maxTrace;
      else if ('removePoints' in e) removeRange(pointIds, e.removePoints);
      else if ('removeLines' in e) removeRange(lineIds, e.removeLines);
      else if ('removeArcs' in e) removeRange(arcIds, e.removeArcs);
      else if ('clearTrace' in e) engine.clearTracePoints();
      else throw new Error(`replayInJs: event ${event} is not one the API replays: ${JSON.stringify(e)}`);
      afterEvent();
    }
    return records;
  } finally {
    engine.dispose();
  }
}

// Polar lines are built from sin and cos of the angle, which the C library
// computes: glibc natively, musl in WebAssembly. The two round some angles
// differently in the last bit, so a snap onto a polar line may land a few
// units in the last place apart (5e-15 relative at most in 80,000 generated
// moves), and where a polar line and an extension line coincide, which of
// the two tracking-crossing tools finds their common crossing first may
// differ. Every other record, and every kind, id and section, is identical.
const POLAR_KINDS = new Set([9, 11, 12, 20]);
// The snap types whose lines include tracking lines (the rest name only
// segments there).
const TRACKING_TYPES = new Set([6, 7, 8, 9, 11, 12, 19, 20]);
// The library's arc parts (enum_ZemArcPart) by the API's names.
const ARC_PARTS = ['start', 'end', 'midpoint', 'center', 'quadrant0', 'quadrant1', 'quadrant2', 'quadrant3', 'curve'];
const TRACKING_CROSSING_TOOLS = new Set(['CZemPoleIntersectSnapTool', 'CZemExtIntersectSnapTool']);
const POLAR_RELATIVE_TOLERANCE = 1e-13;

function dependsOnPolarLines(record) {
  return POLAR_KINDS.has(record.type) || (record.type === 7 && TRACKING_CROSSING_TOOLS.has(record.tool));
}

function samePosition(a, b, relative) {
  if (a === null || b === null) return a === b;
  return a.every((v, i) => Math.abs(v - b[i]) <= relative * Math.max(1, Math.abs(v)));
}

/** Where the JavaScript records differ from the native ones: [] when they agree. */
export function differences(native, js) {
  const found = [];
  const count = Math.max(native.length, js.length);
  for (let i = 0; i < count && found.length < 5; ++i) {
    const a = native[i];
    const b = js[i];
    if (JSON.stringify(a) === JSON.stringify(b)) continue;
    const polar = a !== undefined && b !== undefined && 'move' in a && dependsOnPolarLines(a) && dependsOnPolarLines(b);
    if (
      polar &&
      a.type === b.type &&
      (a.tool === b.tool || a.type === 7) &&
      JSON.stringify([a.event, a.move, a.points, a.lines]) === JSON.stringify([b.event, b.move, b.points, b.lines]) &&
      samePosition(a.pos, b.pos, POLAR_RELATIVE_TOLERANCE)
    ) {
      continue;
    }
    found.push(`record ${i}:\n  zemsnap replay: ${JSON.stringify(a)}\n  JavaScript:     ${JSON.stringify(b)}`);
  }
  return found;
}
