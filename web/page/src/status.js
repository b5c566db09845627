// The page's status line, its messages and its busy state: what the planner
// is told, and what a test waits for (main's aria-busy).

import {t} from './texts.js';

export const $ = (id) => document.getElementById(id);

export async function status(text, failed) {
  $('status').textContent = text;
  $('status').classList.toggle('failed', !!failed);
  // Lets the browser paint the line before a long run starts.
  await new Promise((ok) => setTimeout(ok, 0));
}

// The messages of a new result, each a title (or a function that gives it
// in the language shown, for a message kept across runs) and the program's
// lines as text, in place of those before; with a failure the page is
// hidden and the status line says why.
export function finish(problems, failure) {
  $('message-list').replaceChildren();
  addMessages(problems);
  if (failure !== null) {
    $('view').hidden = true;
    $('result-heading').hidden = true;
    $('page-nav').hidden = true;
    void status(failure, true);
    done();
  }
}

// Messages about the result shown (a download that could not be made),
// after those already there: none replaces one that gave a reason.
export function addMessages(problems) {
  const list = $('message-list');
  for (const {title, text} of problems) {
    const box = document.createElement('div');
    box.className = 'message';
    const p = document.createElement('p');
    p.textContent = typeof title === 'function' ? title() : title;
    box.append(p);
    if (text) {
      const pre = document.createElement('pre');
      pre.textContent = text;
      box.append(pre);
    }
    list.append(box);
  }
  $('messages').hidden = list.childElementCount === 0;
}

export function busy() {
  $('main').setAttribute('aria-busy', 'true');
}

export function done() {
  $('main').setAttribute('aria-busy', 'false');
}

// Resolves once the browser has painted what was changed before the call.
export function painted() {
  return new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
}

// One thing at a time: a pick, a new run with other options or a download
// waits for the one before it, since they share the module's files. A
// failure of the page's own script is shown, not swallowed.
let queue = Promise.resolve();
export function serial(task) {
  const guarded = async () => {
    try {
      await task();
    } catch (e) {
      finish([{title: t('The page failed'), text: String((e && e.stack) || e)}], t('The page failed: see the messages.'));
    }
  };
  queue = queue.then(guarded);
  return queue;
}
