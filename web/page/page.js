// capacity.html: reads the picked files into the module's file system, runs
// the compiled programs on them as a planner would on the command line, and
// shows what they return. Every rule, check and page text comes from the
// compiled programs; this script only moves bytes and shows text as text.
//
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
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const WORK = '/pick';  // the picked files, as the user named them
  const OUT = '/out';    // capacity_view -o writes its pages here
  const CSV = '/csv';    // and -csv its figures
  const CHANGED = '/changed.json';  // capacity_view -changed-month writes here

  let engine = null;        // the module's instance, or null while starting
  let picked = null;        // {inputs: [{path, name}], operands: [...], problems: [...]}
  let shown = null;         // {pages: Map(name -> html), first: name, overview: bool}
  let pickStart = 0;
  let changeStart = 0;
  let changes = [];         // the planner's what-if changes, as capacity_view -what-if reads them
  let changedMonth = null;  // the changed month's JSON, while there are changes
  let gapsAsked = false;    // the next run adds -close-gaps
  let choices = null;       // the picked month's users, templates and roles (-what-if-choices)
  let choicesPending = false;  // a pick waits for its choices before it is done

  // --- The engine --------------------------------------------------------

  function wasmBytes() {
    const text = atob($('capacity-wasm').textContent.trim());
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The module's instance, made anew after a run that stopped it (a
  // month too large for its memory aborts the instance, not the page).
  async function startEngine() {
    engine = await createCapacityModule({wasmBinary: wasmBytes()});
    engine.FS.mkdirTree(WORK);
    engine.FS.chdir(WORK);
    $('zone-version').textContent = engine.zoneDataVersion();
  }

  // runProgram with the failure of the instance itself turned into a result.
  async function run(program, args, stdin) {
    try {
      return engine.runProgram(program, args, stdin || new Uint8Array(0));
    } catch (e) {
      engine = null;
      const reason = String((e && e.message) || e);
      await startEngine();
      // The new instance's file system is empty: the files must be picked
      // again.
      picked = null;
      $('download-list').replaceChildren();
      $('downloads').hidden = true;
      return {status: -1, stdout: new Uint8Array(0),
              stderr: program + ' stopped: ' + reason + '\nPick the files again.\n'};
    }
  }

  // --- The module's file system ------------------------------------------

  function removeTree(path) {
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

  function writeFile(path, bytes) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) engine.FS.mkdirTree(WORK + '/' + path.slice(0, slash));
    // The file takes the bytes as they are (canOwn), without a copy: a 67 MB
    // month is in memory once.
    const stream = engine.FS.open(WORK + '/' + path, 'w');
    try {
      engine.FS.write(stream, bytes, 0, bytes.length, 0, true);
    } finally {
      engine.FS.close(stream);
    }
  }

  // An operand as capacity_view reads it after "--": "-" alone would be
  // standard input.
  function operand(name) { return name === '-' ? './-' : name; }

  // --- What was picked ---------------------------------------------------

  // Files from the picker: each one an operand; from the folder picker,
  // the folder is the operand and its files keep their places in it.
  function fromFileList(files) {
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
  async function fromDrop(items) {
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

  // Reads every file into the module's file system; a file that cannot be
  // read is named among the messages and left out. Files are read a batch at
  // a time (each read is a round trip to the browser; 12 small months in
  // 21 ms instead of 68 one by one), in the order given.
  async function load(selection) {
    removeTree(OUT);
    removeTree(CSV);
    removeTree(WORK);
    const problems = [];
    const inputs = [];
    for (const folder of selection.folders) engine.FS.mkdirTree(WORK + '/' + folder);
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
      if (at > 0) await status('Reading ' + at + ' of ' + entries.length + ' files…');
      // Up to 32 files and 64 MB at once, so a folder of large months is
      // not all in memory twice.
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
          problems.push({title: path + ' cannot be read', text: String((reason && reason.message) || reason || '')});
          return;
        }
        writeFile(path, bytes);
        inputs.push({path, name: path.slice(path.lastIndexOf('/') + 1)});
      });
    }
    return {inputs, operands: selection.operands, problems};
  }

  // --- Running the view --------------------------------------------------

  function optionArgs() {
    const args = [];
    const runId = $('run-id').value;
    const reserve = $('reserve-pct').value;
    if (runId !== '') args.push('-run-id=' + runId);
    if (reserve !== '') args.push('-reserve-pct=' + reserve);
    return args;
  }

  // The files a run wrote into `folder`, by name; the folder goes.
  function takeFiles(folder, options) {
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

  // The page of one file, or the overview and pages of several: whatever
  // capacity_view makes of them, with its standard error as messages.
  async function render(candidate) {
    const list = candidate || changes;
    const {inputs, operands} = picked;  // picked is dropped when a run stops the module
    const problems = [...picked.problems];
    shown = null;
    showDownloads([], new Map());  // until the run has shown a page
    if (operands.length === 0 || (inputs.length === 0 && problems.length > 0)) {
      finish(problems, operands.length === 0 ? 'Nothing was picked.' : 'Nothing could be read.');
      return;
    }
    const single = operands.length === 1 && inputs.length === 1 && inputs[0].path === operands[0];
    // -csv makes capacity_view write files in place of one file's page, so
    // one file's CSV files come from a run of their own, when asked for.
    const whatIf = single && list.length > 0;
    const args = [...(single ? [] : ['-o', OUT, '-csv', CSV]),
                  ...(whatIf ? ['-what-if', list.join(';'), '-changed-month', CHANGED] : []),
                  ...(single && gapsAsked ? ['-close-gaps'] : []),
                  ...optionArgs(), '--', ...operands.map(operand)];
    removeTree(CHANGED);
    const result = await run('capacity_view', args);
    performance.mark('capacity-ran');
    if (whatIf && result.status !== 0) {
      // Refused: the page shown and the changes stay as they were.
      finish([...problems, {title: 'The change is refused, nothing is changed: capacity_view says',
                            text: result.stderr}], null);
      void status('The change is refused: see the messages.', true);
      done();
      return false;
    }
    changes = list;
    changedMonth = null;
    if (whatIf) {
      try { changedMonth = engine.FS.readFile(CHANGED); } catch (e) { changedMonth = null; }
      removeTree(CHANGED);
    }
    if (result.stderr !== '') problems.push({title: 'capacity_view says', text: result.stderr});
    if (single && result.status === 0) {
      shown = {pages: new Map([[operands[0], new TextDecoder().decode(result.stdout)]]),
               first: operands[0], overview: false};
    } else if (!single) {
      const pages = takeFiles(OUT, {encoding: 'utf8'});
      if (pages.has('index.html')) shown = {pages, first: 'index.html', overview: true};
    }
    const tables = single ? null : takeFiles(CSV, {});
    if (shown === null) {
      // Without a page there are no figures to download.
      finish(problems, single ? operands[0] + ' gives no page: see the messages.'
                              : 'The files give no overview: see the messages.');
      return;
    }
    showDownloads(inputs, tables);
    showWhatIf(single && kindOf(WORK + '/' + inputs[0].path) === 'month');
    finish(problems, null);
    showPage(shown.first, false);
    return true;
  }

  // --- What if -----------------------------------------------------------

  function changedName(name) {
    return (name.endsWith('.json') ? name.slice(0, -5) : name) + '.changed.json';
  }

  // The panel with the changes so far, each with its undo; the changed
  // month's download among the others.
  function showWhatIf(month) {
    $('what-if-panel').hidden = !month;
    const list = $('change-list');
    list.replaceChildren();
    changes.forEach((change, i) => {
      const item = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = change;
      const undo = document.createElement('button');
      undo.type = 'button';
      undo.className = 'undo';
      undo.textContent = 'Undo';
      undo.setAttribute('aria-label', 'Undo ' + change);
      undo.addEventListener('click', () => void serial(() => rerun(changes.filter((_, j) => j !== i))));
      item.append(code, ' ', undo);
      list.append(item);
    });
    $('undo-all').disabled = changes.length === 0;
    // Close the gaps: what capacity_view -close-gaps found, read inertly from
    // its page, each with a button that applies its change.
    const gaps = $('gap-list');
    gaps.replaceChildren();
    if (gapsAsked && shown) {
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
          apply.addEventListener('click', () => void serial(() => rerun([...changes, change])));
          item.append(apply);
        }
        gaps.append(item);
      }
    }
    if (month && changedMonth !== null) {
      const name = changedName(picked.inputs[0].name);
      const bytes = changedMonth;
      downloadItem('changed', name, 'the changed month, as capacity_view -changed-month writes it', () => {
        save(name, bytes, 'application/json');
        void status('Saved ' + name);
      });
      $('downloads').hidden = false;
    }
  }

  // --- The panel's choices ----------------------------------------------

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
    lists.set(id, {texts, lower: texts.map((text) => text.toLowerCase()), values, shown: []});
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
    const options = document.createDocumentFragment();
    for (const i of shown) {
      const option = new Option(list.texts[i], list.values[i]);
      if (id === 'change-roles') option.selected = chosenRoles.has(list.values[i]);
      options.append(option);
    }
    $(id).replaceChildren(options);
    list.shown = shown;
    $(id + '-shown').textContent = matches > shown.length
      ? shown.length.toLocaleString('en') + ' of ' + matches.toLocaleString('en') + ' shown: search to narrow'
      : (query === '' ? '' : matches.toLocaleString('en') + ' found');
  }

  // The item of the list chosen, or undefined.
  function chosen(id, items) {
    const list = lists.get(id);
    return list ? items[list.shown[$(id).selectedIndex]] : undefined;
  }

  function clearChoices() {
    choices = null;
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
  async function fillChoices(changed) {
    performance.mark('capacity-choices-asked');
    const kept = new Map(LISTS.map((id) => [id, $(id).value]));
    const result = changed
      ? await run('capacity_view', ['-what-if-choices', '--', '-'], changed)
      : await run('capacity_view', ['-what-if-choices', '--', operand(picked.operands[0])]);
    performance.mark('capacity-choices-ran');
    if (result.status !== 0) {
      finish([{title: 'The users and templates to pick from cannot be listed: capacity_view says',
               text: result.stderr}], null);
      return;
    }
    choices = parseChoices(new TextDecoder().decode(result.stdout));
    setList('change-user', choices.users.map((u) => String(u.user_id) + (u.name === undefined ? '' : ' ' + u.name)),
            choices.users.map((u) => String(u.user_id)));
    setList('change-template', choices.templates.map((t) =>
      [String(t.zst_id), t.zst_name, t.zst_start_time + '–' + t.zst_end_time].filter((part) => part !== '').join(' ')),
            choices.templates.map((t) => String(t.zst_id)));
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
    if (choices === null) return;
    const kind = $('change-kind').value;
    const user = chosen('change-user', choices.users);
    const template = chosen('change-template', choices.templates);
    const role = $('change-role').value;
    if (kind === 'add' && what === 'kind') $('change-hours').value = String(choices.full_time_hours);
    if (kind === 'hours' && user) $('change-hours').value = String(user.counted_hours_per_week);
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

  function wireChoices() {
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
  function changeText() {
    const kind = $('change-kind').value;
    const typed = (id) => $(id).value.trim();
    for (const id of ['change-people', 'change-hours', 'change-count']) {
      if ($(id).closest('[data-kinds]').hidden || !/[:;]/.test(typed(id))) continue;
      const label = document.querySelector('label[for="' + id + '"]').textContent;
      finish([{title: label + ' takes one number, without ":" or ";"', text: typed(id)}], null);
      void status('The change was not applied: see the messages.', true);
      done();
      return null;
    }
    const user = $('change-user').value;
    const template = $('change-template').value;
    const role = $('change-role').value;
    let mask = 0;
    DAYS.forEach((day, bit) => { if ($('day-' + day).checked) mask += 2 ** bit; });
    const hours = typed('change-hours');
    // People added for a full week need no hours: the change reads as close
    // the gaps writes it (add:1:2).
    const addHours = hours === '' || (choices !== null && hours === String(choices.full_time_hours)) ? [] : [hours];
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

  async function rerun(candidate) {
    await rerunChecked(candidate);
  }

  async function rerunChecked(candidate) {
    if (picked === null) return false;
    $('main').setAttribute('aria-busy', 'true');
    // A change (or undo, or close the gaps) to the painted page it gives,
    // measured as a pick is (bench/what_if_panel.py reads it).
    performance.clearMarks('capacity-change-asked');
    performance.clearMeasures('capacity-change-to-paint');
    performance.mark('capacity-change-asked');
    changeStart = performance.now();
    // The page is painted first; the panel's choices are made after it.
    choicesPending = true;
    try {
      const shownNow = await render(candidate);
      if (shownNow && !$('what-if-panel').hidden) {
        await painted();
        await fillChoices(changes.length > 0 ? changedMonth : null);
      }
      return shownNow;
    } finally {
      changeStart = 0;  // a refused change paints nothing
      choicesPending = false;
      done();
    }
  }

  // --- Showing -----------------------------------------------------------

  async function status(text, failed) {
    $('status').textContent = text;
    $('status').classList.toggle('failed', !!failed);
    // Lets the browser paint the line before a long run starts.
    await new Promise((ok) => setTimeout(ok, 0));
  }

  function finish(problems, failure) {
    const list = $('message-list');
    list.replaceChildren();
    for (const {title, text} of problems) {
      const box = document.createElement('div');
      box.className = 'message';
      const p = document.createElement('p');
      p.textContent = title;
      box.append(p);
      if (text) {
        const pre = document.createElement('pre');
        pre.textContent = text;
        box.append(pre);
      }
      list.append(box);
    }
    $('messages').hidden = problems.length === 0;
    if (failure !== null) {
      $('view').hidden = true;
      $('page-nav').hidden = true;
      void status(failure, true);
      done();
    }
  }

  function done() {
    $('main').setAttribute('aria-busy', 'false');
  }

  // One page of the set in the frame, written into its document: quicker
  // than a navigation to srcdoc, and the frame stays what its sandbox makes
  // it, without scripts and without a way out. Links between the pages are
  // followed here.
  function showPage(name, fromFrame) {
    const view = $('view');
    view.hidden = false;
    const doc = view.contentDocument;
    doc.open();
    doc.write(shown.pages.get(name));
    doc.close();
    view.title = doc.title || name;
    // Writing a document drops its listeners; these are the new one's.
    doc.addEventListener('click', followLink);
    acceptDrops(doc);
    // The frame is as tall as its page, so the page scrolls as one.
    new ResizeObserver(fitFrame).observe(doc.documentElement);
    shown.current = name;
    $('page-nav').hidden = !shown.overview || name === 'index.html';
    $('page-name').textContent = shown.overview && name !== 'index.html' ? name : '';
    void status(shown.overview ? (name === 'index.html' ? 'The overview of ' + describe() : name)
                               : 'The page of ' + name);
    const picking = pickStart;
    const changing = changeStart;
    pickStart = 0;
    changeStart = 0;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (changing) performance.measure('capacity-change-to-paint', 'capacity-change-asked');
      if (picking) {
        performance.mark('capacity-painted');
        // Pick to paint, and its parts: reading the files, the program's
        // run, the frame's page (bench/page_timing.py reads these).
        performance.measure('capacity-pick-to-paint', 'capacity-picked', 'capacity-painted');
        performance.measure('capacity-read', 'capacity-picked', 'capacity-read');
        performance.measure('capacity-run', 'capacity-read', 'capacity-ran');
        performance.measure('capacity-show', 'capacity-ran', 'capacity-painted');
      }
      if (fromFrame) view.contentWindow.focus();
      if (!choicesPending) done();
    }));
  }

  function describe() {
    const n = picked.inputs.length;
    return n === 1 ? '1 file' : n + ' files';
  }

  function followLink(event) {
    const link = event.target.closest && event.target.closest('a[href]');
    if (!link) return;
    const href = link.getAttribute('href');
    if (href.startsWith('#')) return;
    event.preventDefault();
    if (shown && shown.pages.has(href)) {
      history.pushState({page: href}, '', '#' + encodeURIComponent(href));
      showPage(href, true);
    }
  }

  function fitFrame() {
    const view = $('view');
    const doc = view.contentDocument;
    if (!doc || !doc.documentElement) return;
    view.style.height = Math.ceil(doc.documentElement.getBoundingClientRect().height) + 'px';
  }

  // --- Downloads ---------------------------------------------------------

  function reportName(name) {
    return (name.endsWith('.json') ? name.slice(0, -5) : name) + '.report.json';
  }

  // What capacity_view takes a file for: 'month', 'report' or 'undecided'.
  // The first 64 KB decide almost always (the first key that belongs to
  // either does); only when they do not does the module get all of it.
  function kindOf(path) {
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

  function downloadItem(kind, name, what, onClick, before) {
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
  function showDownloads(inputs, csv) {
    const list = $('download-list');
    list.replaceChildren();
    for (const input of inputs) {
      if (kindOf(WORK + '/' + input.path) !== 'month') continue;
      downloadItem('report', reportName(input.name), 'the report of ' + input.path + ', as capacity_analysis writes it',
                   () => downloadReport(input));
    }
    if (csv === null) {
      const item = downloadItem('make-csv', 'CSV files', 'the figures for a spreadsheet, as capacity_view -csv writes them',
                                () => makeTables(item));
    } else {
      showTables(csv, null);
    }
    $('downloads').hidden = list.childElementCount === 0;
  }

  function showTables(csv, before) {
    let first = null;
    for (const [name, bytes] of csv) {
      const item = downloadItem('csv', name, 'figures for a spreadsheet, as capacity_view -csv writes them', () => {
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
    if (picked === null) return;
    const args = ['-csv', CSV, ...optionArgs(), '--', ...picked.operands.map(operand)];
    const result = await run('capacity_view', args);
    const tables = takeFiles(CSV, {});
    if (result.status !== 0 || tables.size === 0) {
      finish([{title: 'The CSV files cannot be made: capacity_view says', text: result.stderr}], null);
      void status('The CSV files were not made: see the messages.', true);
      return;
    }
    const first = showTables(tables, item);
    item.remove();
    first.focus();
    void status('Made ' + [...tables.keys()].join(', '));
  }

  async function downloadReport(input) {
    if (picked === null) return;  // the module stopped since: its files are gone
    const bytes = engine.FS.readFile(WORK + '/' + input.path);
    const result = await run('capacity_analysis', optionArgs(), bytes);
    if (result.status !== 0) {
      const problems = [{title: reportName(input.name) + ' cannot be made: capacity_analysis says',
                         text: result.stderr}];
      finish(problems, null);
      void status(reportName(input.name) + ' was not made: see the messages.', true);
      return;
    }
    save(reportName(input.name), result.stdout, 'application/json');
    void status('Saved ' + reportName(input.name));
  }

  function save(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // --- Events ------------------------------------------------------------

  // One thing at a time: a pick, a new run with other options or a
  // download waits for the one before it, since they share the module's
  // files. A failure of the page's own script is shown, not swallowed.
  let queue = Promise.resolve();
  function serial(task) {
    const guarded = async () => {
      try {
        await task();
      } catch (e) {
        finish([{title: 'The page failed', text: String((e && e.stack) || e)}], 'The page failed: see the messages.');
      }
    };
    queue = queue.then(guarded);
    return queue;
  }

  function pick(selectionPromise) {
    return serial(() => pickNow(selectionPromise));
  }

  async function pickNow(selectionPromise) {
    if (engine === null) return;
    performance.clearMarks();
    performance.clearMeasures();
    performance.mark('capacity-picked');
    pickStart = performance.now();
    $('main').setAttribute('aria-busy', 'true');
    const selection = await selectionPromise;
    await status('Reading ' + selection.entries.length + ' files…');
    picked = await load(selection);
    changes = [];
    $('what-if-panel').hidden = true;
    clearChoices();
    performance.mark('capacity-read');
    await status('Running capacity_view…');
    history.replaceState(null, '', location.pathname);
    // The page is painted first; the panel's choices are made after it.
    choicesPending = true;
    try {
      await render();
      if (shown !== null) await painted();
      if (!$('what-if-panel').hidden) await fillChoices();
    } finally {
      choicesPending = false;
      done();
    }
  }

  function painted() {
    return new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  }

  // Files dropped anywhere, on the frame's page too (whose own default
  // would be to open the file in its place), are picked.
  let dragDepth = 0;
  function acceptDrops(doc) {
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
      void pick(fromDrop([...e.dataTransfer.items]));
    });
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
      if (picked === null) return;
      $('main').setAttribute('aria-busy', 'true');
      await render();
    }));
    wireChoices();
    $('change-apply').addEventListener('click', () => void serial(async () => {
      const change = changeText();
      if (change !== null) await rerunChecked([...changes, change]);
    }));
    $('undo-all').addEventListener('click', () => void serial(() => rerun([])));
    $('close-gaps').addEventListener('click', () => void serial(async () => {
      gapsAsked = true;
      try {
        await rerun(changes);
      } finally {
        gapsAsked = false;
      }
    }));
    acceptDrops(document);
    $('to-overview').addEventListener('click', () => {
      if (shown && shown.overview) {
        history.pushState({page: 'index.html'}, '', '#');
        showPage('index.html', true);
      }
    });
    window.addEventListener('popstate', (e) => {
      const page = (e.state && e.state.page) || (shown && shown.first);
      if (shown && shown.pages.has(page)) showPage(page, false);
    });
  }

  // WebAssembly is compiled function by function as it first runs: one run
  // of capacity_view on a small month, whose page is not shown, makes the
  // first real pick as quick as the ones after it.
  function warmUp() {
    const month = new TextEncoder().encode($('capacity-warm-up').textContent);
    void serial(() => run('capacity_view', [], month));
  }

  wire();
  startEngine().then(() => {
    for (const id of ['files', 'folder', 'apply']) $(id).disabled = false;
    void status('Ready: pick or drop files.');
    done();
    setTimeout(warmUp, 0);
  }, (e) => {
    void status('The engine could not start: ' + String((e && e.message) || e), true);
    done();
  });
})();
