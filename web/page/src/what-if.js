// The What-if panel: the changes made so far, each with its undo, the
// changes that would close the gaps, and the reruns of capacity_view that
// apply them. The month's own file is never changed.

import {$, busy, done, painted, serial, status} from './status.js';
import {changeText, fillChoices, wireChoices} from './choices.js';
import {downloadItem, save} from './downloads.js';
import {render} from './view.js';
import {session} from './session.js';
import {count, t, tn} from './texts.js';

function changedName(name) {
  return (name.endsWith('.json') ? name.slice(0, -5) : name) + '.changed.json';
}

// The panel with the changes so far, each in words with its undo; the
// changes that close the gaps; the changed month's download among the
// others. `month`: one month is shown.
export function showWhatIf(month) {
  $('what-if-panel').hidden = !month;
  const shown = session.shown;
  // The frame's page says each change in words (its list "change-N", in
  // the order given); the page is read inertly, nothing in it runs.
  const page = shown && (session.changes.length > 0 || session.gapsAsked)
    ? new DOMParser().parseFromString(shown.pages.get(shown.first), 'text/html') : null;
  const list = $('change-list');
  list.replaceChildren();
  session.changes.forEach((change, i) => {
    const said = page && page.getElementById('change-' + (i + 1));
    const words = said ? said.textContent : t('Change {0}', count(i + 1));
    const item = document.createElement('li');
    item.dataset.change = change;
    const text = document.createElement('span');
    text.className = 'change';
    text.textContent = words;
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.className = 'undo';
    undo.textContent = t('Undo');
    // TRANSLATORS: {0} is a change in words, such as "User 204 left out".
    undo.setAttribute('aria-label', t('Undo: {0}', words));
    undo.addEventListener('click', () => void serial(() => rerun(session.changes.filter((_, j) => j !== i))));
    item.append(text, ' ', undo);
    list.append(item);
  });
  $('undo-all').disabled = session.changes.length === 0;
  showGaps(page);
  if (month && session.changedMonth !== null) {
    const name = changedName(session.picked.inputs[0].name);
    const bytes = session.changedMonth;
    downloadItem('changed', name, t('the month with these changes, to assess again or to keep'), () => {
      save(name, bytes, 'application/json');
      void status(t('Saved {0}', name));
    });
    $('downloads').hidden = false;
  }
}

// Close the gaps: the closures found for the month shown (its page's
// section "close-gaps", each item with its change and the demand it
// closes), each with a button that applies it, and one button each that
// applies every closure of required demand or of all demand at once.
// Whether required demand is covered is said from the same answer: no
// role is left to close for it.
function showGaps(page) {
  const gaps = $('gap-list');
  gaps.replaceChildren();
  const found = page && session.gapsAsked ? [...page.querySelectorAll('#close-gaps li[data-change]')] : [];
  const of = (demand) => found.filter((li) => li.dataset.demand === demand && li.dataset.change !== '')
    .map((li) => li.dataset.change);
  const required = of('required');
  const all = of('all');
  const shortOfRequired = found.filter((li) => li.dataset.demand === 'required').length;
  $('gaps').hidden = page === null || !session.gapsAsked;
  $('gaps-said').textContent = found.length === 0 ? t('Required and optional demand are covered.')
    : shortOfRequired === 0 ? t('Required demand is covered.')
    : tn('{0} role is short of required demand.', '{0} roles are short of required demand.',
         shortOfRequired, count(shortOfRequired));
  $('close-required').hidden = required.length === 0;
  $('close-all').hidden = all.length === 0;
  session.closures = {required, all};
  for (const li of found) {
    const change = li.dataset.change;
    const item = document.createElement('li');
    item.append(li.textContent + ' ');
    if (change !== '') {
      const apply = document.createElement('button');
      apply.type = 'button';
      apply.className = 'apply-gap';
      apply.textContent = t('Apply');
      // TRANSLATORS: {0} is a closure in words, such as "Role 1, required demand: ...".
      apply.setAttribute('aria-label', t('Apply: {0}', li.textContent));
      apply.addEventListener('click', () => void serial(() => rerunWithGaps([...session.changes, change])));
      item.append(apply);
    }
    gaps.append(item);
  }
}

// The month shown with the changes `candidate` in place of those so far;
// false when capacity_view refuses them.
async function rerun(candidate) {
  if (session.picked === null) return false;
  busy();
  // A change (or undo, or close the gaps) to the painted page it gives,
  // measured as a pick is (bench/what_if_panel.py reads it).
  performance.clearMarks('capacity-change-asked');
  performance.clearMeasures('capacity-change-to-paint');
  performance.mark('capacity-change-asked');
  session.changeStart = performance.now();
  // Said in the live region, so a screen reader hears that work is under way.
  await status(t('Working out the month with the changes…'));
  // The page is painted first; the panel's choices are made after it.
  session.choicesPending = true;
  try {
    const shownNow = await render(candidate, showWhatIf);
    if (shownNow && !$('what-if-panel').hidden) {
      await painted();
      await fillChoices(session.changes.length > 0 ? session.changedMonth : null);
    }
    return shownNow;
  } finally {
    session.changeStart = 0;  // a refused change paints nothing
    session.choicesPending = false;
    done();
  }
}

// The changes `candidate`, and the gaps that are still open after them.
async function rerunWithGaps(candidate) {
  session.gapsAsked = true;
  try {
    return await rerun(candidate);
  } finally {
    session.gapsAsked = false;
  }
}

export function wireWhatIf() {
  wireChoices();
  $('change-apply').addEventListener('click', () => void serial(async () => {
    const change = changeText();
    if (change !== null) await rerun([...session.changes, change]);
  }));
  $('undo-all').addEventListener('click', () => void serial(() => rerun([])));
  $('close-gaps').addEventListener('click', () => void serial(() => rerunWithGaps(session.changes)));
  for (const demand of ['required', 'all']) {
    $('close-' + demand).addEventListener('click', () => void serial(
      () => rerunWithGaps([...session.changes, ...session.closures[demand]])));
  }
}
