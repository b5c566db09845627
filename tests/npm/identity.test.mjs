// The WebAssembly engine under Node against the native programs, byte for
// byte: stdout, stderr and exit status of capacity_analysis on every example,
// every end-to-end case with its arguments, the fuzz corpora and generated
// months; capacity_check -json and capacity_view's page and summary on the
// examples. The clock cannot be fixed from outside the filter, so the
// creation time is masked on both sides (the window, taken from the clock
// only for a month that names none, is the same month on both sides).
//
// Run by tests/npm/run, which sets CAPACITY_PACKAGE (the installed package),
// CAPACITY_BUILD (the native Release build) and CAPACITY_SOURCE_DIR.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const pkg = await import(join(process.env.CAPACITY_PACKAGE, 'index.js'));
const build = process.env.CAPACITY_BUILD;
const source = process.env.CAPACITY_SOURCE_DIR;
const native = (name) => join(build, name);

function mask(bytes) {
  return Buffer.from(bytes).toString('latin1').replace(/"createdAtISO":"[^"]*"/, '"createdAtISO":"-"');
}

// argv[0] is the program's bare name, as the module gives it.
function runNative(program, args, input) {
  const r = spawnSync(native(program), args, { input, argv0: program, maxBuffer: 1 << 30 });
  return { status: r.status, stdout: mask(r.stdout), stderr: r.stderr.toString() };
}

function runWasm(program, args, input) {
  const r = pkg.runProgram(program, args, input);
  return { status: r.status, stdout: mask(r.stdout), stderr: r.stderr };
}

function sameRun(program, args, input, what) {
  assert.deepEqual(runWasm(program, args, input), runNative(program, args, input), what);
}

