// The month and overview views: capacity_view run on what was picked, and
// its page (one file's) or its pages (the overview and the pages it links
// to) shown in the page's frame.

import {$, done, finish, status} from './status.js';
import {CHANGED, CSV, OUT, WORK, kindOf, operand, readFile, removeTree, run, takeFiles} from './engine.js';
import {acceptDrops, optionArgs} from './picking.js';
import {showDownloads} from './downloads.js';
import {session} from './session.js';
import {count, language, t, tn} from './texts.js';

let onDrop = () => {};  // where files dropped on the frame's page go

export function frameDropsTo(handler) {
  onDrop = handler;
}

// The page of one file, or the overview and pages of several: whatever
// capacity_view makes of them, with its standard error as messages. With
// `candidate` (a list of changes) the month is shown changed; false when
// capacity_view refuses the changes. `showPanel(month)` shows the What-if
// panel for a single month, or hides it.
export async function render(candidate, showPanel) {
  const list = candidate || session.changes;
  const {inputs, operands} = session.picked;  // picked is dropped when a run stops the module
  const problems = [...session.picked.problems];
  session.shown = null;
  showPicked(false);
  showDownloads([], new Map());  // until the run has shown a page
  if (operands.length === 0 || (inputs.length === 0 && problems.length > 0)) {
    finish(problems, operands.length === 0 ? t('Nothing was picked.') : t('Nothing could be read.'));
    return;
  }
  const single = operands.length === 1 && inputs.length === 1 && inputs[0].path === operands[0];
  // -csv makes capacity_view write files in place of one file's page, so
  // one file's CSV files come from a run of their own, when asked for.
  const whatIf = single && list.length > 0;
  const args = [...(single ? [] : ['-o', OUT, '-csv', CSV]),
                ...(whatIf ? ['-what-if', list.join(';'), '-changed-month', CHANGED] : []),
                ...(single && session.gapsAsked ? ['-close-gaps'] : []),
                ...optionArgs(), '--', ...operands.map(operand)];
  removeTree(CHANGED);
  const result = await run('capacity_view', args, undefined, language());
  performance.mark('capacity-ran');
  if (whatIf && result.status !== 0) {
    // Refused: the page shown and the changes stay as they were.
    finish([...problems, {title: t('The change is refused; nothing is changed'),
                          text: result.stderr}], null);
    void status(t('The change is refused: see the messages.'), true);
    done();
    return false;
  }
  session.changes = list;
  session.changedMonth = null;
  if (whatIf) {
    session.changedMonth = readFile(CHANGED);
    removeTree(CHANGED);
  }
  if (result.stderr !== '') problems.push({title: t('About the picked files'), text: result.stderr});
  let shown = null;
  if (single && result.status === 0) {
    shown = {pages: new Map([[operands[0], new TextDecoder().decode(result.stdout)]]),
             first: operands[0], overview: false};
  } else if (!single) {
    const pages = takeFiles(OUT, {encoding: 'utf8'});
    if (pages.has('index.html')) shown = {pages, first: 'index.html', overview: true};
  }
  session.shown = shown;
  const tables = single ? null : takeFiles(CSV, {});
  if (shown === null) {
    // Without a page there are no figures to download.
    finish(problems, single ? t('{0} gives no page: see the messages.', operands[0])
                            : t('The files give no overview: see the messages.'));
    return;
  }
  showPicked(true);
  showDownloads(inputs, tables, result.stderr);
  showPanel(single && kindOf(WORK + '/' + inputs[0].path) === 'month');
  finish(problems, null);
  showPage(shown.first, false, true);
  return true;
}

// One page of the set in the frame, written into its document: quicker than
// a navigation to srcdoc, and the frame stays what its sandbox makes it,
// without scripts and without a way out. Links between the pages are
// followed here. A new result (`fresh`: a pick, a change, other options)
// takes the keyboard's focus to its heading, which a screen reader reads
// out; a page reached by a link takes it into the frame.
export function showPage(name, fromFrame, fresh) {
  const shown = session.shown;
  const view = $('view');
  view.hidden = false;
  const doc = view.contentDocument;
  doc.open();
  doc.write(shown.pages.get(name));
  doc.close();
  doc.adoptedStyleSheets = [framedStyle(view)];
  view.title = doc.title || name;
  // Writing a document drops its listeners; these are the new one's.
  doc.addEventListener('click', followLink);
  acceptDrops(doc, (selection) => onDrop(selection));
  // The frame is as tall as its page, so the page scrolls as one.
  new ResizeObserver(fitFrame).observe(doc.documentElement);
  shown.current = name;
  $('page-nav').hidden = !shown.overview || name === 'index.html';
  $('page-name').textContent = shown.overview && name !== 'index.html' ? name : '';
  const said = shown.overview ? (name === 'index.html' ? describe() : name) : t('The page of {0}', name);
  void status(said);
  const heading = $('result-heading');
  heading.textContent = said;
  heading.hidden = false;
  if (fresh) heading.focus();
  setPrintFooter(doc, shown.overview ? session.picked.operands.join(', ') +
                       (name === 'index.html' ? '' : ' · ' + name) : name);
  const picking = session.pickStart;
  const changing = session.changeStart;
  session.pickStart = 0;
  session.changeStart = 0;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    if (changing) performance.measure('capacity-change-to-paint', 'capacity-change-asked');
    if (picking) {
      performance.mark('capacity-painted');
      // Pick to paint, and its parts: reading the files, the program's run,
      // the frame's page (bench/page_timing.py reads these).
      performance.measure('capacity-pick-to-paint', 'capacity-picked', 'capacity-painted');
      performance.measure('capacity-read', 'capacity-picked', 'capacity-read');
      performance.measure('capacity-run', 'capacity-read', 'capacity-ran');
      performance.measure('capacity-show', 'capacity-ran', 'capacity-painted');
    }
    if (fromFrame) view.contentWindow.focus();
    if (!session.choicesPending) done();
  }));
}

