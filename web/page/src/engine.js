// The WebAssembly module: its instance, the runs of its programs and the
// files in its file system. Nothing here knows what a run means.

import {$} from './status.js';
import {session} from './session.js';
import {t} from './texts.js';

export const WORK = '/pick';  // the picked files, as the user named them
export const OUT = '/out';    // capacity_view -o writes its pages here
export const CSV = '/csv';    // and -csv its figures
export const WORKBOOK = '/workbook.xlsx';  // -xlsx writes the workbook here
export const CHANGED = '/changed.json';  // capacity_view -changed-month writes here

let engine = null;  // the module's instance, or null while starting

export function started() {
  return engine !== null;
}

function wasmBytes() {
  const text = atob($('capacity-wasm').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The module's instance, made anew after a run that stopped it (a month too
// large for its memory aborts the instance, not the page).
export async function startEngine() {
  engine = await createCapacityModule({wasmBinary: wasmBytes()});
  engine.FS.mkdirTree(WORK);
  engine.FS.chdir(WORK);
  $('zone-version').textContent = engine.zoneDataVersion();
}

// The language of the browser's languages that the programs have texts in
// ('de', 'en'), or '' for none of them.
export function browserLanguage() {
  return engine.languageOf([...navigator.languages]);
}

// The catalogue of the programs' texts in `language`, for the page's own.
export function catalogueOf(language) {
  return engine.catalogue(language);
}

// runProgram with the failure of the instance itself turned into a result.
// `language` ('de', 'en') is that of the texts a person reads in what the
// program writes; left out, they are English.
export async function run(program, args, stdin, language) {
  try {
    return engine.runProgram(program, args, stdin || new Uint8Array(0), {language: language || 'en'});
  } catch (e) {
    engine = null;
    const reason = String((e && e.message) || e);
    await startEngine();
    // The new instance's file system is empty: the files must be picked
    // again.
    session.picked = null;
    $('download-list').replaceChildren();
    $('downloads').hidden = true;
    $('shown-files').hidden = true;
    return {status: -1, stdout: new Uint8Array(0),
            stderr: t('The run stopped: {0}', reason) + '\n' + t('Pick the files again.') + '\n'};
  }
}

// --- The module's file system ----------------------------------------------

export function removeTree(path) {
  const FS = engine.FS;
  let stat;
  try { stat = FS.stat(path); } catch (e) { return; }
  if (FS.isDir(stat.mode)) {
    for (const name of FS.readdir(path)) {
      if (name !== '.' && name !== '..') removeTree(path + '/' + name);
    }
    if (path !== WORK) FS.rmdir(path);
  } else {
    FS.unlink(path);
  }
}

export function makeFolder(path) {
  engine.FS.mkdirTree(WORK + '/' + path);
}

// A picked file, at its path under WORK.
export function writeFile(path, bytes) {
  const slash = path.lastIndexOf('/');
  if (slash > 0) makeFolder(path.slice(0, slash));
  // The file takes the bytes as they are (canOwn), without a copy: a 67 MB
  // month is in memory once.
  const stream = engine.FS.open(WORK + '/' + path, 'w');
  try {
    engine.FS.write(stream, bytes, 0, bytes.length, 0, true);
  } finally {
    engine.FS.close(stream);
  }
}

// A file's bytes, or null when there is none.
export function readFile(path) {
  try { return engine.FS.readFile(path); } catch (e) { return null; }
}

// The files a run wrote into `folder`, by name; the folder goes.
export function takeFiles(folder, options) {
  const files = new Map();
  let names = [];
  try { names = engine.FS.readdir(folder); } catch (e) { return files; }
  for (const name of names) {
    const path = folder + '/' + name;
    if (name !== '.' && name !== '..' && engine.FS.isFile(engine.FS.stat(path).mode)) {
      files.set(name, engine.FS.readFile(path, options));
    }
  }
  removeTree(folder);
  return files;
}

// An operand as capacity_view reads it after "--": "-" alone would be
// standard input.
export function operand(name) { return name === '-' ? './-' : name; }

// What capacity_view takes a file for: 'month', 'report' or 'undecided'.
// The first 64 KB decide almost always (the first key that belongs to
// either does); only when they do not does the module get all of it.
export function kindOf(path) {
  const FS = engine.FS;
  const size = FS.stat(path).size;
  const stream = FS.open(path, 'r');
  try {
    for (let n = Math.min(size, 65536); ; n = size) {
      const head = new Uint8Array(n);
      FS.read(stream, head, 0, n, 0);
      const kind = engine.inputKind(head);
      if (kind !== 'undecided' || n === size) return kind;
    }
  } finally {
    FS.close(stream);
  }
}
