// What was picked: files from the two pickers or dropped on the page, read
// into the module's file system under the names the user gave them, and the
// options typed beside the pickers.

import {CSV, OUT, WORK, makeFolder, removeTree, writeFile} from './engine.js';
import {$, status} from './status.js';
import {count, t, typedNumber} from './texts.js';

// The options as the tools read them; an empty field is left out, so the
// tool's own default applies.
export function optionArgs() {
  const args = [];
  const runId = $('run-id').value;
  const reserve = typedNumber($('reserve-pct').value);
  if (runId !== '') args.push('-run-id=' + runId);
  if (reserve !== '') args.push('-reserve-pct=' + reserve);
  return args;
}

// Files from the picker: each one an operand; from the folder picker, the
// folder is the operand and its files keep their places in it.
export function fromFileList(files) {
  const entries = [];
  const operands = new Set();
  for (const file of files) {
    const path = file.webkitRelativePath || file.name;
    entries.push({path, file});
    operands.add(path.split('/')[0]);
  }
  return {entries, operands: [...operands], folders: []};
}

// Dropped items: files and folders, folders walked whole. A folder that
// cannot be walked is named among the messages.
export async function fromDrop(items) {
  // Taken during the event: the drop's data is gone after it.
  const roots = items.map((item) => ({
    entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
    file: item.kind === 'file' ? item.getAsFile() : null,
  })).filter((root) => root.entry || root.file);
  const entries = [];
  const folders = [];
  const walk = async (folder) => {
    const path = folder.fullPath.replace(/^\//, '');
    folders.push(path);
    const reader = folder.createReader();
    for (;;) {
      let batch;
      try {
        batch = await new Promise((ok, bad) => reader.readEntries(ok, bad));
      } catch (e) {
        entries.push({path, file: null, error: e});
        return;
      }
      if (batch.length === 0) return;
      for (const child of batch) {
        if (child.isDirectory) {
          await walk(child);
          continue;
        }
        const at = child.fullPath.replace(/^\//, '');
        try {
          entries.push({path: at, file: await new Promise((ok, bad) => child.file(ok, bad))});
        } catch (e) {
          entries.push({path: at, file: null, error: e});
        }
      }
    }
  };
  for (const {entry, file} of roots) {
    if (entry && entry.isDirectory) await walk(entry);
    else entries.push({path: file ? file.name : entry.name, file});
  }
  return {entries, operands: roots.map(({entry, file}) => (entry ? entry.name : file.name)), folders};
}

// Reads every file into the module's file system; a file that cannot be read
// is named among the messages and left out. Files are read a batch at a time
// (each read is a round trip to the browser; 12 small months in 21 ms
// instead of 68 one by one), in the order given.
export async function load(selection) {
  removeTree(OUT);
  removeTree(CSV);
  removeTree(WORK);
  const problems = [];
  const inputs = [];
  for (const folder of selection.folders) makeFolder(folder);
  const entries = selection.entries;
  const read = async ({file, error}) => {
    if (!file) return {reason: error};
    try {
      return {bytes: new Uint8Array(await file.arrayBuffer())};
    } catch (e) {
      return {reason: e};
    }
  };
  for (let at = 0; at < entries.length;) {
    if (at > 0) await status(t('Reading {0} of {1} files…', count(at), count(entries.length)));
    // Up to 32 files and 64 MB at once, so a folder of large months is not
    // all in memory twice.
    let end = at + 1;
    let size = entries[at].file ? entries[at].file.size : 0;
    while (end < entries.length && end - at < 32) {
      size += entries[end].file ? entries[end].file.size : 0;
      if (size > 64 * 1024 * 1024) break;
      ++end;
    }
    const batch = entries.slice(at, end);
    at = end;
    const results = await Promise.all(batch.map(read));
    batch.forEach(({path}, i) => {
      const {bytes, reason} = results[i];
      if (!bytes) {
        problems.push({title: () => t('{0} cannot be read', path), text: String((reason && reason.message) || reason || '')});
        return;
      }
      writeFile(path, bytes);
      inputs.push({path, name: path.slice(path.lastIndexOf('/') + 1)});
    });
  }
  return {inputs, operands: selection.operands, problems};
}

// Files dropped anywhere, on the frame's page too (whose own default would
// be to open the file in its place), are handed to `onDrop` (a promise of
// what fromDrop finds).
let dragDepth = 0;
export function acceptDrops(doc, onDrop) {
  doc.addEventListener('dragenter', (e) => {
    e.preventDefault();
    ++dragDepth;
    document.body.classList.add('dragging');
  });
  doc.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  doc.addEventListener('dragover', (e) => {
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  doc.addEventListener('drop', (e) => {
    e.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    onDrop(fromDrop([...e.dataTransfer.items]));
  });
}
