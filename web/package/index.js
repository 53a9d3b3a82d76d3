// ZemSnapMng for JavaScript: object snapping and tracking for 2-D drawing
// programs, the C++ engine compiled to WebAssembly.
//
//   const engine = await createEngine();
//   const id = engine.addPolyline([0, 0, 10, 0, 10, 5]);
//   const hit = engine.snap(9.8, 0.1, 0.5);   // { kind: 'vertex', x: 10, y: 0, ... } or null
//   engine.addArc(20, 0, 5);                   // a circle; addArc(cx, cy, r, startDeg, endDeg) an arc
//
// Everything the engine reports is a plain object; every failure is a thrown
// TypeError, RangeError or Error whose message names the call and the cause,
// and a call that throws has changed nothing.
import createZemSnapCore from './dist/zemsnap-core.mjs';

const WASM_FILE = new URL('./dist/zemsnap-core.wasm', import.meta.url);

// Snap types by number: the kind's name and what the result's polyline
// entries are, in the order the engine lists them (the last part repeats).
// Arcs come with their parts; a tracking line from an arc's point names that
// arc and point in place of a polyline and vertex.
const SNAP_KINDS = new Map([
  [1, { kind: 'point', parts: ['vertex'] }],
  [2, { kind: 'vertex', parts: ['vertex'] }],
  [3, { kind: 'midpoint', parts: ['segment'] }],
  [4, { kind: 'intersection', parts: ['segment'] }],
  [5, { kind: 'perpendicular', parts: ['segment'] }],
  [6, { kind: 'extension', parts: ['vertex'] }],
  [7, { kind: 'trackingIntersection', parts: ['vertex'] }],
  [8, { kind: 'extensionIntersection', parts: ['segment', 'vertex'] }],
  [9, { kind: 'polar', parts: ['vertex'] }],
  [11, { kind: 'polarIntersection', parts: ['segment', 'vertex'] }],
  [12, { kind: 'polarExtensionIntersection', parts: ['vertex'] }],
  [13, { kind: 'center', parts: ['vertex'] }],
  [14, { kind: 'quadrant', parts: ['vertex'] }],
  [15, { kind: 'arcEnd', parts: ['vertex'] }],
  [16, { kind: 'arcMidpoint', parts: ['vertex'] }],
  [17, { kind: 'nearCurve', parts: ['vertex'] }],
  [18, { kind: 'curveIntersection', parts: ['segment'] }],
  [19, { kind: 'extensionCurveIntersection', parts: ['vertex'] }],
  [20, { kind: 'polarCurveIntersection', parts: ['vertex'] }],
  [21, { kind: 'tangent', parts: ['vertex'] }],
  [22, { kind: 'basePerpendicular', parts: ['segment'] }],
]);

// The points of an arc a result names, by the library's part numbers
// (enum_ZemArcPart).
const ARC_PARTS = ['start', 'end', 'midpoint', 'center', 'quadrant0', 'quadrant1', 'quadrant2', 'quadrant3', 'curve'];

/** Snap kinds by name, with their numbers (the library's snap types). */
export const SnapKind = Object.freeze(
  Object.fromEntries([...SNAP_KINDS].map(([type, { kind }]) => [kind, type])),
);

// Draw record shapes by the engine's codes: markers, then tracking lines.
const MARKERS = new Map([
  [1, 'point'],
  [2, 'vertex'],
  [3, 'midpoint'],
  [4, 'intersection'],
  [5, 'perpendicular'],
  [6, 'tracking'],
  [9, 'arcEnd'],
  [10, 'center'],
  [11, 'quadrant'],
  [12, 'arcMidpoint'],
  [13, 'nearCurve'],
  [14, 'tangent'],
  [15, 'basePerpendicular'],
]);
const LINES = new Map([
  [7, 'extension'],
  [8, 'polar'],
]);

// The engine's status codes (CZemWebEngine::Status).
const Status = Object.freeze({
  ok: 0,
  unknownId: 1,
  notFinite: 2,
  tooManyVertices: 3,
  outOfIds: 4,
  unknownToolSet: 5,
  badMaxTrace: 6,
  badTime: 7,
  badAperture: 8,
  badRadius: 9,
});
const MAX_VERTICES = 16 * 1024 * 1024;
const HEADER = 9; // doubles before the entities in the engine's output
const MAX_ID = 2 ** 31 - 1;

let corePromise = null;

