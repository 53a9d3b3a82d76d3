// The page: a drawing on a canvas that snaps under the mouse. Every move
// calls engine.snap with the aperture converted from pixels to drawing
// units; the markers and tracking lines the engine painted are drawn over a
// cached picture of the drawing; every animation frame lets the engine's
// dwell timer run (engine.advance), so resting on a vertex (or, with all
// tools, an arc's center, quadrant point or end) acquires a tracking point.
// A click (a press and release without moving) sets the base point where it
// snapped, or under the cursor when nothing snapped; Escape clears it. With
// all tools the engine snaps tangents and perpendiculars from it.
import { createEngine } from './zemsnapmng/index.js';

const COLORS = {
  background: 'rgb(24, 26, 31)',
  drawing: 'rgb(196, 202, 210)',
  pointEntity: 'rgb(236, 120, 110)',
  marker: 'rgb(255, 190, 0)',
  extension: 'rgb(60, 220, 100)',
  polar: 'rgb(90, 170, 255)',
  tracePoint: 'rgb(255, 90, 220)',
  basePoint: 'rgb(0, 215, 230)',
  crosshair: 'rgba(235, 235, 235, 0.8)',
};
const MARKER_PX = 6;
const POLAR_STEPS = [90, 45, 30, 15, 5];
const DRAG_START_PX = 3;

// What the status line calls each kind, as zemsnap and its viewer do.
const KIND_LABELS = {
  point: 'point',
  vertex: 'vertex',
  midpoint: 'midpoint',
  intersection: 'intersection',
  perpendicular: 'perpendicular foot',
  extension: 'extension trace',
  trackingIntersection: 'trace intersection',
  extensionIntersection: 'extension x segment',
  polar: 'polar trace',
  polarIntersection: 'polar x segment',
  polarExtensionIntersection: 'polar x extension',
  center: 'center',
  quadrant: 'quadrant',
  arcEnd: 'arc end',
  arcMidpoint: 'arc midpoint',
  nearCurve: 'nearest on curve',
  curveIntersection: 'intersection',
  extensionCurveIntersection: 'extension x curve',
  polarCurveIntersection: 'polar x curve',
  tangent: 'tangent',
  basePerpendicular: 'perpendicular from base',
};
// T steps through them.
const TOOL_SETS = ['full', 'simple', 'all'];
const TRACKING_KINDS = new Set([
  'extension',
  'trackingIntersection',
  'extensionIntersection',
  'polar',
  'polarIntersection',
  'polarExtensionIntersection',
  'extensionCurveIntersection',
  'polarCurveIntersection',
]);

const $ = (id) => document.getElementById(id);
const canvas = $('canvas');
const context = canvas.getContext('2d');
const drawingLayer = document.createElement('canvas');

const state = {
  engine: null,
  scene: { points: [], polylines: [], arcs: [] },
  title: '',
  pointCount: 0, // engine ids: the scene's points first, then its polylines, then its arcs
  polylineCount: 0,
  view: { scale: 1, centerX: 0, centerY: 0 }, // pixels per unit; the drawing point at the canvas centre
  mouse: null, // { px, py } while the pointer is over the canvas
  hit: null, // the last snap result
  drag: null,
  layerStale: true,
  frameWanted: true,
  lastFrame: performance.now(),
};

// ---------------------------------------------------------------------------
// View: drawing units to pixels, y upward.

function toScreen(x, y) {
  const { scale, centerX, centerY } = state.view;
  return [(x - centerX) * scale + canvas.clientWidth / 2, canvas.clientHeight / 2 - (y - centerY) * scale];
}

function toDrawing(px, py) {
  const { scale, centerX, centerY } = state.view;
  return [(px - canvas.clientWidth / 2) / scale + centerX, (canvas.clientHeight / 2 - py) / scale + centerY];
}

function fit() {
  const { minX, minY, maxX, maxY } = extents(state.scene);
  const width = Math.max(maxX - minX, 1e-9);
  const height = Math.max(maxY - minY, 1e-9);
  state.view.scale = 0.92 * Math.min(canvas.clientWidth / width, canvas.clientHeight / height);
  state.view.centerX = (minX + maxX) / 2;
  state.view.centerY = (minY + maxY) / 2;
  viewChanged();
}

