// SPDX-License-Identifier: MIT
// Types of the zorez-ora package.

/** The metafile's bytes. */
export type Bytes = Uint8Array | ArrayBuffer | ArrayBufferView;

/** A failure of the kit or the module: its message and emfhost's exit code. */
export class ZoraError extends Error {
  readonly name: 'ZoraError';
  /**
   * 3 cannot open, 4 not a metafile, 5 no memory, 7 failed, 9 damaged (strict).
   * After "the core stopped on damaged data" (7), await init() again.
   */
  readonly code: number;
}

export interface InitOptions {
  /** The .wasm's bytes, or its URL (default: zora_core.wasm beside index.js). */
  wasm?: Bytes | URL | string;
}

export interface CommonOptions {
  /** The name messages and results show for the input (default "input.emf"). */
  name?: string;
  /** A damaged or truncated file fails with code 9 instead of a notice. */
  strict?: boolean;
  /** A file's EMF+ records: auto (default) draws and reads them, off the GDI records alone. */
  emfplus?: 'auto' | 'off';
  /** Called with each notice (EMF+ inside, damaged file, what could not be drawn). */
  onNote?: (note: string) => void;
}

export interface SvgOptions extends CommonOptions {
  /** Pixels per inch, 1 to 10000 (default 96). */
  dpi?: number;
  /** Multiplies the size, 0.0001 to 10000. */
  scale?: number;
  /** The picture's width in pixels (alone: the proportions kept). */
  width?: number;
  /** The picture's height in pixels (alone: the proportions kept). */
  height?: number;
  /** #RRGGBB, #AARRGGBB, white, black or none (default white). */
  background?: string;
  /** What the picture shows (default auto). */
  area?: 'frame' | 'bounds' | 'auto';
  /** Also list what could not be drawn faithfully, through onNote. */
  verbose?: boolean;
}

export interface TextOptions extends CommonOptions {
  /** The resolution of the positions, 1 to 10000 (default 96). */
  dpi?: number;
}

/** A run of text as the picture places it (docs/text.schema.json). */
export interface TextRun {
  type: 'run';
  file: string;
  index: number;
  text: string;
  x: number;
  y: number;
  angle: number;
  width: number;
  height: number;
  advance?: number;
  line: number | null;
  face: string;
  weight: number;
  italic: boolean;
  color: string;
  record: number;
}

/** A line of runs joined in reading order. */
export interface TextLine {
  type: 'line';
  file: string;
  index: number;
  text: string;
  x: number;
  y: number;
  angle: number;
  width: number;
  height: number;
  record: number;
}

export interface TextResult {
  /** The lines as `emfhost text` prints them, each ending in "\n". */
  text: string;
  runs: TextRun[];
  lines: TextLine[];
}

export interface InfoResult {
  /** The description as `emfhost info` prints it. */
  report: string;
  /** The input's size in bytes. */
  size: number;
  /** The header's fields as shown ("bounds", "frame", "version", ...). */
  header: Record<string, string>;
  /** How many records the walk found. */
  records: number;
  /** The count of each record type. */
  types: { type: number; name: string; count: number }[];
  /** Where and why the walk ended. */
  end: string;
  /** How many comment records carry EMF+ drawing. */
  emfPlus: number;
  /** The walk stopped before EMR_EOF. */
  damaged: boolean;
}

/** One call the module made for a record (docs/dump.schema.json). */
export interface RecordCall {
  routine: string;
  args: number[];
  bytes?: string;
  command?: Record<string, unknown>;
  text?: string;
  [field: string]: unknown;
}

/** One record and the calls it sent. */
export interface RecordEntry {
  record: number;
  offset: number;
  type: number;
  name: string;
  size: number;
  title: string;
  calls: RecordCall[];
  [field: string]: unknown;
}

/** Loads the WebAssembly core; once, before the other functions. */
export function init(options?: InitOptions): Promise<void>;
/** The picture as SVG, text as <text> elements. */
export function toSvg(bytes: Bytes, options?: SvgOptions): string;
/** The text in reading order: runs and lines with their positions. */
export function text(bytes: Bytes, options?: TextOptions): TextResult;
/** The header and the records by type, from the bytes alone. */
export function info(bytes: Bytes, options?: { name?: string }): InfoResult;
/** Every record with the calls it sent. */
export function records(bytes: Bytes, options?: CommonOptions): RecordEntry[];
/** The size of the core's memory in bytes (it grows, never shrinks). */
export function memoryBytes(): number;
