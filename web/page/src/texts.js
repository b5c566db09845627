// The page's own texts in the reader's language, from the one catalogue the
// programs are translated with (po/de.po, compiled into the module and
// handed over by its catalogue()). The English text is the message's id, as
// in the programs; mark every text a person reads with one of these calls,
// its English written out as a literal, so that po/update (xgettext) finds
// it:
//
//   t('Close the gaps')
//   t('Saved {0}', name)                      placeholders {0}, {1}: a
//                                             translation may reorder them
//   tn('Reading {0} file…', 'Reading {0} files…', n, count(n))
//                                             the form for n by the
//                                             catalogue's plural rule
//   tc('weekday', 'Mon')                      a context tells equal ids apart
//
// A comment "// TRANSLATORS: ..." on the line above a call says what a short
// text refers to. Numbers reach a message written by count(). Nothing
// machines read (reports, CSV files, the changed month) passes through here.

// The language shown and its catalogue: English has no messages, its texts
// are the ids.
let shown = {language: 'en', messages: {}, pluralForms: ''};

export function language() {
  return shown.language;
}

// The catalogue of `language` ('en', 'de') as the module gives it.
export function useCatalogue(catalogue) {
  shown = {language: catalogue.language || 'en', messages: catalogue.messages || {},
           pluralForms: catalogue.pluralForms || ''};
}

// `pattern` with {N} replaced by args[N] and "{{", "}}" by one brace, as the
// programs fill theirs; a placeholder without an argument stays as written.
export function fill(pattern, args) {
  return pattern.replace(/\{\{|\}\}|\{([0-9]+)\}/g, (whole, n) => {
    if (whole === '{{') return '{';
    if (whole === '}}') return '}';
    return Number(n) < args.length ? String(args[n]) : whole;
  });
}

export function t(id, ...args) {
  const found = shown.messages[id];
  return fill(typeof found === 'string' ? found : id, args);
}

export function tc(context, id, ...args) {
  const found = shown.messages[context + '\u0004' + id];
  return fill(typeof found === 'string' ? found : id, args);
}

// Which of a plural message's forms `n` takes. Both languages here have two
// forms, the singular for exactly one ("nplurals=2; plural=(n != 1);", in
// English as gettext has it); a catalogue with another rule is read as that
// one, since the page cannot evaluate an expression (its policy allows no
// eval, and a parser for one rule would be dead code).
function pluralForm(n) {
  return n === 1 ? 0 : 1;
}

export function tn(one, many, n, ...args) {
  const found = shown.messages[one];
  const forms = Array.isArray(found) ? found : [one, many];
  return fill(forms[Math.min(pluralForm(n), forms.length - 1)], args);
}

// The language's decimal mark, as the browser writes a number in it.
function decimalMark() {
  return (1.5).toLocaleString(shown.language).charAt(1);
}

// A number of the month's (as JSON writes it, with a point) in the
// language's form for a field: 38.5 in English, 38,5 in German.
export function fieldNumber(value) {
  return String(value).replace('.', decimalMark());
}

// A number typed into a field in the language's form, as the programs read
// it (with a point): "38,5" typed in German is 38.5. Anything else is left
// as typed, for the program to refuse in its own words.
export function typedNumber(text) {
  const mark = decimalMark();
  return mark === '.' ? text : text.replace(mark, '.');
}

// A count as the language writes it: 1,000 in English, 1.000 in German.
export function count(n) {
  return n.toLocaleString(shown.language);
}
