// The npm package as a user gets it: installed from its tarball into an
// empty folder (tests/npm/run), imported by its name, one month assessed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, openSync, readFileSync } from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(join(process.env.CAPACITY_INSTALL_DIR, 'x.js'));
const entry = require.resolve('capacity');
const { assess, check, page, zoneDataVersion } = await import(entry);
const ward = readFileSync(join(process.env.CAPACITY_SOURCE_DIR, 'examples/ward-march-2024.json'));

test('assess() reports the ward\'s March 2024 in Berlin time with the options given', () => {
  const result = assess(ward, { runId: 'ward-7', reservePct: 0.15, now: new Date('2024-04-02T10:00:00Z') });
  assert.equal(result.ok, true);
  const report = JSON.parse(result.report);
  assert.equal(report.runId, 'ward-7');
  assert.equal(report.reserveTargetPct, 0.15);
  assert.equal(report.createdAtISO, '2024-04-02T10:00:00Z');
  // Summer time starts on 31 March: the window ends at +02:00.
  assert.deepEqual(report.window, { startISO: '2024-03-01T00:00:00+01:00', endISO: '2024-03-31T23:59:59+02:00' });
  assert.ok(result.report.endsWith('}\n'));
});

test('assess() of a month that names none takes the month of `now`, in Berlin', () => {
  // 23:30 UTC on 31 May is already 1 June in Berlin.
  const result = assess('{}', { now: Date.UTC(2024, 4, 31, 23, 30) });
  assert.equal(JSON.parse(result.report).window.startISO, '2024-06-01T00:00:00+02:00');
});

test('check() and page() answer for the same month', () => {
  const dataIssues = readFileSync(join(process.env.CAPACITY_SOURCE_DIR, 'examples/data-issues-may-2024.json'));
  const checked = check(dataIssues);
  assert.equal(checked.accepted, true);
  // The checker's words are its own tests' business; here: what and where.
  const { line, column, pointer, code } = checked.findings[0];
  assert.deepEqual({ line, column, pointer, code }, { line: 7, column: 5, pointer: '/payload/notes', code: 'extra-key' });
  const html = page(ward, { runId: 'ward-7' });
  assert.match(html, /^<!DOCTYPE html>/i);
  assert.match(html, /ward-7/);
  assert.throws(() => page('{"payload":{"year":2e3}}'), /not a whole number/);
});

test('the zone data version is the build machine\'s tzdata', () => {
  assert.match(zoneDataVersion(), /^20\d\d[a-z]/);
});

const command = join(process.env.CAPACITY_INSTALL_DIR, 'node_modules/.bin/capacity-analysis');

test('the command reads standard input only as the program asks: -h with input left open', async () => {
  const child = spawn(command, ['-h'], { stdio: ['pipe', 'pipe', 'pipe'] });
  let err = '';
  child.stderr.on('data', (b) => { err += b; });
  const status = await new Promise((resolve) => child.on('exit', resolve));
  child.stdin.destroy();
  assert.equal(status, 0);
  assert.match(err, /^Usage of capacity_analysis:\n/);
});

test('the command says why a report cannot be written, in the tool\'s words and status', () => {
  for (const program of [command, join(process.env.CAPACITY_BUILD, 'capacity_analysis')]) {
    const full = openSync('/dev/full', 'w');
    const r = spawnSync(program, [], { input: ward, stdio: ['pipe', full, 'pipe'] });
    closeSync(full);
    assert.equal(r.status, 1, program);
    assert.equal(r.stderr.toString(), 'cannot write report: No space left on device\n', program);
  }
});