function extents({ points, polylines, arcs }) {
  let [minX, minY, maxX, maxY] = [Infinity, Infinity, -Infinity, -Infinity];
  const take = ([x, y]) => {
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  };
  points.forEach(take);
  polylines.forEach((line) => line.forEach(take));
  // The whole circle's box: a little generous for an arc.
  arcs.forEach(([cx, cy, r]) => {
    take([cx - r, cy - r]);
    take([cx + r, cy + r]);
  });
  return minX <= maxX ? { minX, minY, maxX, maxY } : { minX: 0, minY: 0, maxX: 1, maxY: 1 };
}

function viewChanged() {
  state.layerStale = true;
  resnap();
}

// ---------------------------------------------------------------------------
// Scenes.

async function loadScene(scene, title) {
  checkScene(scene);
  const engine = await createEngine({
    toolSet: TOOL_SETS.includes(scene.tools) ? scene.tools : 'full',
    angleStep: typeof scene.angleStep === 'number' ? scene.angleStep : 90,
    maxTrace: Number.isInteger(scene.maxTrace) && scene.maxTrace >= 1 ? scene.maxTrace : 7,
  });
  try {
    for (const [x, y] of scene.points) engine.addPoint(x, y);
    for (const line of scene.polylines) engine.addPolyline(line);
    for (const arc of scene.arcs) engine.addArc(...arc);
  } catch (error) {
    engine.dispose();
    throw error;
  }
  engine.on('trace', () => {
    updateStatus();
    requestFrame();
  });
  state.engine?.dispose();
  state.engine = engine;
  state.scene = scene;
  state.title = title;
  state.pointCount = scene.points.length;
  state.polylineCount = scene.polylines.length;
  state.hit = null;
  document.title = `${title}: ZemSnapMng`;
  updateControls();
  fit();
  updateStatus();
}

function checkScene(scene) {
  if (scene === null || typeof scene !== 'object' || Array.isArray(scene)) {
    throw new Error('a scene is a JSON object');
  }
  if (typeof scene.drawing === 'string') {
    throw new Error(`its entities are in ${scene.drawing}: convert that with "zemsnap import" and open the result`);
  }
  scene.points ??= [];
  scene.polylines ??= [];
  scene.arcs ??= [];
  if (!Array.isArray(scene.points) || !Array.isArray(scene.polylines) || !Array.isArray(scene.arcs)) {
    throw new Error('"points", "polylines" and "arcs" must be arrays');
  }
  scene.arcs.forEach((arc, i) => {
    if (!Array.isArray(arc) || (arc.length !== 3 && arc.length !== 5)) {
      throw new Error(`arc ${i} must be [cx, cy, r] or [cx, cy, r, startDeg, endDeg]`);
    }
  });
}

async function openExample(file) {
  const select = $('example');
  select.value = file;
  const response = await fetch(`scenes/${file}`);
  if (!response.ok) throw new Error(`scenes/${file}: HTTP ${response.status}`);
  await loadScene(await response.json(), select.selectedOptions[0]?.textContent ?? file);
}

async function openFile(file) {
  try {
    await loadScene(JSON.parse(await file.text()), file.name);
    $('example').value = '';
  } catch (error) {
    setStatus(`cannot open ${file.name}: ${error.message}`);
  }
}

// ---------------------------------------------------------------------------
// Snapping.

function snapAt(px, py) {
  if (state.engine === null) return;
  const [x, y] = toDrawing(px, py);
  const aperture = aperturePixels() / state.view.scale;
  state.hit = state.engine.snap(x, y, aperture);
  state.cursor = [x, y];
  updateStatus();
  requestFrame();
}

function resnap() {
  if (state.mouse !== null && state.drag === null) snapAt(state.mouse.px, state.mouse.py);
  else requestFrame();
}

function aperturePixels() {
  const value = Number($('aperture').value);
  return Number.isFinite(value) && value >= 1 ? value : 8;
}

// ---------------------------------------------------------------------------
// The status line: the kind, the position, what it involves (points,
// polylines and arcs numbered as in the scene file), and the tracking points.