/**
 * Loads and instantiates the WebAssembly module once; createEngine calls it.
 * Call it first to load the module from elsewhere: `source` is the .wasm file
 * as a URL or path string, its bytes, or a compiled WebAssembly.Module.
 */
export async function init(source) {
  await loadCore(source);
}

function loadCore(source) {
  corePromise ??= instantiateCore(source ?? WASM_FILE).catch((error) => {
    corePromise = null;
    throw new Error(`ZemSnapMng: cannot load the WebAssembly module: ${error?.message ?? error}`, { cause: error });
  });
  return corePromise;
}

async function instantiateCore(source) {
  const compiled = await compile(source);
  let failed;
  const failure = new Promise((_, reject) => (failed = reject));
  const core = createZemSnapCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), failed);
      return {};
    },
  });
  return Promise.race([core, failure]);
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return WebAssembly.compile(source);
  const url = new URL(source, import.meta.url);
  if (url.protocol === 'file:') {
    const { readFile } = await import(/* webpackIgnore: true */ 'node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(fetch(url));
    } catch {
      // A server that does not say application/wasm, or a failed answer:
      // fetch the bytes and say what went wrong.
    }
  }
  const answer = await fetch(url);
  if (!answer.ok) throw new Error(`${url}: HTTP ${answer.status}`);
  return WebAssembly.compile(await answer.arrayBuffer());
}

/** The names of the tool sets an engine can use. */
export async function toolSets() {
  return (await loadCore()).toolSetNames().split(',');
}

/** Bytes of the module's heap in use and its whole memory; for leak checks. */
export async function heapStats() {
  const core = await loadCore();
  return { inUse: core.heapInUse(), memory: core.HEAPU8.byteLength };
}

/**
 * Creates an engine. Options: toolSet ('full' by default), angleStep (the
 * polar step in degrees, 90), maxTrace (the most tracking points kept, 7).
 */
export async function createEngine(options = {}) {
  return new Engine(await loadCore(), options);
}

export class Engine {
  #core;
  #module;
  #failure = null; // why the engine cannot be used any more
  #listeners = new Set();
  #toolClasses = new Map(); // snap type -> tool class name, learnt as they win

  /** Use createEngine; the constructor takes the loaded module. */
  constructor(module, options = {}) {
    if (module?.Engine === undefined) throw new TypeError('Engine: use createEngine() to make an engine');
    if (options === null || typeof options !== 'object') throw new TypeError('createEngine: options must be an object');
    for (const key of Object.keys(options)) {
      if (!['toolSet', 'angleStep', 'maxTrace'].includes(key)) {
        throw new TypeError(`createEngine: unknown option "${key}"`);
      }
    }
    this.#module = module;
    this.#core = new module.Engine();
    try {
      if (options.toolSet !== undefined) this.toolSet = options.toolSet;
      if (options.angleStep !== undefined) this.angleStep = options.angleStep;
      if (options.maxTrace !== undefined) this.maxTrace = options.maxTrace;
    } catch (error) {
      this.dispose();
      throw error;
    }
  }

  /** Adds a point entity; returns its id. */
  addPoint(x, y) {
    checkCoordinates('addPoint', x, y);
    return this.#id('addPoint', this.#invoke('addPoint', 'addPoint', x, y));
  }

  /**
   * Adds a polyline; returns its id. `vertices` is flat (x0, y0, x1, y1 ...:
   * a Float64Array, any typed array or an array of numbers) or an array of
   * [x, y] pairs. A closed figure repeats its first vertex at the end.
   */
  addPolyline(vertices) {
    const count = this.#writeVertices('addPolyline', vertices);
    return this.#id('addPolyline', this.#invoke('addPolyline', 'addPolyline', count), vertices);
  }

  /**
   * Adds an arc; returns its id. addArc(cx, cy, r) is the circle of radius r
   * about (cx, cy); addArc(cx, cy, r, startDeg, endDeg) the arc from startDeg
   * counterclockwise to endDeg, degrees from +x with y up. Equal angles
   * (modulo 360) make the full circle. The radius must be more than 0.
   */
  addArc(...args) {
    const arc = arcArguments('addArc', args);
    return this.#id('addArc', this.#invoke('addArc', 'addArc', ...arc));
  }

  /** Moves a point; the tracking points acquired on it are released. */
  updatePoint(id, x, y) {
    checkId('updatePoint', id);
    checkCoordinates('updatePoint', x, y);
    this.#check('updatePoint', this.#invoke('updatePoint', 'updatePoint', id, x, y), { id, kind: 'point' });
    this.#emitEvents();
  }