// The frame is as tall as its page, so Chromium would lay out and paint all
// of a long page before its first screen shows (L's 500 roles took 2.8 s
// to the first paint in a fresh page, 0.8 s with this rule). Sections below
// the window are laid out when they come near it; they stay in the
// document, for the keyboard, a screen reader, find in page and print. The
// rule is adopted, not written into the page: the frame holds capacity_view's
// page as it is.
const FRAMED = 'section{content-visibility:auto;contain-intrinsic-size:auto 40rem}';

function framedStyle(view) {
  const sheet = new view.contentWindow.CSSStyleSheet();
  sheet.replaceSync(FRAMED);
  return sheet;
}

// The line at the foot of every printed sheet: the file (or the files and
// the page), and the run id and creation time when the page gives them. It
// is a string of the page's style sheet (@page's bottom-left box), so every
// character that could end or escape it is written as a CSS escape.
function setPrintFooter(doc, file) {
  const runId = doc.getElementById('run-id');
  const created = doc.querySelector('time[datetime]');
  // TRANSLATORS: in the line at the foot of a printed sheet; {0} is the run id.
  const text = [file, runId && t('run id {0}', runId.textContent.trim()),
                // TRANSLATORS: in the same line; {0} is the creation time as the page writes it.
                created && t('created {0}', created.textContent.trim())].filter(Boolean).join(' · ');
  const escaped = [...text].map((c) => (/[\\"\u0000-\u001f\u007f]/.test(c)
    ? '\\' + c.codePointAt(0).toString(16) + ' ' : c)).join('');
  document.documentElement.style.setProperty('--print-footer', '"' + escaped + '"');
}

// The page a history entry names, or without one the first of the set.
export function showPageOfHistory(page) {
  const shown = session.shown;
  const name = page || (shown && shown.first);
  if (shown && shown.pages.has(name)) showPage(name, false);
}

export function showOverview() {
  const shown = session.shown;
  if (shown && shown.overview) {
    history.pushState({page: 'index.html'}, '', '#');
    showPage('index.html', true);
  }
}

// Which files the page shows, kept in view after the pick (the pickers
// themselves are emptied, so that the same file can be picked again): the
// names picked, the first few of a long list, and how many files a folder
// held.
const NAMES_SHOWN = 3;
function showPicked(visible) {
  const line = $('shown-files');
  line.hidden = !visible;
  if (!visible) return;
  const {inputs, operands} = session.picked;
  const first = operands.slice(0, NAMES_SHOWN).join(', ');
  const more = operands.length - NAMES_SHOWN;
  // TRANSLATORS: {0} is a list of file names, {1} how many more files there are.
  const names = more > 0 ? tn('{0} and {1} more', '{0} and {1} more', more, first, count(more)) : first;
  // Folders among them: how many files they held.
  line.textContent = !inputs.some((input) => input.path.includes('/')) ? t('Shown: {0}', names)
    : tn('Shown: {0} ({1} file)', 'Shown: {0} ({1} files)', inputs.length, names, count(inputs.length));
}

function describe() {
  const n = session.picked.inputs.length;
  return tn('The overview of {0} file', 'The overview of {0} files', n, count(n));
}

function followLink(event) {
  const link = event.target.closest && event.target.closest('a[href]');
  if (!link) return;
  const href = link.getAttribute('href');
  if (href.startsWith('#')) return;
  event.preventDefault();
  const shown = session.shown;
  if (shown && shown.pages.has(href)) {
    history.pushState({page: href}, '', '#' + encodeURIComponent(href));
    showPage(href, true);
  }
}

// The frame's height is its page's plus the frame's own border (its line
// above the page): without the border, the page was 2 px taller than the
// frame's window, which then scrolled by itself.
function fitFrame() {
  const view = $('view');
  const doc = view.contentDocument;
  if (!doc || !doc.documentElement) return;
  const border = view.offsetHeight - view.clientHeight;
  view.style.height = Math.ceil(doc.documentElement.getBoundingClientRect().height) + border + 'px';
}
