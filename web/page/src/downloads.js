// The downloads: a report per month among the picked files (made by
// capacity_analysis when asked for), all of a folder's reports in one
// archive, the workbook of capacity_view -xlsx, the CSV files of
// capacity_view -csv, and the changed month of What if. They are listed under a heading that starts collapsed, below the
// page shown.
//
// A folder's reports are named by department and month as capacity_view
// groups them (its department_months.csv), so that two departments' March
// do not overwrite each other in the downloads folder:
//
//   hospital/clinic/03.json   clinic-2024-03.report.json
//   hospital/ward/03.json     ward-2024-03.report.json
//   hospital/ward/12.json     (rejected: capacity_view's line about it instead)

import JSZip from 'jszip/lib/index.js';
import {$, addMessages, serial, status} from './status.js';
import {CSV, WORK, WORKBOOK, kindOf, operand, readFile, removeTree, run, takeFiles} from './engine.js';
import {optionArgs} from './picking.js';
import {session} from './session.js';
import {count, language, t, tn} from './texts.js';

export function reportName(name) {
  return (name.endsWith('.json') ? name.slice(0, -5) : name) + '.report.json';
}

// Saves bytes under `name` in the browser's downloads.
export function save(name, bytes, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// One line of a list: a button named as the file it saves, and what it is.
export function downloadItem(kind, name, what, onClick, before, list) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = kind;
  button.textContent = name;
  button.addEventListener('click', () => void serial(onClick));
  const words = document.createElement('span');
  words.className = 'what';
  words.textContent = what;
  item.append(button, words);
  (list || $('download-list')).insertBefore(item, before || null);
  $('downloads').hidden = false;
  return item;
}

// The rows of a CSV file that capacity_view writes (a byte order mark, a
// header row, commas, CRLF, quoted cells with quotes doubled), as objects
// keyed by the header's names.
export function csvRecords(text) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  const endCell = () => { row.push(cell); cell = ''; };
  for (let i = text.charCodeAt(0) === 0xfeff ? 1 : 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted && c === '"' && text[i + 1] === '"') {
      cell += '"';
      ++i;
    } else if (c === '"') {
      quoted = !quoted;
    } else if (quoted || (c !== ',' && c !== '\r' && c !== '\n')) {
      cell += c;
    } else if (c === ',') {
      endCell();
    } else if (c === '\n') {
      endCell();
      rows.push(row);
      row = [];
    }
  }
  if (cell !== '' || row.length > 0) {
    endCell();
    rows.push(row);
  }
  const [header = [], ...body] = rows;
  return body.map((cells) => Object.fromEntries(header.map((key, i) => [key, cells[i] || ''])));
}

// A report's name from its department and month, unique within the pick: a
// second file of a department's month adds its own file name.
function uniqueName(taken, department, month, input) {
  const stem = input.name.endsWith('.json') ? input.name.slice(0, -5) : input.name;
  const base = (department !== '.' && department !== '' ? department.replaceAll('/', '-') + '-' : '') +
               (month || stem);
  let name = base;
  if (taken.has(name)) name = base + '-' + stem;
  for (let n = 2; taken.has(name); ++n) name = base + '-' + stem + '-' + n;
  taken.add(name);
  return name + '.report.json';
}

// The months among the inputs with the names of their reports, grouped by
// department in capacity_view's order, from the CSV files of its run
// (`csv`): department_months.csv names the department and month of each
// month it counts, findings.csv those of a month given twice (counted once,
// still a month of its own to download) and, as not-read, the checker's
// line about a month it rejected, which stands in for that month's report.
// A month neither names is rejected with its lines from `said`, capacity_view's
// standard error, under its folder. One file (`csv` null): its report, named
// after the file.
export function reportsOf(inputs, csv, said) {
  const groups = new Map();  // department -> [{input, name} or {input, rejected}]
  const add = (department, entry) => {
    if (!groups.has(department)) groups.set(department, []);
    groups.get(department).push(entry);
  };
  const isMonth = (input) => kindOf(WORK + '/' + input.path) === 'month';
  if (csv === null) {
    for (const input of inputs.filter(isMonth)) add('', {input, name: reportName(input.name)});
    return groups;
  }
  const rows = (file) => (csv.has(file) ? csvRecords(new TextDecoder().decode(csv.get(file))) : []);
  const byPath = new Map(inputs.map((input) => [input.path, input]));
  const placed = new Set();
  const taken = new Set();
  for (const row of rows('department_months.csv')) {
    const input = byPath.get(row.file);
    if (row.input !== 'month' || !input || placed.has(row.file)) continue;
    placed.add(row.file);
    add(row.department, {input, name: uniqueName(taken, row.department, row.month, input)});
  }
  for (const row of rows('findings.csv')) {
    const input = byPath.get(row.file);
    if (!input || placed.has(row.file) || (row.code !== 'not-read' && row.month === '') || !isMonth(input)) continue;
    placed.add(row.file);
    add(row.department, row.code === 'not-read'
      ? {input, rejected: row.words}
      : {input, name: uniqueName(taken, row.department, row.month, input)});
  }
  const lines = said.split('\n');
  for (const input of inputs) {
    if (placed.has(input.path) || !isMonth(input)) continue;
    const mine = lines.filter((line) => line.startsWith(input.path + ':'));
    add(input.path.slice(0, Math.max(input.path.lastIndexOf('/'), 0)),
        {input, rejected: mine.length > 0 ? mine.join('\n') : t('{0}: no report', input.path)});
  }
  return groups;
}