  /** Replaces a polyline's vertices; the tracking points acquired on it are released. */
  updatePolyline(id, vertices) {
    checkId('updatePolyline', id);
    const count = this.#writeVertices('updatePolyline', vertices);
    const status = this.#invoke('updatePolyline', 'updatePolyline', id, count);
    this.#check('updatePolyline', status, { id, kind: 'polyline', vertices });
    this.#emitEvents();
  }

  /**
   * Replaces an arc's geometry, with the arguments of addArc after the id;
   * the tracking points acquired on it are released.
   */
  updateArc(id, ...args) {
    checkId('updateArc', id);
    const arc = arcArguments('updateArc', args);
    this.#check('updateArc', this.#invoke('updateArc', 'updateArc', id, ...arc), { id, kind: 'arc' });
    this.#emitEvents();
  }

  /** Removes one entity or an array of them; their tracking points are released. */
  remove(ids) {
    const list = Array.isArray(ids) ? ids : [ids];
    list.forEach((id) => checkId('remove', id));
    if (new Set(list).size !== list.length) throw new RangeError('remove: an id is listed twice');
    const missing = list.find((id) => !this.#invoke('remove', 'contains', id));
    if (missing !== undefined) throw new RangeError(`remove: no entity has id ${missing}`);
    const address = this.#invoke('remove', 'inputAddress', list.length);
    this.#module.HEAPF64.set(list, address / 8);
    this.#check('remove', this.#invoke('remove', 'remove', list.length), {});
    this.#emitEvents();
  }

  /** Removes every entity. */
  clear() {
    this.#invoke('clear', 'clear');
    this.#emitEvents();
  }

  /** True when an entity of this id is registered. */
  has(id) {
    return Number.isInteger(id) && id >= 0 && id <= MAX_ID && this.#invoke('has', 'contains', id);
  }

  /** The number of entities. */
  get size() {
    return this.#invoke('size', 'entityCount');
  }

  /**
   * Snaps the cursor (x, y) with the aperture, a half-width in drawing units.
   * Returns what it snapped to, or null:
   *   { kind, type, x, y, tool, entities: [{ id, kind, part?, index? }],
   *     (kind 'point', 'polyline' with part 'vertex' | 'segment' and its
   *     index, or 'arc' with the part of the arc by name)
   *     draw: [{ type: 'marker', marker, x, y } | { type: 'line', line, x1, y1, x2, y2 }] }
   */
  snap(x, y, aperture) {
    checkCoordinates('snap', x, y);
    if (typeof aperture !== 'number' || !Number.isFinite(aperture) || aperture < 0) {
      throw new RangeError(`snap: aperture must be a finite number, 0 or more (got ${describe(aperture)})`);
    }
    const core = this.#live('snap');
    let at;
    try {
      core.snap(x, y, aperture);
      at = core.outputAddress() / 8;
    } catch (error) {
      throw this.#broken('snap', error);
    }
    const heap = this.#module.HEAPF64;
    return heap[at] === 1 ? this.#readResult(heap, at) : null;
  }

  /**
   * Lets host time pass (milliseconds, 0 or more). The dwell timer ticks every
   * 500 ms of engine time; resting for two ticks after a snap on a point, a
   * vertex or (tool set 'all') an arc's center, quadrant point or end
   * acquires a tracking point there, or releases the one already there.
   * Call it from requestAnimationFrame or a timer with the time elapsed.
   */
  advance(ms) {
    if (typeof ms !== 'number' || !Number.isFinite(ms) || ms < 0) {
      throw new RangeError(`advance: ms must be a finite number, 0 or more (got ${describe(ms)})`);
    }
    this.#invoke('advance', 'advance', ms);
    this.#emitEvents();
  }

  /**
   * The base point: where the host's current command started (a line's first
   * point, say), as { x, y }, or null when none is set. With one set, the
   * tool set 'all' also snaps to the tangent points of arcs and circles seen
   * from it and to its perpendicular feet on segments, arcs and circles
   * (kinds 'tangent' and 'basePerpendicular'); the other sets ignore it. It
   * holds across snaps and tool set changes until cleared.
   */
  get basePoint() {
    const xy = this.#invoke('basePoint', 'basePoint');
    return xy === null ? null : { x: xy[0], y: xy[1] };
  }
  set basePoint(point) {
    if (point === null) {
      this.clearBasePoint();
      return;
    }
    if (typeof point !== 'object' || Array.isArray(point)) {
      throw new TypeError(`basePoint: expected { x, y } or null, got ${describe(point)}`);
    }
    this.#setBasePoint('basePoint', point.x, point.y);
  }

  /** Sets the base point (see basePoint); x and y must be finite. */
  setBasePoint(x, y) {
    this.#setBasePoint('setBasePoint', x, y);
  }

  /** Clears the base point; without one set, does nothing. */
  clearBasePoint() {
    this.#invoke('clearBasePoint', 'clearBasePoint');
  }

  /**
   * The tool set by name: 'full' (every snap kind of points and polylines),
   * 'simple' (point and perpendicular) or 'all' (those of 'full' and the
   * arcs' center, quadrant, arcEnd, arcMidpoint and nearCurve, crossings
   * with arcs and circles (curveIntersection, and extensionCurveIntersection
   * and polarCurveIntersection of the tracking lines), and, with a base
   * point set, tangent and basePerpendicular).
   */
  get toolSet() {
    return this.#invoke('toolSet', 'toolSet');
  }
  set toolSet(name) {
    if (typeof name !== 'string') throw new TypeError(`toolSet: expected a name, got ${describe(name)}`);
    this.#check('toolSet', this.#invoke('toolSet', 'setToolSet', name), { name });
    this.#emitEvents();
  }

  /** The polar angle step in degrees (90 by default); steps below 0.1 count as 0.1. */
  get angleStep() {
    return this.#invoke('angleStep', 'angleStep');
  }
  set angleStep(degrees) {
    if (typeof degrees !== 'number' || !Number.isFinite(degrees)) {
      throw new RangeError(`angleStep: expected a finite number of degrees, got ${describe(degrees)}`);
    }
    this.#invoke('angleStep', 'setAngleStep', degrees);
  }

  /** The most tracking points kept (7 by default); the oldest goes first. */
  get maxTrace() {
    return this.#invoke('maxTrace', 'maxTrace');
  }
  set maxTrace(count) {
    if (!Number.isInteger(count) || count < 1 || count > 2 ** 31 - 1) {
      throw new RangeError(`maxTrace: expected a whole number of 1 or more, got ${describe(count)}`);
    }
    this.#invoke('maxTrace', 'setMaxTrace', count);
  }

  /** The tracking points, oldest first, as [{ x, y }]. */
  get tracePoints() {
    const xy = this.#invoke('tracePoints', 'tracePoints');
    const points = [];
    for (let i = 0; i + 1 < xy.length; i += 2) points.push({ x: xy[i], y: xy[i + 1] });
    return points;
  }

  /** Drops every tracking point without 'trace' events. */
  clearTracePoints() {
    this.#invoke('clearTracePoints', 'clearTracePoints');
  }

  /**
   * Listens to 'trace' events: { type: 'add' | 'remove', x, y }, one for each
   * tracking point acquired or released, delivered when the call that caused
   * it (advance, update, remove, toolSet ...) has finished. Returns a
   * function that stops listening.
   */
  on(event, listener) {
    this.#live('on');
    if (event !== 'trace') throw new TypeError(`on: unknown event ${describe(event)} (there is 'trace')`);
    if (typeof listener !== 'function') throw new TypeError('on: the listener must be a function');
    this.#listeners.add(listener);
    return () => this.off(event, listener);
  }

  off(event, listener) {
    if (event === 'trace') this.#listeners.delete(listener);
  }

  /** Frees the engine; any later call throws. Calling it again does nothing. */
  dispose() {
    if (this.#core === null) return;
    const core = this.#core;
    this.#core = null;
    this.#listeners.clear();
    core.delete();
  }

  get disposed() {
    return this.#core === null;
  }

  #setBasePoint(operation, x, y) {
    checkCoordinates(operation, x, y);
    this.#check(operation, this.#invoke(operation, 'setBasePoint', x, y));
  }

  #live(operation) {
    if (this.#core === null) throw new Error(`${operation}: the engine has been disposed`);
    if (this.#failure !== null) {
      throw new Error(`${operation}: the engine failed earlier (${this.#failure}); it can only be disposed`);
    }
    return this.#core;
  }

  // Calls the core. An exception out of it means the engine could not finish
  // (it ran out of memory): its state is not to be trusted any more.
  #invoke(operation, method, ...args) {
    const core = this.#live(operation);
    try {
      return core[method](...args);
    } catch (error) {
      throw this.#broken(operation, error);
    }
  }

