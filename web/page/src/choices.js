// The What-if panel's fields: the users, templates and roles the month
// offers (capacity_view -what-if-choices), each list searchable, the fields
// of the chosen kind of change, prefilled from the month, and the change
// they make, as capacity_view -what-if reads it.

import {$, done, finish, painted, status} from './status.js';
import {operand, run} from './engine.js';
import {session} from './session.js';
import {count, fieldNumber, language, t, tn, typedNumber} from './texts.js';

const DAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'];  // the mask's bits, Monday lowest
// Options in one list at most; a longer list shows the first of them and
// a search box narrows it. Chromium took 0.45 s to make L's 50,000 users
// as options and 1.3 s to lay out their list each time it was shown
// (docs/benchmarks.md); 1,000 take a few milliseconds.
const MOST_SHOWN = 1000;
const LISTS = ['change-user', 'change-template', 'change-role', 'change-roles'];
const lists = new Map();  // select id -> {texts, lower, values, shown: the items shown, by index}
let chosenRoles = new Set();  // the roles picked in #change-roles, also those a search hides

// Ids as the month writes them: a whole number beyond what a JavaScript
// number holds exactly is kept as its text, so the change names it.
function exactIntegers(key, value, context) {
  if (typeof value === 'number' && !Number.isSafeInteger(value) && context &&
      /^-?[0-9]+$/.test(context.source)) {
    return context.source;
  }
  return value;
}

// A reviver made the parse of L's choices seven times slower; only a
// number of 16 digits or more can be beyond a safe integer.
function parseChoices(text) {
  return /[0-9]{16}/.test(text) ? JSON.parse(text, exactIntegers) : JSON.parse(text);
}

function setList(id, texts, values) {
  lists.set(id, {texts, lower: texts.map((text) => text.toLowerCase()), values, shown: [], matches: 0});
  const find = $(id.replace('change-', 'find-'));
  find.value = '';
  find.parentElement.hidden = texts.length <= MOST_SHOWN;
  showMatches(id);
}

// The items whose text holds the search box's text (any case), the first
// MOST_SHOWN of them, made at once in a DocumentFragment; names are set
// as text, never as markup.
function showMatches(id) {
  const list = lists.get(id);
  const query = $(id.replace('change-', 'find-')).value.trim().toLowerCase();
  const shown = [];
  let matches = 0;
  list.lower.forEach((text, i) => {
    if (query !== '' && !text.includes(query)) return;
    if (++matches <= MOST_SHOWN) shown.push(i);
  });
  list.matches = matches;
  const options = document.createDocumentFragment();
  for (const i of shown) {
    const option = new Option(list.texts[i], list.values[i]);
    if (id === 'change-roles') option.selected = chosenRoles.has(list.values[i]);
    options.append(option);
  }
  $(id).replaceChildren(options);
  list.shown = shown;
  drawCount(id);
}

// How many items of a list are shown, of how many that match.
function drawCount(id) {
  const {shown, matches} = lists.get(id);
  const query = $(id.replace('change-', 'find-')).value.trim();
  $(id + '-shown').textContent = matches > shown.length
    ? t('{0} of {1} shown: search to narrow', count(shown.length), count(matches))
    // TRANSLATORS: how many items of a list hold the text searched for.
    : (query === '' ? '' : tn('{0} found', '{0} found', matches, count(matches)));
}

// The counts in the language shown, after a switch.
export function drawCounts() {
  for (const id of lists.keys()) drawCount(id);
}

// The item of the list chosen, or undefined.
function chosen(id, items) {
  const list = lists.get(id);
  return list ? items[list.shown[$(id).selectedIndex]] : undefined;
}

export function clearChoices() {
  session.choices = null;
  chosenRoles = new Set();
  lists.clear();
  for (const id of LISTS) {
    $(id).replaceChildren();
    $(id + '-shown').textContent = '';
    $(id.replace('change-', 'find-')).parentElement.hidden = true;
  }
  $('change-hours').value = '';
  $('change-count').value = '';
}

// What the month shown offers, from capacity_view -what-if-choices: the
// picked file's, or with changes the changed month's (given as `changed`),
// so that added people can be changed too and a user left out is no
// longer offered. What was chosen stays chosen while it is still there.
export async function fillChoices(changed) {
  performance.mark('capacity-choices-asked');
  const kept = new Map(LISTS.map((id) => [id, $(id).value]));
  const result = changed
    ? await run('capacity_view', ['-what-if-choices', '--', '-'], changed, language())
    : await run('capacity_view', ['-what-if-choices', '--', operand(session.picked.operands[0])], undefined, language());
  performance.mark('capacity-choices-ran');
  if (result.status !== 0) {
    finish([{title: t('The users and templates to pick from cannot be listed'),
             text: result.stderr}], null);
    return;
  }
  const choices = parseChoices(new TextDecoder().decode(result.stdout));
  session.choices = choices;
  setList('change-user', choices.users.map((u) => String(u.user_id) + (u.name === undefined ? '' : ' ' + u.name)),
          choices.users.map((u) => String(u.user_id)));
  setList('change-template', choices.templates.map((template) =>
    [String(template.zst_id), template.zst_name, template.zst_start_time + '–' + template.zst_end_time].filter((part) => part !== '').join(' ')),
          choices.templates.map((template) => String(template.zst_id)));
  const roles = choices.roles.map(String);
  setList('change-role', roles, roles);
  setList('change-roles', roles, roles);
  for (const [id, value] of kept) {
    if (id !== 'change-roles' && [...$(id).options].some((o) => o.value === value)) $(id).value = value;
  }
  performance.mark('capacity-choices-filled');
  showFields(true);
  await painted();
  performance.mark('capacity-choices-painted');
  performance.measure('capacity-choices-run', 'capacity-choices-asked', 'capacity-choices-ran');
  performance.measure('capacity-choices-fill', 'capacity-choices-ran', 'capacity-choices-filled');
  performance.measure('capacity-choices-shown', 'capacity-choices-ran', 'capacity-choices-painted');
}