function updateStatus() {
  const decimals = Math.max(0, Math.min(6, Math.ceil(Math.log10(state.view.scale))));
  const dot = ([x, y]) => `(${x.toFixed(decimals)}, ${y.toFixed(decimals)})`;
  if (state.mouse === null || state.cursor === undefined) setStatus('move the mouse over the drawing');
  else if (state.hit === null) setStatus(`no snap   cursor ${dot(state.cursor)}`);
  else setStatus(`${kindLabel(state.hit)}   ${dot([state.hit.x, state.hit.y])}   ${involves(state.hit)}`);
  const n = state.engine?.tracePoints.length ?? 0;
  $('tracking').textContent = n === 1 ? '1 tracking point' : `${n} tracking points`;
  const base = state.engine?.basePoint ?? null;
  $('base').textContent = base === null ? 'no base point' : `base ${dot([base.x, base.y])}`;
}

function kindLabel(hit) {
  const label = KIND_LABELS[hit.kind] ?? hit.kind;
  if (hit.tool === 'CZemPoleIntersectSnapTool') return `${label} (polar x polar)`;
  if (hit.tool === 'CZemExtIntersectSnapTool') return `${label} (extension x extension)`;
  return label;
}

function involves(hit) {
  const number = (id, first) => (id === null ? '?' : id - first);
  const name = (entity) => {
    if (entity.kind === 'point') return `point ${entity.id}`;
    if (entity.kind === 'arc') return `arc ${number(entity.id, state.pointCount + state.polylineCount)} ${entity.part}`;
    return `polyline ${number(entity.id, state.pointCount)} ${entity.part} ${entity.index}`;
  };
  if (hit.kind === 'point') {
    return hit.entities.map((entity) => (entity.kind === 'point' ? name(entity) : `on ${name(entity)}`)).join(', ');
  }
  if (!TRACKING_KINDS.has(hit.kind)) return hit.entities.map(name).join(', ');
  // A tracking line is named by the vertex (or the arc's point) of its
  // tracking point; what it crosses is a segment or a curve.
  const isCrossed = (entity) => entity.part === 'segment' || entity.part === 'curve';
  const crossed = hit.entities.filter(isCrossed).map(name);
  const from = hit.entities.filter((entity) => !isCrossed(entity)).map(name);
  const lines = from.length === 1 ? `tracking line from ${from[0]}` : `tracking lines from ${from.join(' and ')}`;
  return [...crossed, lines].join(', ');
}

function setStatus(text) {
  $('status').textContent = text;
}

// ---------------------------------------------------------------------------
// Drawing.

function requestFrame() {
  state.frameWanted = true;
}

function resize() {
  const ratio = window.devicePixelRatio || 1;
  for (const c of [canvas, drawingLayer]) {
    c.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    c.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  }
  viewChanged();
}

function renderDrawingLayer() {
  const ratio = window.devicePixelRatio || 1;
  const g = drawingLayer.getContext('2d');
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.fillStyle = COLORS.background;
  g.fillRect(0, 0, drawingLayer.width, drawingLayer.height);
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.strokeStyle = COLORS.drawing;
  g.lineWidth = 1;
  g.beginPath();
  for (const line of state.scene.polylines) {
    line.forEach(([x, y], i) => {
      const [px, py] = toScreen(x, y);
      if (i === 0) g.moveTo(px, py);
      else g.lineTo(px, py);
    });
  }
  // Counterclockwise in the drawing is clockwise on the screen (y flips).
  for (const [cx, cy, r, startDeg = 0, endDeg = 360] of state.scene.arcs) {
    const [px, py] = toScreen(cx, cy);
    const full = (((endDeg - startDeg) % 360) + 360) % 360 === 0;
    const from = full ? 0 : (-startDeg * Math.PI) / 180;
    const to = full ? 2 * Math.PI : (-endDeg * Math.PI) / 180;
    g.moveTo(px + r * state.view.scale * Math.cos(from), py + r * state.view.scale * Math.sin(from));
    g.arc(px, py, r * state.view.scale, from, to, !full);
  }
  g.stroke();
  g.fillStyle = COLORS.pointEntity;
  for (const [x, y] of state.scene.points) {
    const [px, py] = toScreen(x, y);
    g.beginPath();
    g.arc(px, py, 2.5, 0, 2 * Math.PI);
    g.fill();
  }
  state.layerStale = false;
}

