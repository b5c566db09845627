// The What-if panel: the changes made so far, each with its undo, the
// changes that would close the gaps, and the reruns of capacity_view that
// apply them. The month's own file is never changed.

import {$, busy, done, painted, serial, status} from './status.js';
import {changeText, fillChoices, wireChoices} from './choices.js';
import {downloadItem, save} from './downloads.js';
import {render} from './view.js';
import {session} from './session.js';

function changedName(name) {
  return (name.endsWith('.json') ? name.slice(0, -5) : name) + '.changed.json';
}

// The panel with the changes so far, each with its undo; the changed
// month's download among the others. `month`: one month is shown.
export function showWhatIf(month) {
  $('what-if-panel').hidden = !month;
  const list = $('change-list');
  list.replaceChildren();
  session.changes.forEach((change, i) => {
    const item = document.createElement('li');
    const code = document.createElement('code');
    code.textContent = change;
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.className = 'undo';
    undo.textContent = 'Undo';
    undo.setAttribute('aria-label', 'Undo ' + change);
    undo.addEventListener('click', () => void serial(() => rerun(session.changes.filter((_, j) => j !== i))));
    item.append(code, ' ', undo);
    list.append(item);
  });
  $('undo-all').disabled = session.changes.length === 0;
  // Close the gaps: what capacity_view -close-gaps found, read inertly from
  // its page, each with a button that applies its change.
  const gaps = $('gap-list');
  gaps.replaceChildren();
  const shown = session.shown;
  if (session.gapsAsked && shown) {
    const page = new DOMParser().parseFromString(shown.pages.get(shown.first), 'text/html');
    for (const found of page.querySelectorAll('#close-gaps li[data-change]')) {
      const change = found.getAttribute('data-change');
      const item = document.createElement('li');
      item.append(found.textContent + ' ');
      if (change !== '') {
        const apply = document.createElement('button');
        apply.type = 'button';
        apply.className = 'apply-gap';
        apply.textContent = 'Apply ' + change;
        apply.addEventListener('click', () => void serial(() => rerun([...session.changes, change])));
        item.append(apply);
      }
      gaps.append(item);
    }
  }
  if (month && session.changedMonth !== null) {
    const name = changedName(session.picked.inputs[0].name);
    const bytes = session.changedMonth;
    downloadItem('changed', name, 'the changed month, as capacity_view -changed-month writes it', () => {
      save(name, bytes, 'application/json');
      void status('Saved ' + name);
    });
    $('downloads').hidden = false;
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

export function wireWhatIf() {
  wireChoices();
  $('change-apply').addEventListener('click', () => void serial(async () => {
    const change = changeText();
    if (change !== null) await rerun([...session.changes, change]);
  }));
  $('undo-all').addEventListener('click', () => void serial(() => rerun([])));
  $('close-gaps').addEventListener('click', () => void serial(async () => {
    session.gapsAsked = true;
    try {
      await rerun(session.changes);
    } finally {
      session.gapsAsked = false;
    }
  }));
}
