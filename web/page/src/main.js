// capacity.html: reads the picked files into the module's file system, runs
// the compiled programs on them as a planner would on the command line, and
// shows what they return. Every rule, check and page text comes from the
// compiled programs; the page's script only moves bytes and shows text as
// text. This module starts the engine and wires the page's controls; the
// others each hold one concern:
//
//   engine.js     the module's instance, its runs and its file system
//   picking.js    the files picked or dropped, and the options
//   view.js       the month's page or the overview, in the frame
//   what-if.js    the What-if panel's changes; choices.js its fields
//   downloads.js  reports, CSV files and the changed month
//   status.js     the status line, the messages, busy and one run at a time
//
// The runs, as on the command line:
//   one file          capacity_view [options] -- FILE        its page, or its lines
//                     capacity_view -csv /csv [options] -- FILE   its CSV files, when asked
//   several / folder  capacity_view -o /out -csv /csv [options] -- OPERANDS
//                       index.html and the pages it links to, the CSV files
//   a month's report  capacity_analysis [options] < MONTH     NAME.report.json
//   what if           capacity_view -what-if 'CHANGE;CHANGE' -changed-month /changed.json
//                       [options] -- FILE   the changed month's page and JSON; a
//                       change the month cannot take is refused by the program
//                     capacity_view -what-if-choices -- FILE   after each page of a
//                       month: the users, templates and roles the panel offers
//                       (of the changed month, on standard input, with changes)

import {$, busy, done, painted, serial, status} from './status.js';
import {browserLanguage, catalogueOf, run, startEngine, started} from './engine.js';
import {acceptDrops, fromFileList, load} from './picking.js';
import {clearChoices, drawCounts, fillChoices} from './choices.js';
import {frameDropsTo, render, showOverview, showPage, showPageOfHistory} from './view.js';
import {showWhatIf, wireWhatIf} from './what-if.js';
import {session} from './session.js';
import {count, fieldNumber, t, tn, typedNumber, useCatalogue} from './texts.js';
import {drawPage} from './page-texts.js';

function pick(selectionPromise) {
  return serial(() => pickNow(selectionPromise));
}

async function pickNow(selectionPromise) {
  if (!started()) return;
  performance.clearMarks();
  performance.clearMeasures();
  performance.mark('capacity-picked');
  session.pickStart = performance.now();
  busy();
  const selection = await selectionPromise;
  const n = selection.entries.length;
  await status(tn('Reading {0} file…', 'Reading {0} files…', n, count(n)));
  session.picked = await load(selection);
  session.changes = [];
  $('what-if-panel').hidden = true;
  clearChoices();
  performance.mark('capacity-read');
  await status(t('Making the page…'));
  history.replaceState(null, '', location.pathname);
  // The page is painted first; the panel's choices are made after it.
  session.choicesPending = true;
  try {
    await render(undefined, showWhatIf);
    if (session.shown !== null) await painted();
    if (!$('what-if-panel').hidden) await fillChoices();
  } finally {
    session.choicesPending = false;
    done();
  }
}

// The fields that take a number with decimals.
const NUMBER_FIELDS = ['change-hours', 'reserve-pct'];

// The page in another language ('de', 'en'): its own texts, and what it
// shows drawn again by the programs from the files already held, with the
// changes made so far, on the page that was open. The focus stays on the
// switch, so that a keyboard reader can switch back at once.
async function showIn(code) {
  if (!started()) return;
  busy();
  const fromSwitch = document.activeElement === $('language');
  // The numbers typed keep their value, written in the new language's form.
  const typed = NUMBER_FIELDS.map((id) => typedNumber($(id).value));
  useCatalogue(catalogueOf(code));
  NUMBER_FIELDS.forEach((id, i) => { $(id).value = fieldNumber(typed[i]); });
  drawPage();
  drawCounts();
  if (session.picked === null) {
    await status(t('Ready: pick or drop files.'));
    done();
    return;
  }
  const open = session.shown && session.shown.current;
  session.gapsAsked = !$('gaps').hidden;
  try {
    await render(undefined, showWhatIf);
  } finally {
    session.gapsAsked = false;
  }
  if (session.shown && open && open !== session.shown.current && session.shown.pages.has(open)) {
    showPage(open, false);
  }
  if (fromSwitch) $('language').focus();
  done();
}

function wire() {
  for (const id of ['files', 'folder']) {
    const input = $(id);
    input.addEventListener('change', () => {
      const files = [...input.files];
      input.value = '';
      void pick(Promise.resolve(fromFileList(files)));
    });
  }
  $('apply').addEventListener('click', () => void serial(async () => {
    if (session.picked === null) return;
    busy();
    await render(undefined, showWhatIf);
  }));
  wireWhatIf();
  $('language').addEventListener('change', () => void serial(() => showIn($('language').value)));
  acceptDrops(document, (selection) => void pick(selection));
  frameDropsTo((selection) => void pick(selection));
  $('to-overview').addEventListener('click', showOverview);
  window.addEventListener('popstate', (e) => showPageOfHistory(e.state && e.state.page));
}

// WebAssembly starts as baseline code, compiled function by function as it
// first runs, and a function is optimised only once it has run long enough.
// Runs of capacity_view on the ward example right after start-up, whose
// pages are not shown, get the first real pick closer to the ones after it
// (one run: L's first run 0.9 to 1.4 s on the loaded machine, eight: 0.6 to
// 1.1 s; bench/page_first_pick.py). Each run is a task of its own, so a pick
// waits for one run at most.
const WARM_UP_RUNS = 8;

function warmUp() {
  const month = new TextEncoder().encode($('capacity-warm-up').textContent);
  for (let i = 0; i < WARM_UP_RUNS; ++i) void serial(() => run('capacity_view', [], month));
}

// The page is drawn in English, and shown once the engine, which holds the
// catalogue, has started (from 0.45 to 1.4 s after opening, in headless
// Chromium on the shared 2-core machine): then in the first of the
// browser's languages that has texts, else in English, or in English with
// the reason when the engine cannot start.
drawPage();
void status(t('Starting the engine…'));
wire();
startEngine().then(() => {
  useCatalogue(catalogueOf(browserLanguage() || 'en'));
  drawPage();
  document.body.classList.remove('starting');
  for (const id of ['files', 'folder', 'apply', 'language']) $(id).disabled = false;
  void status(t('Ready: pick or drop files.'));
  done();
  setTimeout(warmUp, 0);
}, (e) => {
  document.body.classList.remove('starting');
  void status(t('The engine could not start: {0}', String((e && e.message) || e)), true);
  done();
});
