// The downloads: a report per month among the picked files (made by
// capacity_analysis when asked for), the CSV files of capacity_view -csv,
// and the changed month of What if.

import {$, finish, serial, status} from './status.js';
import {CSV, WORK, kindOf, operand, readFile, run, takeFiles} from './engine.js';
import {optionArgs} from './picking.js';
import {session} from './session.js';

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

// One line of the list: a button named as the file it saves, and what it is.
export function downloadItem(kind, name, what, onClick, before) {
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
  $('download-list').insertBefore(item, before || null);
  return item;
}

// One button per month among the inputs (its report is made when asked),
// then one per CSV file of the run; `csv` null: a button that makes them.
export function showDownloads(inputs, csv) {
  const list = $('download-list');
  list.replaceChildren();
  for (const input of inputs) {
    if (kindOf(WORK + '/' + input.path) !== 'month') continue;
    downloadItem('report', reportName(input.name), 'the report of ' + input.path + ', in JSON',
                 () => downloadReport(input));
  }
  if (csv === null) {
    const item = downloadItem('make-csv', 'CSV files', 'the figures for a spreadsheet',
                              () => makeTables(item));
  } else {
    showTables(csv, null);
  }
  $('downloads').hidden = list.childElementCount === 0;
}

function showTables(csv, before) {
  let first = null;
  for (const [name, bytes] of csv) {
    const item = downloadItem('csv', name, 'figures for a spreadsheet', () => {
      save(name, bytes, 'text/csv');
      void status('Saved ' + name);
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
  const result = await run('capacity_view', args);
  const tables = takeFiles(CSV, {});
  if (result.status !== 0 || tables.size === 0) {
    finish([{title: 'The CSV files cannot be made', text: result.stderr}], null);
    void status('The CSV files were not made: see the messages.', true);
    return;
  }
  const first = showTables(tables, item);
  item.remove();
  first.focus();
  void status('Made ' + [...tables.keys()].join(', '));
}

async function downloadReport(input) {
  if (session.picked === null) return;  // the module stopped since: its files are gone
  const bytes = readFile(WORK + '/' + input.path);
  const result = await run('capacity_analysis', optionArgs(), bytes);
  if (result.status !== 0) {
    const problems = [{title: reportName(input.name) + ' cannot be made',
                       text: result.stderr}];
    finish(problems, null);
    void status(reportName(input.name) + ' was not made: see the messages.', true);
    return;
  }
  save(reportName(input.name), result.stdout, 'application/json');
  void status('Saved ' + reportName(input.name));
}
