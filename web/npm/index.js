// The capacity toolset's engine, checker and page for JavaScript: the
// same C++ as the native programs, compiled to WebAssembly
// (capacity-module.js, made by scripts/build-web). This file only moves
// bytes in and text out; every rule stays in the compiled code.
import createCapacityModule from './capacity-module.js';

// One instance per importer, ready before the first call.
const module = await createCapacityModule();
const decoder = new TextDecoder();

function text(bytes) {
  return decoder.decode(bytes);
}

// The run's options as the programs take them on their command line.
function runArguments({ runId, reservePct } = {}) {
  const args = [];
  if (runId !== undefined) args.push('-run-id', String(runId));
  if (reservePct !== undefined) args.push('-reserve-pct', String(reservePct));
  return args;
}

export function assess(document, { runId = 'capacity', reservePct = 0.1, now = Date.now() } = {}) {
  const nowMs = now instanceof Date ? now.getTime() : now;
  if (typeof nowMs !== 'number' || !Number.isFinite(nowMs)) {
    throw new TypeError('now must be a Date or milliseconds since 1970 UTC');
  }
  if (typeof reservePct !== 'number' || !Number.isFinite(reservePct)) {
    throw new RangeError('reservePct must be a finite number');
  }
  const result = module.assessDocument(document, String(runId), reservePct, nowMs);
  if (result.status === 0) return { ok: true, report: text(result.report) };
  if (result.status === 2) {
    const checked = check(document);
    const finding = checked.findings.find((f) => f.severity === 'error');
    return { ok: false, offset: result.offset, finding };
  }
  throw new Error(`the engine failed with status ${result.status}`);
}

export function check(document) {
  const run = module.runProgram('capacity_check', ['-json'], document);
  return JSON.parse(text(run.stdout));
}

export function page(document, options = {}) {
  const args = runArguments(options);
  if (options.month) args.push('-month');
  const run = module.runProgram('capacity_view', args, document);
  if (run.status !== 0) throw new Error(run.stderr.trimEnd());
  return text(run.stdout);
}

export function runProgram(name, args = [], stdin = new Uint8Array(0), options = {}) {
  return module.runProgram(name, args, stdin, options);
}

export function zoneDataVersion() {
  return module.zoneDataVersion();
}