// Many documents, without arguments: one shell runs the native tool on each
// (a Node process that holds the module forks slowly), then the module runs
// each here. `prepare`, a shell command, may write more NAME.in files into
// the folder first ($1 is the folder).
function sameRunsInFolder(inputs, prepare = '') {
  const dir = mkdtempSync(join(tmpdir(), 'capacity-identity-'));
  try {
    inputs.forEach((bytes, i) => writeFileSync(join(dir, `${i}.in`), bytes));
    const script = `${prepare}
      for f in "$1"/*.in; do
        n=\${f%.in}
        (exec -a capacity_analysis "$2" <"$f" >"$n.out" 2>"$n.err"); echo $? >"$n.status"
      done`;
    const r = spawnSync('bash', ['-c', script, 'bash', dir, native('capacity_analysis')], { stdio: 'inherit' });
    assert.equal(r.status, 0);
    const names = readdirSync(dir).filter((f) => f.endsWith('.in'));
    for (const name of names) {
      const base = join(dir, name.slice(0, -3));
      const input = readFileSync(`${base}.in`);
      const expected = {
        status: Number(readFileSync(`${base}.status`, 'utf8')),
        stdout: mask(readFileSync(`${base}.out`)),
        stderr: readFileSync(`${base}.err`, 'utf8'),
      };
      assert.deepEqual(runWasm('capacity_analysis', [], input), expected, name);
    }
    return names.length;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function files(dir, filter = () => true) {
  return readdirSync(dir).filter(filter).sort().map((f) => join(dir, f));
}

const examples = files(join(source, 'examples'), (f) => f.endsWith('.json') && !f.endsWith('.report.json'));
const reports = files(join(source, 'examples'), (f) => f.endsWith('.report.json'));

test('capacity_analysis: every example, with the default and other options', () => {
  assert.ok(examples.length >= 4);
  for (const file of examples) {
    const input = readFileSync(file);
    sameRun('capacity_analysis', [], input, file);
    sameRun('capacity_analysis', ['-run-id', 'ward-7', '-reserve-pct', '0.15'], input, file);
  }
});

test('capacity_analysis: every end-to-end case with its arguments', () => {
  const cases = files(join(source, 'tests/e2e/cases'), (f) => f.endsWith('.in'));
  assert.ok(cases.length > 10);
  for (const input of cases) {
    const argsFile = input.replace(/\.in$/, '.args');
    const args = existsSync(argsFile) ? readFileSync(argsFile, 'utf8').split('\n').slice(0, -1) : [];
    sameRun('capacity_analysis', args, readFileSync(input), input);
  }
});

test('capacity_analysis: the fuzz corpora (accepted, rejected and hostile documents)', () => {
  const inputs = ['run', 'agreement', 'warnings'].flatMap((corpus) =>
    files(join(source, 'fuzz/corpus', corpus)).map((file) => readFileSync(file)));
  assert.ok(sameRunsInFolder(inputs) > 1000);
});

test('capacity_analysis: generated months of a ward, 1,000 seeds', () => {
  const gen = `for s in $(seq 1 1000); do "${native('bench/capacity_gen')}" S $s >"$1/gen-$s.in" || exit 1; done`;
  assert.equal(sameRunsInFolder([], gen), 1000);
});

test('assess() with a fixed clock gives the tool\'s report, createdAtISO aside, and the offset of a rejection', () => {
  const now = Date.UTC(2024, 4, 17, 8, 30);
  for (const file of examples) {
    const input = readFileSync(file);
    const result = pkg.assess(input, { runId: 'w', reservePct: 0.2, now });
    assert.equal(result.ok, true, file);
    assert.match(result.report, /"createdAtISO":"2024-05-17T08:30:00Z"/);
    assert.equal(mask(Buffer.from(result.report)), runNative('capacity_analysis', ['-run-id', 'w', '-reserve-pct', '0.2'], input).stdout, file);
  }
  const rejected = pkg.assess('{"payload":{"year":2e3}}', { now });
  assert.equal(rejected.ok, false);
  assert.equal(rejected.offset, 19);  // the byte after 2 where the fraction starts
  assert.equal(rejected.finding.code, 'not-an-integer');
});

test('capacity_check -json and check() on every example and end-to-end case', () => {
  const inputs = examples.concat(files(join(source, 'tests/e2e/cases'), (f) => f.endsWith('.in')));
  for (const file of inputs) {
    const input = readFileSync(file);
    sameRun('capacity_check', ['-json'], input, file);
    const line = runNative('capacity_check', ['-json'], input).stdout;
    assert.deepEqual(pkg.check(input), JSON.parse(line), file);
  }
});

test('capacity_view: the page and the summary of every example report, and page()', () => {
  for (const file of reports) {
    const input = readFileSync(file);
    sameRun('capacity_view', [], input, file);
    sameRun('capacity_view', ['-text'], input, file);
    const page = spawnSync(native('capacity_view'), [], { input, maxBuffer: 1 << 30 });
    assert.equal(pkg.page(input), page.stdout.toString(), file);
  }
});

// Copies a file or a folder from disk into a module's file system.
function copyIn(m, from, to) {
  if (statSync(from).isDirectory()) {
    m.FS.mkdirTree(to);
    for (const name of readdirSync(from)) copyIn(m, join(from, name), `${to}/${name}`);
  } else {
    m.FS.writeFile(to, readFileSync(from));
  }
}

test('capacity_view -xlsx: the module\'s workbook holds the native one\'s cells (ward report, year, organisation)', async () => {
  // An instance of the module as the page makes one, with its file system.
  const createModule = (await import(join(process.env.CAPACITY_PACKAGE, 'capacity-module.js'))).default;
  const m = await createModule();
  const dir = mkdtempSync(join(tmpdir(), 'capacity-workbook-'));
  try {
    // Each input by the same relative name on both sides, so the file
    // cells agree; the ward's report fixes the creation time the summary shows.
    const cases = [['ward', 'examples', 'ward-march-2024.report.json'],
                   ['year', 'tests/view', 'year-2024'],
                   ['organisation', 'tests/organisation', 'tree']];
    for (const [name, folder, input] of cases) {
      const native = join(dir, `${name}.native.xlsx`);
      const r = spawnSync(join(build, 'capacity_view'), ['-xlsx', native, input], { cwd: join(source, folder) });
      assert.equal(r.status, 0, `${name}: ${r.stderr}`);
      const inModule = `/workbook/${name}`;
      m.FS.mkdirTree(inModule);
      copyIn(m, join(source, folder, input), `${inModule}/${input}`);
      m.FS.chdir(inModule);
      const w = m.runProgram('capacity_view', ['-xlsx', `${inModule}/book.xlsx`, input]);
      m.FS.chdir('/');
      assert.equal(w.status, 0, `${name}: ${w.stderr}`);
      const module = join(dir, `${name}.module.xlsx`);
      writeFileSync(module, m.FS.readFile(`${inModule}/book.xlsx`));
      const same = spawnSync('/usr/bin/python3', ['-B', join(source, 'tests/workbook/check_workbook.py'),
                                                  '--same', native, module], { encoding: 'utf8' });
      assert.equal(same.status, 0, `${name}: ${same.stdout}${same.stderr}`);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// A program asked for German ({language: 'de'}) speaks as the native one does
// under LANGUAGE=de; asked for nothing, English whatever the environment, so
// the package's return values never depend on the machine's locale.
test('capacity_check and capacity_view in German, as natively under LANGUAGE=de', () => {
  const german = { ...process.env, LANGUAGE: 'de', LC_ALL: '', LC_MESSAGES: '', LANG: 'C.UTF-8' };
  const runGerman = (program, args, input) => {
    const r = spawnSync(native(program), args, { input, argv0: program, env: german, maxBuffer: 1 << 30 });
    return { status: r.status, stdout: mask(r.stdout), stderr: r.stderr.toString() };
  };
  const inputs = [
    ['capacity_check', [], readFileSync(join(source, 'examples/ward-march-2024.json'))],
    ['capacity_check', [], Buffer.from('{"payload":{"year":2.0}}')],
    ['capacity_view', ['-text'], readFileSync(join(source, 'examples/ward-march-2024.report.json'))],
  ];
  for (const [program, args, input] of inputs) {
    const wasm = pkg.runProgram(program, args, input, { language: 'de' });
    const r = { status: wasm.status, stdout: mask(wasm.stdout), stderr: wasm.stderr };
    assert.deepEqual(r, runGerman(program, args, input), `${program} ${args.join(' ')}`);
    assert.notDeepEqual(r, runWasm(program, args, input), `${program} is German only when asked`);
  }
});
