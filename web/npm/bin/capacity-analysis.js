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

// Standard input is read as the program asks for it (-h reads none) and the
// report written as it comes, so a month of any size passes through without
// being held whole here, and a failed write reaches the program's own message.
function readStdin(bytes) {
  try {
    return retrying(() => readSync(0, bytes, 0, bytes.length, null));
  } catch (e) {
    if (e.code === 'EOF') return 0;
    throw e;
  }
}

const run = runProgram('capacity_analysis', argumentBytes(), readStdin, { stdout: (bytes) => writeAll(1, bytes) });
writeAll(2, Buffer.from(run.stderr));
process.exitCode = run.status;