  #broken(operation, error) {
    this.#failure = error instanceof Error ? error.message : 'out of memory';
    return new Error(`${operation}: the engine failed (${this.#failure}); it can only be disposed`, { cause: error });
  }

  // Copies vertices into the engine's input array; returns the vertex count.
  #writeVertices(operation, vertices) {
    const pairs = isPairs(vertices);
    const flat = pairs ? vertices.length * 2 : vertices?.length;
    const bigInts = vertices instanceof BigInt64Array || vertices instanceof BigUint64Array;
    if (vertices === null || typeof vertices !== 'object' || !Number.isInteger(flat) || bigInts) {
      throw new TypeError(
        `${operation}: vertices must be an array or typed array of coordinates, got ${describe(vertices)}`,
      );
    }
    if (!pairs && flat % 2 !== 0) {
      throw new RangeError(`${operation}: a flat vertex array needs an even number of coordinates, got ${flat}`);
    }
    if (flat / 2 > MAX_VERTICES) throw new RangeError(`${operation}: more than ${MAX_VERTICES} vertices`);
    if (pairs) {
      vertices.forEach((pair, i) => {
        if (!Array.isArray(pair) || pair.length !== 2 || typeof pair[0] !== 'number' || typeof pair[1] !== 'number') {
          throw new TypeError(`${operation}: vertex ${i} must be an [x, y] pair of numbers, got ${describe(pair)}`);
        }
      });
    } else if (!ArrayBuffer.isView(vertices)) {
      for (let i = 0; i < flat; ++i) {
        if (typeof vertices[i] !== 'number') {
          throw new TypeError(`${operation}: coordinate ${i} must be a number, got ${describe(vertices[i])}`);
        }
      }
    }
    const base = this.#invoke(operation, 'inputAddress', flat) / 8;
    const heap = this.#module.HEAPF64;
    if (ArrayBuffer.isView(vertices)) {
      heap.set(vertices, base);
    } else if (pairs) {
      vertices.forEach(([x, y], i) => {
        heap[base + 2 * i] = x;
        heap[base + 2 * i + 1] = y;
      });
    } else {
      heap.set(vertices, base);
    }
    return flat / 2;
  }

  #id(operation, value, vertices) {
    if (value < 0) this.#check(operation, -value, { vertices });
    return value;
  }

  // Turns a failure status into the exception for it.
  #check(operation, status, detail = {}) {
    switch (status) {
      case Status.ok:
        return;
      case Status.unknownId:
        throw new RangeError(`${operation}: no ${detail.kind ?? 'entity'} has id ${detail.id}`);
      case Status.badRadius:
        throw new RangeError(`${operation}: the radius must be more than 0`);
      case Status.notFinite: {
        const at = detail.vertices === undefined ? -1 : firstNonFinite(detail.vertices);
        throw new RangeError(
          at >= 0 ? `${operation}: coordinate ${at} is not a finite number` : `${operation}: not a finite number`,
        );
      }
      case Status.tooManyVertices:
        throw new RangeError(`${operation}: more than ${MAX_VERTICES} vertices`);
      case Status.outOfIds:
        throw new RangeError(`${operation}: no ids left`);
      case Status.unknownToolSet: {
        const names = this.#module.toolSetNames().split(',');
        throw new RangeError(
          `${operation}: unknown tool set "${detail.name}" (there are ${names.map((n) => `"${n}"`).join(', ')})`,
        );
      }
      default:
        throw new RangeError(`${operation}: refused by the engine (status ${status})`);
    }
  }

  #readResult(heap, at) {
    const type = heap[at + 1];
    const nPoints = heap[at + 4];
    const nLines = heap[at + 5];
    const nDraws = heap[at + 6];
    const nArcs = heap[at + 8];
    const info = SNAP_KINDS.get(type);
    let tool = this.#toolClasses.get(type);
    if (tool === undefined) {
      tool = this.#invoke('snap', 'toolClassName');
      this.#toolClasses.set(type, tool);
    }
    const entities = [];
    let i = at + HEADER;
    for (let k = 0; k < nPoints; ++k) entities.push({ id: entityId(heap[i++]), kind: 'point' });
    const parts = info?.parts ?? ['vertex'];
    for (let k = 0; k < nLines; ++k, i += 3) {
      // A tracking line from an arc's point names the arc and that point.
      if (heap[i + 2] >= 0) {
        entities.push({ id: entityId(heap[i]), kind: 'arc', part: arcPart(heap[i + 2]) });
        continue;
      }
      const part = parts[Math.min(k, parts.length - 1)];
      entities.push({ id: entityId(heap[i]), kind: 'polyline', part, index: heap[i + 1] });
    }
    for (let k = 0; k < nArcs; ++k, i += 2) {
      entities.push({ id: entityId(heap[i]), kind: 'arc', part: arcPart(heap[i + 1]) });
    }
    const draw = [];
    for (let k = 0; k < nDraws; ++k, i += 5) {
      const shape = heap[i];
      if (MARKERS.has(shape)) {
        draw.push({ type: 'marker', marker: MARKERS.get(shape), x: heap[i + 1], y: heap[i + 2] });
      } else {
        const line = LINES.get(shape);
        draw.push({ type: 'line', line, x1: heap[i + 1], y1: heap[i + 2], x2: heap[i + 3], y2: heap[i + 4] });
      }
    }
    return { kind: info?.kind ?? 'unknown', type, x: heap[at + 2], y: heap[at + 3], tool, entities, draw };
  }

  // Delivers the tracking-point announcements of the call just made. Every
  // listener hears every event; the first exception a listener threw is
  // rethrown afterwards (the engine's state is already complete).
  #emitEvents() {
    const heap = this.#module.HEAPF64;
    const at = this.#invoke('events', 'outputAddress') / 8;
    const nEvents = heap[at + 7];
    if (nEvents === 0 || this.#listeners.size === 0) return;
    const start = at + HEADER + heap[at + 4] + 3 * heap[at + 5] + 2 * heap[at + 8] + 5 * heap[at + 6];
    const events = [];
    for (let k = 0; k < nEvents; ++k) {
      const i = start + 3 * k;
      events.push({ type: heap[i] === 1 ? 'add' : 'remove', x: heap[i + 1], y: heap[i + 2] });
    }
    let failure = null;
    for (const event of events) {
      for (const listener of [...this.#listeners]) {
        try {
          listener(event);
        } catch (error) {
          failure ??= { error };
        }
      }
    }
    if (failure !== null) throw failure.error;
  }
}