function render() {
  if (state.layerStale) renderDrawingLayer();
  const ratio = window.devicePixelRatio || 1;
  const g = context;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.drawImage(drawingLayer, 0, 0);
  g.setTransform(ratio, 0, 0, ratio, 0, 0);

  for (const { x, y } of state.engine?.tracePoints ?? []) {
    const [px, py] = toScreen(x, y);
    g.strokeStyle = COLORS.tracePoint;
    g.lineWidth = 2;
    g.beginPath();
    g.moveTo(px - MARKER_PX, py);
    g.lineTo(px + MARKER_PX, py);
    g.moveTo(px, py - MARKER_PX);
    g.lineTo(px, py + MARKER_PX);
    g.stroke();
  }
  const base = state.engine?.basePoint ?? null;
  if (base !== null) drawBasePoint(g, base);
  for (const record of state.hit?.draw ?? []) {
    if (record.type === 'line') drawTrackingLine(g, record);
  }
  for (const record of state.hit?.draw ?? []) {
    if (record.type === 'marker') drawMarker(g, record);
  }
  if (state.mouse !== null && state.drag === null) {
    const [px, py] = state.hit ? toScreen(state.hit.x, state.hit.y) : [state.mouse.px, state.mouse.py];
    g.strokeStyle = COLORS.crosshair;
    g.lineWidth = 1;
    g.beginPath();
    g.moveTo(0, Math.round(py) + 0.5);
    g.lineTo(canvas.clientWidth, Math.round(py) + 0.5);
    g.moveTo(Math.round(px) + 0.5, 0);
    g.lineTo(Math.round(px) + 0.5, canvas.clientHeight);
    g.stroke();
  }
}

// A small filled square with a cross through it.
function drawBasePoint(g, { x, y }) {
  const [px, py] = toScreen(x, y);
  const s = MARKER_PX / 2;
  g.fillStyle = COLORS.basePoint;
  g.fillRect(px - s, py - s, 2 * s, 2 * s);
  g.strokeStyle = COLORS.basePoint;
  g.lineWidth = 1;
  g.beginPath();
  g.moveTo(px - 2 * s, py);
  g.lineTo(px + 2 * s, py);
  g.moveTo(px, py - 2 * s);
  g.lineTo(px, py + 2 * s);
  g.stroke();
}

function drawTrackingLine(g, { line, x1, y1, x2, y2 }) {
  const [ax, ay] = toScreen(x1, y1);
  const [bx, by] = toScreen(x2, y2);
  g.save();
  g.strokeStyle = line === 'polar' ? COLORS.polar : COLORS.extension;
  g.lineWidth = 2;
  g.setLineDash([6, 4]);
  g.beginPath();
  g.moveTo(ax, ay);
  g.lineTo(bx, by);
  g.stroke();
  g.restore();
}

// One shape per kind: a square for a vertex (with a dot for an arc's end), a
// triangle for a midpoint (of a segment or an arc), an X for a crossing, a
// right-angle sign for a perpendicular foot (with a dot when it is the base
// point's), a circle for a point entity (with a cross for a center, with a
// line along its top for a tangent point), a diamond for a point on a
// tracking line (with a dot for a quadrant point), an hourglass for the
// nearest point on a curve.
function drawMarker(g, { marker, x, y }) {
  const [px, py] = toScreen(x, y);
  const s = MARKER_PX;
  g.strokeStyle = COLORS.marker;
  g.lineWidth = 2;
  g.beginPath();
  switch (marker) {
    case 'vertex':
      g.rect(px - s, py - s, 2 * s, 2 * s);
      break;
    case 'arcEnd':
      g.rect(px - s, py - s, 2 * s, 2 * s);
      dot(g, px, py);
      break;
    case 'center':
      g.arc(px, py, s, 0, 2 * Math.PI);
      g.moveTo(px - s, py);
      g.lineTo(px + s, py);
      g.moveTo(px, py - s);
      g.lineTo(px, py + s);
      break;
    case 'quadrant':
      g.moveTo(px, py - s);
      g.lineTo(px + s, py);
      g.lineTo(px, py + s);
      g.lineTo(px - s, py);
      g.closePath();
      dot(g, px, py);
      break;
    case 'nearCurve':
      g.moveTo(px - s, py - s);
      g.lineTo(px + s, py - s);
      g.lineTo(px - s, py + s);
      g.lineTo(px + s, py + s);
      g.closePath();
      break;
    case 'midpoint':
    case 'arcMidpoint':
      g.moveTo(px, py - s);
      g.lineTo(px + s, py + s);
      g.lineTo(px - s, py + s);
      g.closePath();
      break;
    case 'intersection':
      g.moveTo(px - s, py - s);
      g.lineTo(px + s, py + s);
      g.moveTo(px + s, py - s);
      g.lineTo(px - s, py + s);
      break;
    case 'tangent':
      g.arc(px, py, s, 0, 2 * Math.PI);
      g.moveTo(px - s - 3, py - s);
      g.lineTo(px + s + 3, py - s);
      break;
    case 'perpendicular':
    case 'basePerpendicular':
      if (marker === 'basePerpendicular') dot(g, px - s, py + s);
      g.moveTo(px - s, py - s);
      g.lineTo(px - s, py + s);
      g.lineTo(px + s, py + s);
      g.moveTo(px - s, py);
      g.lineTo(px, py);
      g.lineTo(px, py + s);
      break;
    case 'point':
      g.arc(px, py, s, 0, 2 * Math.PI);
      break;
    default: // tracking
      g.moveTo(px, py - s);
      g.lineTo(px + s, py);
      g.lineTo(px, py + s);
      g.lineTo(px - s, py);
      g.closePath();
  }
  g.stroke();
}

