#!/usr/bin/env node
// capacity_analysis as a command: standard input to standard output, the
// same options, statuses and messages, run by the WebAssembly module. The
// program is always named capacity_analysis in its messages.
import { readFileSync, readSync, writeSync } from 'node:fs';
import { runProgram } from '../index.js';

// A descriptor handed over non-blocking says EAGAIN until it is ready.
function retrying(step) {
  for (;;) {
    try {
      return step();
    } catch (e) {
      if (e.code !== 'EAGAIN') throw e;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
    }
  }
}

function readStdin() {
  const chunks = [];
  let total = 0;
  const buf = Buffer.alloc(1 << 16);
  for (;;) {
    let n;
    try {
      n = retrying(() => readSync(0, buf, 0, buf.length, null));
    } catch (e) {
      if (e.code === 'EOF') break;
      throw e;
    }
    if (n === 0) break;
    chunks.push(Buffer.from(buf.subarray(0, n)));
    total += n;
  }
  return Buffer.concat(chunks, total);
}

function writeAll(fd, bytes) {
  let at = 0;
  while (at < bytes.length) at += retrying(() => writeSync(fd, bytes, at, bytes.length - at));
}

// The arguments as bytes: Node decodes process.argv as UTF-8 and replaces
// what is not, but a run id is echoed byte for byte. Linux keeps the bytes
// in /proc/self/cmdline, whose last entries are the arguments.
function argumentBytes() {
  const given = process.argv.slice(2);
  try {
    const all = readFileSync('/proc/self/cmdline');
    const entries = [];
    let start = 0;
    for (let i = 0; i < all.length; ++i) {
      if (all[i] === 0) {
        entries.push(all.subarray(start, i));
        start = i + 1;
      }
    }
    if (entries.length < given.length) return given;
    const bytes = entries.slice(entries.length - given.length);
    // The same arguments, or another reading of the command line: keep Node's.
    const same = bytes.every((b, i) => new TextDecoder().decode(b) === given[i]);
    return same ? bytes.map((b) => new Uint8Array(b)) : given;
  } catch {
    return given;
  }
}

const run = runProgram('capacity_analysis', argumentBytes(), readStdin());
let status = run.status;
try {
  writeAll(1, run.stdout);
} catch (e) {
  run.stderr += `cannot write report: ${e.message}\n`;
  status = 1;
}
writeAll(2, Buffer.from(run.stderr));
process.exitCode = status;