// The list for what was shown: one file's report and a button that makes its
// CSV files (`csv` null), or a folder's reports by department, the archive
// of them all, then the CSV files of the run. `said` is capacity_view's
// standard error, whose lines stand in for a rejected month's report.
export function showDownloads(inputs, csv, said) {
  const list = $('download-list');
  list.replaceChildren();
  $('downloads').hidden = true;
  const groups = reportsOf(inputs, csv, said || '');
  const reports = [...groups.values()].flat().filter((entry) => entry.name);
  if (csv !== null && reports.length > 1) {
    const name = archiveName();
    downloadItem('all-reports', name, t('every report below in one archive'), () => downloadAll(name, reports));
  }
  for (const [department, entries] of groups) {
    let target = list;
    if (csv !== null && groups.size > 1) {
      const item = document.createElement('li');
      item.className = 'department';
      const title = document.createElement('span');
      title.className = 'department-name';
      title.textContent = department;
      target = document.createElement('ul');
      item.append(title, target);
      list.append(item);
    }
    for (const entry of entries) {
      if (entry.rejected) {
        const item = document.createElement('li');
        item.className = 'rejected';
        const words = document.createElement('span');
        words.className = 'said';
        words.textContent = entry.rejected;
        item.append(words);
        target.append(item);
        continue;
      }
      downloadItem('report', entry.name, t('the report of {0}, in JSON', entry.input.path),
                   () => downloadReport(entry.input, entry.name), null, target);
    }
  }
  downloadItem('xlsx', workbookName(), t('the figures as one workbook for a spreadsheet'),
               () => downloadWorkbook());
  if (csv === null) {
    const item = downloadItem('make-csv', t('CSV files'), t('the figures for a spreadsheet'),
                              () => makeTables(item));
  } else {
    showTables(csv, null);
  }
  $('downloads').hidden = list.childElementCount === 0;
}

// The archive's name: the one folder picked, or "reports".
function archiveName() {
  const operands = session.picked.operands;
  // The slash in the class is escaped for xgettext, which reads the page's
  // texts and would take an unescaped one for the end of the expression.
  const base = operands.length === 1 ? operands[0].replace(/[\/\\]+$/, '') : 'reports';
  return (base === '' ? 'reports' : base) + '-reports.zip';
}

// The workbook is named after what was picked: a month's file, a folder.
function workbookName() {
  const operands = session.picked ? session.picked.operands : [];
  const name = operands.length === 1 ? operands[0].replace(/[\/\\]+$/, '').split('/').pop() : 'capacity';
  return (name.endsWith('.json') ? name.slice(0, -5) : name || 'capacity') + '.xlsx';
}

// The workbook of the whole pick, made when asked for. An input among
// several that gives no report makes the status 2 and is named in the
// messages of the pick already; the workbook holds the others.
async function downloadWorkbook() {
  if (session.picked === null) return;
  const name = workbookName();
  const args = ['-xlsx', WORKBOOK, ...optionArgs(), '--', ...session.picked.operands.map(operand)];
  const result = await run('capacity_view', args);
  const bytes = readFile(WORKBOOK);
  removeTree(WORKBOOK);
  if (bytes === null) {
    addMessages([{title: t('{0} cannot be made', name), text: result.stderr}]);
    void status(t('{0} was not made: see the messages.', name), true);
    return;
  }
  save(name, bytes, 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
  void status(t('Saved {0}', name));
}

function showTables(csv, before) {
  let first = null;
  for (const [name, bytes] of csv) {
    const item = downloadItem('csv', name, t('figures for a spreadsheet'), () => {
      save(name, bytes, 'text/csv');
      void status(t('Saved {0}', name));
    }, before);
    first = first || item.querySelector('button');
  }
  return first;
}

// One file's CSV files: the button that asked for them gives way to one
// button per file, the first of them focused.
async function makeTables(item) {
  if (session.picked === null) return;
  const args = ['-csv', CSV, ...optionArgs(), '--', ...session.picked.operands.map(operand)];
  const result = await run('capacity_view', args, undefined, language());
  const tables = takeFiles(CSV, {});
  if (result.status !== 0 || tables.size === 0) {
    addMessages([{title: t('The CSV files cannot be made'), text: result.stderr}]);
    void status(t('The CSV files were not made: see the messages.'), true);
    return;
  }
  const first = showTables(tables, item);
  item.remove();
  first.focus();
  void status(t('Made {0}', [...tables.keys()].join(', ')));
}

// A month's report as capacity_analysis writes it, or null after a message
// that joins those before it.
async function makeReport(input, name) {
  if (session.picked === null) return null;  // the module stopped since: its files are gone
  const bytes = readFile(WORK + '/' + input.path);
  const result = await run('capacity_analysis', optionArgs(), bytes, language());
  if (result.status !== 0) {
    addMessages([{title: t('{0} cannot be made', name), text: result.stderr}]);
    void status(t('{0} was not made: see the messages.', name), true);
    return null;
  }
  return result.stdout;
}

async function downloadReport(input, name) {
  const report = await makeReport(input, name);
  if (report === null) return;
  save(name, report, 'application/json');
  void status(t('Saved {0}', name));
}

// Every report in one zip archive, written by JSZip (Debian's node-jszip),
// each under the name its own button gives it.
async function downloadAll(name, reports) {
  const zip = new JSZip();
  for (const [i, {input, name: entry}] of reports.entries()) {
    await status(t('Making the reports: {0} of {1}…', count(i + 1), count(reports.length)));
    const report = await makeReport(input, entry);
    if (report === null) return;
    zip.file(entry, report);
  }
  const bytes = await zip.generateAsync({type: 'uint8array', compression: 'DEFLATE'});
  save(name, bytes, 'application/zip');
  void status(tn('Saved {0} with {1} report', 'Saved {0} with {1} reports', reports.length, name,
                 count(reports.length)));
}