function dot(g, px, py) {
  g.moveTo(px + 1.5, py);
  g.arc(px, py, 1.5, 0, 2 * Math.PI);
}

// Every frame the dwell timer runs with the time that passed; a frame is
// drawn only when something changed.
function frame(now) {
  const elapsed = now - state.lastFrame;
  state.lastFrame = now;
  if (state.engine !== null && elapsed > 0) state.engine.advance(elapsed);
  if (state.frameWanted) {
    state.frameWanted = false;
    render();
  }
  requestAnimationFrame(frame);
}

// ---------------------------------------------------------------------------
// Controls.

function updateControls() {
  const engine = state.engine;
  $('full').setAttribute('aria-pressed', String(engine?.toolSet === 'full'));
  $('simple').setAttribute('aria-pressed', String(engine?.toolSet === 'simple'));
  $('all').setAttribute('aria-pressed', String(engine?.toolSet === 'all'));
  const polar = $('polar');
  const step = String(engine?.angleStep ?? 90);
  if (![...polar.options].some((o) => o.value === step)) polar.add(new Option(`${step}°`, step));
  polar.value = step;
}

function setToolSet(name) {
  state.engine.toolSet = name;
  updateControls();
  resnap();
}

function setPolarStep(step) {
  state.engine.angleStep = step;
  updateControls();
  resnap();
}

function clearTracking() {
  state.engine.clearTracePoints();
  updateStatus();
  resnap();
}

// The base point goes where the click snapped, or under the cursor.
function setBasePointAt(px, py) {
  if (state.engine === null) return;
  snapAt(px, py);
  const [x, y] = state.hit ? [state.hit.x, state.hit.y] : toDrawing(px, py);
  state.engine.setBasePoint(x, y);
  resnap();
}

function clearBasePoint() {
  state.engine?.clearBasePoint();
  resnap();
}

function pointerPosition(event) {
  const box = canvas.getBoundingClientRect();
  return { px: event.clientX - box.left, py: event.clientY - box.top };
}

