// Types of zemsnapmng: object snapping and tracking for 2-D drawing programs.

/** What a snap found; the numbers are the library's snap types. */
export type SnapKindName =
  | 'point'
  | 'vertex'
  | 'midpoint'
  | 'intersection'
  | 'perpendicular'
  | 'extension'
  | 'trackingIntersection'
  | 'extensionIntersection'
  | 'polar'
  | 'polarIntersection'
  | 'polarExtensionIntersection'
  // Tool set 'all': the points of arcs and circles.
  | 'center'
  | 'quadrant'
  | 'arcEnd'
  | 'arcMidpoint'
  | 'nearCurve'
  // Tool set 'all': crossings with arcs and circles (of two segments too), and
  // those of the tracking lines.
  | 'curveIntersection'
  | 'extensionCurveIntersection'
  | 'polarCurveIntersection'
  // Tool set 'all' with a base point set: the tangent points of arcs and
  // circles seen from it, and its perpendicular feet on segments and curves.
  | 'tangent'
  | 'basePerpendicular';

/** Snap kinds by name, with their numbers. */
export declare const SnapKind: Readonly<Record<SnapKindName, number>>;

/**
 * The built-in tool sets: every snap kind of points and polylines ('full'),
 * points and perpendicular feet only ('simple'), or those of 'full', the
 * five kinds of points of arcs, the crossings with arcs and circles and,
 * with a base point set, tangent and basePerpendicular ('all').
 */
export type ToolSetName = 'full' | 'simple' | 'all';

/** Vertices: flat (x0, y0, x1, y1 ...) or [x, y] pairs. */
export type Vertices = Float64Array | ArrayLike<number> | ReadonlyArray<readonly [number, number]>;

/**
 * A point of an arc: its ends (start at startDeg, end at endDeg), its
 * midpoint, its center, its quadrant points (at 0, 90, 180 and 270 degrees
 * from the center), or another point on the curve (the snapped position).
 */
export type ArcPart =
  | 'start'
  | 'end'
  | 'midpoint'
  | 'center'
  | 'quadrant0'
  | 'quadrant1'
  | 'quadrant2'
  | 'quadrant3'
  | 'curve';

/** An entity a snap involves. */
export type SnapEntity =
  | { id: number | null; kind: 'point' }
  | {
      id: number | null;
      kind: 'polyline';
      /** The vertex (index) or the segment from vertex index to index + 1. */
      part: 'vertex' | 'segment';
      index: number;
    }
  | {
      /** An arc, or the arc whose point is the source of a tracking line. */
      id: number | null;
      kind: 'arc';
      part: ArcPart;
    };

/** Something the engine painted for the snap, in drawing units. */
export type DrawRecord =
  | {
      type: 'marker';
      marker:
        | 'point'
        | 'vertex'
        | 'midpoint'
        | 'intersection'
        | 'perpendicular'
        | 'tracking'
        | 'center'
        | 'quadrant'
        | 'arcEnd'
        | 'arcMidpoint'
        | 'nearCurve'
        | 'tangent'
        | 'basePerpendicular';
      x: number;
      y: number;
    }
  | {
      type: 'line';
      /**
       * A tracking line from its tracking point (x1, y1) to the snapped
       * position; an arc end's extension line runs along its tangent.
       */
      line: 'extension' | 'polar';
      x1: number;
      y1: number;
      x2: number;
      y2: number;
    };

export interface SnapResult {
  kind: SnapKindName;
  /** The library's snap type (SnapKind[kind]). */
  type: number;
  /** The snapped position. */
  x: number;
  y: number;
  /** The class name of the library's tool that found it. */
  tool: string;
  /**
   * Points first, then polylines (or, for a tracking line from an arc's
   * point, that arc), then arcs, in the library's order.
   */
  entities: SnapEntity[];
  /** The marker and tracking lines to draw, in the order the library painted them. */
  draw: DrawRecord[];
}

/** A tracking point acquired ('add') or released ('remove'). */
export interface TraceEvent {
  type: 'add' | 'remove';
  x: number;
  y: number;
}

export interface EngineOptions {
  /** 'full' by default. */
  toolSet?: ToolSetName;
  /** The polar angle step in degrees, 90 by default. */
  angleStep?: number;
  /** The most tracking points kept, 7 by default. */
  maxTrace?: number;
}

export declare class Engine {
  /** Use createEngine. */
  private constructor();

  /** Adds a point entity; returns its id. Ids are never reused. */
  addPoint(x: number, y: number): number;
  /** Adds a polyline; returns its id. A closed figure repeats its first vertex at the end. */
  addPolyline(vertices: Vertices): number;
  /**
   * Adds a circle (cx, cy, r) or an arc from startDeg counterclockwise to
   * endDeg (degrees from +x, y up); returns its id. Equal angles (modulo 360)
   * make the full circle. The radius must be more than 0.
   */
  addArc(cx: number, cy: number, r: number): number;
  addArc(cx: number, cy: number, r: number, startDeg: number, endDeg: number): number;
  /** Moves a point; the tracking points acquired on it are released. */
  updatePoint(id: number, x: number, y: number): void;
  /** Replaces a polyline's vertices; the tracking points acquired on it are released. */
  updatePolyline(id: number, vertices: Vertices): void;
  /** Replaces an arc's geometry (addArc's arguments); the tracking points acquired on it are released. */
  updateArc(id: number, cx: number, cy: number, r: number): void;
  updateArc(id: number, cx: number, cy: number, r: number, startDeg: number, endDeg: number): void;
  /** Removes entities; their tracking points are released. An unknown id removes nothing and throws. */
  remove(ids: number | readonly number[]): void;
  /** Removes every entity. */
  clear(): void;
  has(id: number): boolean;
  /** The number of entities. */
  readonly size: number;

  /** Snaps the cursor with the aperture (a half-width in drawing units); null when nothing is near. */
  snap(x: number, y: number, aperture: number): SnapResult | null;
  /** Lets host time pass; the dwell timer ticks every 500 ms of engine time. */
  advance(ms: number): void;

  /**
   * The base point (where the host's current command started), or null.
   * Tool set 'all' snaps tangent and basePerpendicular from it; the other
   * sets ignore it. Setting null clears it; coordinates must be finite.
   */
  basePoint: { x: number; y: number } | null;
  /** Sets the base point; x and y must be finite. */
  setBasePoint(x: number, y: number): void;
  /** Clears the base point. */
  clearBasePoint(): void;

  toolSet: ToolSetName;
  angleStep: number;
  maxTrace: number;

  /** The tracking points, oldest first. */
  readonly tracePoints: Array<{ x: number; y: number }>;
  /** Drops every tracking point without events. */
  clearTracePoints(): void;

  /** Listens to tracking points acquired and released; returns a function that stops listening. */
  on(event: 'trace', listener: (event: TraceEvent) => void): () => void;
  off(event: 'trace', listener: (event: TraceEvent) => void): void;

  /** Frees the engine; any later call throws. */
  dispose(): void;
  readonly disposed: boolean;
}

/** Creates an engine (loading the WebAssembly module on first use). */
export declare function createEngine(options?: EngineOptions): Promise<Engine>;

/**
 * Loads the WebAssembly module once, from the package's own .wasm file or from
 * the given URL, path, bytes or compiled module (for bundlers that move it).
 */
export declare function init(source?: string | URL | ArrayBuffer | ArrayBufferView | WebAssembly.Module): Promise<void>;

/** The names of the tool sets. */
export declare function toolSets(): Promise<ToolSetName[]>;

/** Bytes of the module's heap in use, and its whole memory. */
export declare function heapStats(): Promise<{ inUse: number; memory: number }>;