// The fields of the chosen kind; the others are hidden, so Tab skips them.
function showFields(kindChanged) {
  const kind = $('change-kind').value;
  for (const field of document.querySelectorAll('#change-fields [data-kinds]')) {
    field.hidden = !field.dataset.kinds.split(' ').includes(kind);
  }
  if (kindChanged) prefill('kind');
}

// The chosen user's or template's values as the month has them, so a
// change starts from what is there.
function prefill(what) {
  if (session.choices === null) return;
  const kind = $('change-kind').value;
  const user = chosen('change-user', session.choices.users);
  const template = chosen('change-template', session.choices.templates);
  const role = $('change-role').value;
  if (kind === 'add' && what === 'kind') $('change-hours').value = fieldNumber(session.choices.full_time_hours);
  if (kind === 'hours' && user) $('change-hours').value = fieldNumber(user.counted_hours_per_week);
  if (kind === 'roles' && user && what !== 'roles') {
    chosenRoles = new Set(user.roles.map(String));
    for (const option of $('change-roles').options) option.selected = chosenRoles.has(option.value);
  }
  if ((kind === 'required' || kind === 'optional') && template) {
    const list = kind === 'required' ? template.zst_must_have_roles : template.zst_nice_to_have_roles;
    const entry = list.find((c) => String(c.role_id) === role);
    $('change-count').value = String(entry ? entry.count : 0);
  }
  if (kind === 'days' && template) {
    const mask = BigInt(template.zst_day_mask);
    DAYS.forEach((day, bit) => { $('day-' + day).checked = ((mask >> BigInt(bit)) & 1n) === 1n; });
  }
}

// The roles picked or unpicked among those shown; the others stay.
function pickRoles() {
  for (const option of $('change-roles').options) {
    if (option.selected) chosenRoles.add(option.value);
    else chosenRoles.delete(option.value);
  }
}

export function wireChoices() {
  for (const id of LISTS) {
    $(id.replace('change-', 'find-')).addEventListener('input', () => {
      showMatches(id);
      if (id !== 'change-roles') prefill(id.slice('change-'.length));
    });
  }
  $('change-kind').addEventListener('change', () => showFields(true));
  $('change-user').addEventListener('change', () => prefill('user'));
  $('change-template').addEventListener('change', () => prefill('template'));
  $('change-role').addEventListener('change', () => prefill('role'));
  $('change-roles').addEventListener('change', pickRoles);
  showFields(false);
}

// The change as capacity_view -what-if reads it, from the fields; null
// after a message when a typed number would read as more than one value.
export function changeText() {
  const kind = $('change-kind').value;
  const typed = (id) => $(id).value.trim();
  for (const id of ['change-people', 'change-hours', 'change-count']) {
    if ($(id).closest('[data-kinds]').hidden || !/[:;]/.test(typed(id))) continue;
    const label = document.querySelector('label[for="' + id + '"]').textContent;
    // TRANSLATORS: {0} is a field's label, such as "Weekly hours".
    finish([{title: t('{0} takes one number, without ":" or ";"', label), text: typed(id)}], null);
    void status(t('The change was not applied: see the messages.'), true);
    done();
    return null;
  }
  const user = $('change-user').value;
  const template = $('change-template').value;
  const role = $('change-role').value;
  let mask = 0;
  DAYS.forEach((day, bit) => { if ($('day-' + day).checked) mask += 2 ** bit; });
  const hours = typedNumber(typed('change-hours'));
  // People added for a full week need no hours: the change reads as close
  // the gaps writes it (add:1:2).
  const addHours = hours === '' || (session.choices !== null && hours === String(session.choices.full_time_hours)) ? [] : [hours];
  // The roles in the month's order (ascending), those a search hides too.
  const roles = lists.has('change-roles') ? lists.get('change-roles').values.filter((r) => chosenRoles.has(r)) : [];
  const values = {
    'add': [role, typed('change-people'), ...addHours],
    'hours': [user, hours],
    'roles': [user, roles.join(',')],
    'drop-user': [user],
    'required': [template, role, typed('change-count')],
    'optional': [template, role, typed('change-count')],
    'days': [template, String(mask)],
    'drop-template': [template],
  }[kind];
  return [kind, ...values].join(':');
}