canvas.addEventListener('pointermove', (event) => {
  state.mouse = pointerPosition(event);
  const drag = state.drag;
  if (drag !== null) {
    const dx = state.mouse.px - drag.px;
    const dy = state.mouse.py - drag.py;
    if (!drag.moving && Math.hypot(dx, dy) < DRAG_START_PX) return;
    drag.moving = true;
    state.view.centerX = drag.centerX - dx / state.view.scale;
    state.view.centerY = drag.centerY + dy / state.view.scale;
    state.layerStale = true;
    requestFrame();
    return;
  }
  snapAt(state.mouse.px, state.mouse.py);
});
canvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0 && event.button !== 1) return;
  event.preventDefault();
  canvas.setPointerCapture(event.pointerId);
  const { px, py } = pointerPosition(event);
  state.drag = {
    px,
    py,
    centerX: state.view.centerX,
    centerY: state.view.centerY,
    moving: false,
    button: event.button,
  };
});
// Pans with either button; the left one's press and release without moving
// is a click, which sets the base point.
const endDrag = (event) => {
  const drag = state.drag;
  if (drag === null) return;
  state.drag = null;
  if (event.type === 'pointerup' && !drag.moving && drag.button === 0) {
    const { px, py } = pointerPosition(event);
    setBasePointAt(px, py);
    return;
  }
  viewChanged();
};
canvas.addEventListener('pointerup', endDrag);
canvas.addEventListener('pointercancel', endDrag);
canvas.addEventListener('pointerleave', () => {
  if (state.drag !== null) return;
  state.mouse = null;
  state.hit = null;
  updateStatus();
  requestFrame();
});
canvas.addEventListener(
  'wheel',
  (event) => {
    event.preventDefault();
    const { px, py } = pointerPosition(event);
    const [x, y] = toDrawing(px, py);
    state.view.scale *= Math.exp(-event.deltaY * (event.deltaMode === 1 ? 0.05 : 0.0015));
    // Keep the drawing point under the cursor where it is.
    const [nx, ny] = toDrawing(px, py);
    state.view.centerX += x - nx;
    state.view.centerY += y - ny;
    viewChanged();
  },
  { passive: false },
);
window.addEventListener('keydown', (event) => {
  if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.key === 'Escape') {
    clearBasePoint();
    return;
  }
  const key = event.key.toLowerCase();
  if (key === 'f') fit();
  else if (key === 't') setToolSet(TOOL_SETS[(TOOL_SETS.indexOf(state.engine.toolSet) + 1) % TOOL_SETS.length]);
  else if (key === 'c') clearTracking();
  else if (key === 'p') {
    const i = POLAR_STEPS.indexOf(state.engine.angleStep);
    setPolarStep(POLAR_STEPS[(i + 1) % POLAR_STEPS.length]);
  }
});
$('fit').addEventListener('click', fit);
$('full').addEventListener('click', () => setToolSet('full'));
$('simple').addEventListener('click', () => setToolSet('simple'));
$('all').addEventListener('click', () => setToolSet('all'));
$('polar').addEventListener('change', (event) => setPolarStep(Number(event.target.value)));
$('aperture').addEventListener('change', resnap);
$('clear').addEventListener('click', clearTracking);
$('open').addEventListener('change', (event) => {
  const [file] = event.target.files;
  if (file) openFile(file);
  event.target.value = '';
});
$('example').addEventListener('change', (event) => {
  if (event.target.value) openExample(event.target.value).catch((error) => setStatus(error.message));
});
new ResizeObserver(resize).observe(canvas);

// ---------------------------------------------------------------------------
// Start: the example list, then the scene the address names (?scene=FILE),
// else the floor plan, else the first.

async function start() {
  const response = await fetch('scenes/index.json');
  const examples = response.ok ? await response.json() : [];
  const select = $('example');
  select.add(new Option('example drawing…', ''));
  for (const { file, title, points, polylines, arcs = 0 } of examples) {
    select.add(new Option(`${title} (${points + polylines + arcs} entities)`, file));
  }
  const wanted = new URLSearchParams(location.search).get('scene');
  const first =
    examples.find((e) => e.file === wanted) ?? examples.find((e) => e.file === 'floorplan.json') ?? examples[0];
  if (first !== undefined) await openExample(first.file);
  else setStatus('no example scenes here: open a scene file');
  requestAnimationFrame(frame);
}

// For scripts driving the page (the browser test): where a drawing point is
// on the screen, and what is loaded.
window.zemsnapDemo = {
  ready: start().then(
    () => (document.body.dataset.ready = 'true'),
    (error) => {
      setStatus(`cannot start: ${error.message}`);
      throw error;
    },
  ),
  toScreen(x, y) {
    const box = canvas.getBoundingClientRect();
    const [px, py] = toScreen(x, y);
    return { x: px + box.left, y: py + box.top };
  },
  openExample,
  get scene() {
    return state.scene;
  },
  get tracePoints() {
    return state.engine?.tracePoints ?? [];
  },
  get basePoint() {
    return state.engine?.basePoint ?? null;
  },
};
