// Type-checked (tsc -p web/test/types) against index.d.ts: the whole API as a
// drawing program would use it, and the mistakes the types must refuse.
import { createEngine, Engine, heapStats, init, SnapKind, toolSets } from 'zemsnapmng';
import type { ArcPart, DrawRecord, SnapEntity, SnapResult, TraceEvent } from 'zemsnapmng';

export async function drawingProgram(canvas: CanvasRenderingContext2D): Promise<void> {
  await init();
  const engine: Engine = await createEngine({ toolSet: 'full', angleStep: 45, maxTrace: 5 });
  const wall = engine.addPolyline(new Float64Array([0, 0, 10, 0]));
  const door = engine.addPolyline([
    [0, 0],
    [0, 5],
  ]);
  const column = engine.addPoint(3, 3);
  engine.updatePoint(column, 4, 4);
  engine.updatePolyline(door, [0, 0, 0, 6]);
  const hole = engine.addArc(5, 5, 1);
  const swing = engine.addArc(0, 0, 5, 0, 90);
  engine.updateArc(swing, 0, 0, 6, 0, 90);
  engine.updateArc(hole, 5, 5, 2);
  engine.remove([wall]);
  engine.remove(door);
  const present: boolean = engine.has(column);
  const count: number = engine.size;

  const stop = engine.on('trace', (event: TraceEvent) => console.log(event.type, event.x, event.y));
  const hit: SnapResult | null = engine.snap(1, 2, 0.5);
  if (hit !== null) {
    const type: number = hit.type === SnapKind.vertex ? SnapKind.vertex : hit.type;
    const ids = hit.entities.map((entity: SnapEntity) => (entity.kind === 'polyline' ? entity.index : entity.id));
    const parts: ArcPart[] = hit.entities.flatMap((entity) => (entity.kind === 'arc' ? [entity.part] : []));
    const onCurve: boolean = hit.kind === 'nearCurve' || hit.type === SnapKind.center;
    hit.draw.forEach((record: DrawRecord) => {
      if (record.type === 'line') canvas.lineTo(record.x2, record.y2);
      else canvas.arc(record.x, record.y, 4, 0, Math.PI * 2);
    });
    console.log(type, ids, parts, onCurve, hit.kind, hit.tool);
  }
  engine.advance(16.7);
  engine.setBasePoint(0, 0);
  const base: { x: number; y: number } | null = engine.basePoint;
  engine.basePoint = { x: 1, y: 2 };
  engine.basePoint = null;
  engine.clearBasePoint();
  const fromBase: boolean = hit?.kind === 'tangent' || hit?.kind === 'basePerpendicular';
  console.log(base, fromBase);
  engine.toolSet = 'simple';
  engine.toolSet = 'all';
  engine.angleStep = 15;
  engine.maxTrace = 3;
  const points: Array<{ x: number; y: number }> = engine.tracePoints;
  engine.clearTracePoints();
  stop();
  engine.clear();
  const names = await toolSets();
  const { inUse, memory } = await heapStats();
  console.log(present, count, points, names, inUse, memory, engine.disposed);
  engine.dispose();

  // @ts-expect-error: a tool set the library does not have
  engine.toolSet = 'curves';
  // @ts-expect-error: coordinates are numbers
  engine.addPoint('1', 2);
  // @ts-expect-error: the only event is 'trace'
  engine.on('move', () => {});
  // @ts-expect-error: an arc takes both angles or none
  engine.addArc(0, 0, 1, 90);
  // @ts-expect-error: a base point is an { x, y } object
  engine.basePoint = [1, 2];
  // @ts-expect-error: engines come from createEngine
  new Engine();
}
