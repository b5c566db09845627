// The texts of capacity.html's own elements, in the language shown: each
// element names its text by a key (data-t for its content, data-t-aria-label,
// data-t-placeholder and data-t-title for those attributes), and this table
// is the one home of the words. Drawn when the page starts and again when
// the reader switches the language.

import {language, t, tc} from './texts.js';

const TEXTS = {
  'name': () => t('Capacity'),
  'tagline': () => t('staffing months, in this browser'),
  'intro': () => t('Pick a department month or its report, several of them, or a folder. They are read here and nowhere else: everything is worked out in this page, and nothing is sent over the network.'),
  // TRANSLATORS: the label of the choice between German and English.
  'language': () => t('Language'),
  'pick-heading': () => t('Files and options'),
  'files': () => t('Files'),
  'folder': () => t('A folder'),
  'drop-hint': () => t('Or drop files or folders anywhere on this page.'),
  'options': () => t('Options for months (left empty: the usual value)'),
  // TRANSLATORS: a name the planner gives the run, written into the report.
  'run-id': () => t('Run id'),
  'reserve-pct': () => t('Reserve fraction'),
  // TRANSLATORS: how the reserve fraction is typed, with the language's decimal mark.
  'reserve-help': () => t('0.15 is 15%'),
  'apply': () => t('Show again with these options'),
  'messages': () => t('Messages'),
  // TRANSLATORS: the name of the navigation between the overview and its pages.
  'pages': () => t('Pages'),
  'to-overview': () => t('Back to the overview'),
  'downloads': () => t('Downloads'),
  'what-if': () => t('What if'),
  'what-if-help': () => t('Change the month and see every figure beside its original. The picked file is never changed.'),
  // TRANSLATORS: the label of the list of kinds of change.
  'change-kind': () => t('Change'),
  'kind-add': () => t('Add people'),
  'kind-hours': () => t("A user's weekly hours"),
  'kind-roles': () => t("A user's roles"),
  'kind-drop-user': () => t('Leave a user out'),
  'kind-required': () => t("A template's required count for a role"),
  'kind-optional': () => t("A template's optional count for a role"),
  'kind-days': () => t("A template's weekdays"),
  'kind-drop-template': () => t('Leave a template out'),
  'user': () => t('User'),
  'template': () => t('Template'),
  'role': () => t('Role'),
  'roles': () => t('Roles'),
  'find-user': () => t('Search the users by id or name'),
  'find-template': () => t('Search the templates by id, name or time'),
  'find-role': () => t('Search the roles'),
  // TRANSLATORS: the placeholder of a search box.
  'search': () => t('search'),
  'roles-help': () => t('Ctrl or Shift picks several; none leaves the user without a role'),
  // TRANSLATORS: the label of how many people are added.
  'people': () => t('How many'),
  'hours': () => t('Weekly hours'),
  // TRANSLATORS: the label of how many of a role a template requires or would like.
  'count': () => t('Count'),
  'weekdays': () => t('Weekdays'),
  'mon': () => tc('weekday', 'Mon'),
  'tue': () => tc('weekday', 'Tue'),
  'wed': () => tc('weekday', 'Wed'),
  'thu': () => tc('weekday', 'Thu'),
  'fri': () => tc('weekday', 'Fri'),
  'sat': () => tc('weekday', 'Sat'),
  'sun': () => tc('weekday', 'Sun'),
  'change-apply': () => t('Apply the change'),
  'undo-all': () => t('Undo all changes'),
  'close-gaps': () => t('Close the gaps'),
  'close-required': () => t('Close every gap in required demand'),
  'close-all': () => t('Close every gap in all demand'),
  'view': () => t('The page of the picked files'),
  // TRANSLATORS: {0} is the version of the zone data, such as "2025b-0+deb12u2".
  'footer': () => t('Time zone Europe/Berlin from the zone data {0}, carried inside this page.'),
};

const ATTRIBUTES = ['aria-label', 'placeholder', 'title'];

// Sets an element's text; where the text has a placeholder {0}, the
// element's first child element (the zone data's version) stands there.
function setText(element, text) {
  const at = text.indexOf('{0}');
  const child = element.firstElementChild;
  if (at < 0 || child === null) {
    element.textContent = text;
    return;
  }
  element.replaceChildren(text.slice(0, at), child, text.slice(at + 3));
}

export function drawPage() {
  document.documentElement.lang = language();
  document.title = t('Capacity – staffing months, offline');
  for (const element of document.querySelectorAll('[data-t]')) setText(element, TEXTS[element.dataset.t]());
  for (const attribute of ATTRIBUTES) {
    for (const element of document.querySelectorAll('[data-t-' + attribute + ']')) {
      element.setAttribute(attribute, TEXTS[element.getAttribute('data-t-' + attribute)]());
    }
  }
  document.getElementById('language').value = language();
}
