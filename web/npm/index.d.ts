// The capacity toolset in WebAssembly: the engine, the checker and the page
// of the native programs, byte for byte.

/** A department month: JSON text, or its bytes. */
export type MonthDocument = string | Uint8Array | ArrayBuffer;

export interface AssessOptions {
  /** Echoed as "runId" (default "capacity"). */
  runId?: string;
  /** Reserve buffer as a fraction of total demand (default 0.1 = 10 %). */
  reservePct?: number;
  /** The creation time, and the month taken when the document names none (default: now). */
  now?: Date | number;
}

/** One finding of capacity_check, as its -json output gives it. */
export interface Finding {
  /** 'error' for a rejected document; the others as docs/capacity_check.1 lists them. */
  severity: string;
  line: number;
  column: number;
  pointer: string;
  code: string;
  message: string;
  affectsFigures: boolean;
}

/** capacity_check -json's object for one document. */
export interface CheckResult {
  file: string;
  accepted: boolean;
  findings: Finding[];
}

export type AssessResult =
  /** The report: one line of JSON and a line feed, as capacity_analysis writes it. */
  | { ok: true; report: string }
  /** The document cannot be decoded: the byte offset of the failure and the checker's error. */
  | { ok: false; offset: number; finding: Finding | undefined };

/** Assesses one month: the report, or where the document fails. */
export function assess(document: MonthDocument, options?: AssessOptions): AssessResult;

/** The findings of capacity_check for one document. */
export function check(document: MonthDocument): CheckResult;

export interface PageOptions {
  runId?: string;
  reservePct?: number;
  /** Read the document as a month whatever its keys (capacity_view -month). */
  month?: boolean;
}

/** capacity_view's page of a month or of a report; throws with its message for a rejected month. */
export function page(document: MonthDocument, options?: PageOptions): string;

export interface ProgramRun {
  status: number;
  stdout: Uint8Array;
  stderr: string;
}

/**
 * Runs capacity_analysis, capacity_check or capacity_view as on a command line.
 * stdin: the bytes, or a function that fills the given bytes and returns their count (0 at the end),
 * called as the program reads. options.stdout: a function given the output as it is written (the
 * result's stdout is then empty). An error either function throws reaches the program as its errno
 * (by its Node.js code: EPIPE, ENOSPC, ...). options.language: 'de' for the texts a person reads in
 * German (English without it; reports, capacity_check -json and CSV files are the same in both).
 */
export function runProgram(
  name: 'capacity_analysis' | 'capacity_check' | 'capacity_view',
  args?: (string | Uint8Array)[],
  stdin?: MonthDocument | ((bytes: Uint8Array) => number),
  options?: { stdout?: (bytes: Uint8Array) => void; language?: 'de' | 'en' },
): ProgramRun;

/** The tzdata version whose Europe/Berlin zone file the module carries. */
export function zoneDataVersion(): string;