function entityId(value) {
  return value < 0 ? null : value;
}

function arcPart(number) {
  return ARC_PARTS[number] ?? 'unknown';
}

// addArc's and updateArc's arguments, checked: (cx, cy, r) or (cx, cy, r,
// startDeg, endDeg), as the five numbers the engine takes.
function arcArguments(operation, args) {
  if (args.length !== 3 && args.length !== 5) {
    throw new TypeError(
      `${operation}: expected (cx, cy, r) for a circle or (cx, cy, r, startDeg, endDeg) for an arc, got ${args.length} arguments`,
    );
  }
  const names = ['cx', 'cy', 'r', 'startDeg', 'endDeg'];
  args.forEach((value, k) => {
    if (typeof value !== 'number') throw new TypeError(`${operation}: ${names[k]} must be a number, got ${describe(value)}`);
    if (!Number.isFinite(value)) throw new RangeError(`${operation}: ${names[k]} must be a finite number, got ${value}`);
  });
  if (!(args[2] > 0)) throw new RangeError(`${operation}: the radius must be more than 0, got ${args[2]}`);
  return args.length === 3 ? [...args, 0, 0] : args;
}

function checkCoordinates(operation, x, y) {
  for (const [name, value] of [
    ['x', x],
    ['y', y],
  ]) {
    if (typeof value !== 'number') {
      throw new TypeError(`${operation}: ${name} must be a number, got ${describe(value)}`);
    }
    if (!Number.isFinite(value)) throw new RangeError(`${operation}: ${name} must be a finite number, got ${value}`);
  }
}

// An array of [x, y] pairs rather than flat coordinates.
function isPairs(vertices) {
  return Array.isArray(vertices) && vertices.length > 0 && typeof vertices[0] !== 'number';
}

function checkId(operation, id) {
  if (!Number.isInteger(id) || id < 0) {
    throw new TypeError(`${operation}: an id is a whole number, 0 or more (got ${describe(id)})`);
  }
  if (id > MAX_ID) throw new RangeError(`${operation}: no entity has id ${id}`);
}

function firstNonFinite(vertices) {
  const flat = isPairs(vertices) ? vertices.flat() : vertices;
  for (let i = 0; i < flat.length; ++i) if (!Number.isFinite(flat[i])) return i;
  return -1;
}

function describe(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (Array.isArray(value)) return `an array of ${value.length}`;
  if (value === null) return 'null';
  if (typeof value === 'object') return value.constructor?.name ?? 'an object';
  return String(value);
}
