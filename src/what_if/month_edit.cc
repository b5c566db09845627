// src/what_if: a planner's changes to a month, assessed by the engine; its gaps closed.

#include "what_if/month_edit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

#include "common/number_text.h"
#include "i18n/catalogue.h"
#include "records/json_keys.h"
#include "records/json_scanner.h"

namespace capacity::view {

namespace {

struct KeyRow {
  json::KeyName key;
};

// The keys of the document the changes look for, and the rows of the
// members of a list's elements: users, templates and role counts share one
// table, each list looking only at its own rows.
constexpr KeyRow kTopRows[] = {{json::keyName("payload")}};
enum PayloadRow { kUsers, kTemplates };
constexpr KeyRow kPayloadRows[] = {{json::keyName("users")}, {json::keyName("shift_templates")}};
// Each list's elements are looked at for their own members only.
enum UserRow { kUserId, kRoles, kHours };
constexpr KeyRow kUserRows[] = {{json::keyName("user_id")},
                                {json::keyName("roles")},
                                {json::keyName("required_hours_per_week")}};
enum TemplateRow { kTemplateId, kDayMask, kMustHave, kNiceToHave };
constexpr KeyRow kTemplateRows[] = {{json::keyName("zst_id")},
                                    {json::keyName("zst_day_mask")},
                                    {json::keyName("zst_must_have_roles")},
                                    {json::keyName("zst_nice_to_have_roles")}};
enum RoleCountRow { kRoleId, kCount };
constexpr KeyRow kRoleCountRows[] = {{json::keyName("role_id")}, {json::keyName("count")}};

// The key a member is written under when the changes add it.
std::string_view keyText(const KeyRow& row) { return {row.key.text, row.key.length}; }

// Bytes of the text being mapped, from..to.
struct Span {
  size_t begin = 0;
  size_t end = 0;
};

struct Field {
  Span value;     // the last one given
  int given = 0;  // how often the object gives the key, in any spelling
  // The value the reader reads: the last one given that is not null, as a
  // null leaves a number the object gave before it. Nothing when none is.
  std::optional<Span> read;
};

// Where the scanner stands in the text, which is in memory, so its offset
// fits a size_t on every target.
size_t here(const json::Scanner& s, size_t base) { return base + static_cast<size_t>(s.offset()); }

template <size_t N>
struct Members {
  Span span;                 // from '{' to past '}'
  size_t lastValueEnd = 0;   // past the last member's value; 0 when there is none
  std::array<Field, N> fields{};
};

// Maps the object at the scanner: where each member of `rows` stands and
// where the last member ends. onField(row) consumes the value of a member
// of `rows`; other values are skipped.
template <size_t N, class OnField>
bool mapObject(json::Scanner& s, size_t base, const KeyRow (&rows)[N], Members<N>& out,
               OnField&& onField) {
  out.span.begin = here(s, base);
  const bool ok = s.forEachMember(rows, [&](int row) {
    const size_t begin = here(s, base);
    const bool null = s.atNull();
    if (!(row >= 0 ? onField(row) : s.skipValue())) return false;
    if (row >= 0) {
      Field& f = out.fields[static_cast<size_t>(row)];
      f.value = {begin, here(s, base)};
      if (!null) f.read = f.value;
      ++f.given;
    }
    out.lastValueEnd = here(s, base);
    return true;
  });
  out.span.end = here(s, base);
  return ok;
}

template <size_t N>
struct Element {
  Span span;
  bool object = false;
  Members<N> members;
};

// A list of objects, mapped: its elements and where the list stands in its
// parent. N is the number of rows its elements are looked at for.
template <size_t N>
struct List {
  Field at;
  bool array = false;
  std::vector<Element<N>> elements;
};

// Maps the array at the scanner into list.elements.
template <size_t N>
bool mapElements(json::Scanner& s, size_t base, const KeyRow (&rows)[N], List<N>& list) {
  list.array = true;
  return s.forEachItem<'['>([&] {
    Element<N>& e = list.elements.emplace_back();
    e.span.begin = here(s, base);
    e.object = s.peek() == '{';
    const bool ok = e.object ? mapObject(s, base, rows, e.members, [&](int) { return s.skipValue(); })
                             : s.skipValue();
    e.span.end = here(s, base);
    return ok;
  });
}

std::string_view bytesOf(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

// The id an element's member holds, as the reader reads it: an element
// that is null, and a member missing or null, read as 0 (the reader's
// record of zero values); a number as the reader reads an integer.
template <size_t N>
std::optional<int64_t> idOf(std::string_view text, const Element<N>& e, size_t row) {
  const Field& f = e.members.fields[row];
  if (bytesOf(text, e.span) == "null" || (e.object && !f.read)) return 0;
  if (!e.object) return std::nullopt;
  const std::string_view digits = bytesOf(text, *f.read);
  int64_t id = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (err != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

// A change to an element's members needs the element to be an object.
template <size_t N>
bool isObject(const Element<N>& e, std::string_view what, std::string& problem,
              i18n::Language lang) {
  if (e.object) return true;
  // TRANSLATORS: {0} names the element: "the user with user_id 7", "the
  // template with zst_id 3", "a role count of role 2 in its zst_must_have".
  problem = i18n::trf(lang, "{0} is null, not an object; write it as an object first", {what});
  return false;
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// A key the change writes into, given more than once in `where`, refuses the
// change: which of the two the planner meant is theirs to say.
bool onlyOnce(int given, std::string_view key, std::string_view where, std::string& problem,
              i18n::Language lang) {
  if (given <= 1) return true;
  // TRANSLATORS: {0} is "the month", "the user with user_id 7", ...; {1} a
  // key in quotes, "roles".
  problem = i18n::trf(lang, "{0} gives {1} more than once; leave one out first",
                      {where, quoted(key)});
  return false;
}

// How the month writes its objects, for what the changes add: with a space
// after the colon and the comma ({"user_id": 7, "roles": [1, 2]}) or
// without, read from the text the additions stand beside.
struct Style {
  std::string_view colon = ":";
  std::string_view comma = ",";
};

Style styleOf(std::string_view sample) {
  Style style;
  if (sample.find("\": ") != std::string_view::npos) style.colon = ": ";
  if (sample.find(", \"") != std::string_view::npos) style.comma = ", ";
  return style;
}

// "key": value, in the style.
std::string member(std::string_view key, std::string_view value, const Style& style) {
  return "\"" + std::string(key) + "\"" + std::string(style.colon) + std::string(value);
}

// Bytes from `at` to `to` of a text replaced `with` others (at == to: inserted).
struct Put {
  size_t at;
  size_t to;
  std::string with;
};

// What the changes do to one element: left out, or members given new value texts.
struct ElementEdit {
  bool dropped = false;
  std::map<int, std::string> values;  // by row
};

// Appends the element's text with its members' new values: in place where
// the member is given, added after its last member where not.
template <size_t N>
void appendElement(std::string& out, std::string_view text, const KeyRow (&rows)[N],
                   const Element<N>& e, const ElementEdit& edit) {
  if (edit.values.empty()) {
    out.append(bytesOf(text, e.span));
    return;
  }
  std::vector<Put> puts;
  const Style style = styleOf(bytesOf(text, e.span));
  bool none = e.members.lastValueEnd == 0;  // the object has no member yet
  const size_t end = none ? e.span.begin + 1 : e.members.lastValueEnd;
  for (const auto& [row, value] : edit.values) {
    const Field& f = e.members.fields[static_cast<size_t>(row)];
    if (f.given > 0) {
      puts.push_back({f.value.begin, f.value.end, value});
    } else {
      puts.push_back({end, end,
                      std::string(none ? "" : style.comma) + member(keyText(rows[row]), value, style)});
      none = false;
    }
  }
  std::stable_sort(puts.begin(), puts.end(), [](const Put& a, const Put& b) { return a.at < b.at; });
  size_t from = e.span.begin;
  for (const Put& p : puts) {
    out.append(text.substr(from, p.at - from));
    out += p.with;
    from = p.to;
  }
  out.append(text.substr(from, e.span.end - from));
}

// The list's text with its elements' edits and `appended` after them; the
// separators and the space around the elements are the list's own (the
// style's comma when it has fewer than two elements).
template <size_t N>
std::string listText(std::string_view text, const KeyRow (&rows)[N], const List<N>& list,
                     const std::vector<ElementEdit>& edits,
                     const std::vector<std::string>& appended, const Style& style) {
  const std::vector<Element<N>>& el = list.elements;
  const std::string open = el.empty() ? "[" : std::string(text.substr(list.at.value.begin,
                                                                      el.front().span.begin -
                                                                          list.at.value.begin));
  const std::string close =
      el.empty() ? "]" : std::string(text.substr(el.back().span.end,
                                                 list.at.value.end - el.back().span.end));
  const std::string separator =
      el.size() >= 2 ? std::string(text.substr(el[0].span.end, el[1].span.begin - el[0].span.end))
                     : std::string(style.comma);
  std::string out;
  out.reserve(list.at.value.end - list.at.value.begin + 128 * appended.size() + 64);
  out += open;
  bool first = true;
  for (size_t i = 0; i < el.size(); ++i) {
    if (edits[i].dropped) continue;
    if (!first) out += separator;
    appendElement(out, text, rows, el[i], edits[i]);
    first = false;
  }
  for (const std::string& a : appended) {
    if (!first) out += separator;
    out += a;
    first = false;
  }
  return out + close;
}

std::string numberText(double value) {
  char buf[number::kMaxShortestText];
  return std::string(buf, number::writeShortest(buf, value));
}

std::string roleListText(const std::vector<int64_t>& roles, const Style& style) {
  std::string out = "[";
  for (size_t i = 0; i < roles.size(); ++i) {
    if (i > 0) out += style.comma;
    out += std::to_string(roles[i]);
  }
  return out + "]";
}

std::string roleCountText(int64_t role, int64_t count, const Style& style) {
  return "{" + member("role_id", std::to_string(role), style) + std::string(style.comma) +
         member("count", std::to_string(count), style) + "}";
}

// A role count list's text with `role`'s count set (0 leaves the role's
// entry out): the first entry of that role_id changed, or one added.
bool setRoleCount(std::string_view list, int64_t role, int64_t count, const Style& style,
                  std::string& out, std::string& problem, std::string_view key,
                  i18n::Language lang) {
  if (list.empty() || list == "null") {
    out = count > 0 ? "[" + roleCountText(role, count, style) + "]" : "[]";
    return true;
  }
  json::Scanner s;
  s.startInMemory(list);
  List<2> mapped;
  mapped.at.value = {0, list.size()};
  if (s.skipSpace() != '[' || !mapElements(s, 0, kRoleCountRows, mapped)) {
    // TRANSLATORS: {0} is the key of a template's role counts, "zst_must_have".
    problem = i18n::trf(lang, "the template's {0} is not a list", {key});
    return false;
  }
  std::vector<ElementEdit> edits(mapped.elements.size());
  std::vector<std::string> appended;
  bool found = false;
  for (size_t i = 0; i < mapped.elements.size() && !found; ++i) {
    const Element<2>& e = mapped.elements[i];
    if (idOf(list, e, kRoleId) != role) continue;
    found = true;
    // TRANSLATORS: {0} is a role's id, {1} the key of the template's role
    // counts, "zst_must_have".
    const std::string which =
        i18n::trf(lang, "a role count of role {0} in its {1}", {std::to_string(role), key});
    if (!onlyOnce(e.members.fields[kCount].given, "count", which, problem, lang)) return false;
    if (count == 0) {
      edits[i].dropped = true;
    } else {
      if (!isObject(e, which, problem, lang)) return false;
      edits[i].values[kCount] = std::to_string(count);
    }
  }
  if (!found && count > 0) {
    appended.push_back(roleCountText(role, count, style));
  }
  out = listText(list, kRoleCountRows, mapped, edits, appended, style);
  return true;
}

struct AddedUser {
  int64_t id = 0;
  std::string name;
  std::vector<int64_t> roles;
  double hours = 0;
  bool dropped = false;
};

std::string addedUserText(const AddedUser& u, const Style& style) {
  const std::string comma(style.comma);
  return "{" + member("user_id", std::to_string(u.id), style) + comma +
         member("name", quoted(u.name), style) + comma +
         member("roles", roleListText(u.roles, style), style) + comma +
         member("required_hours_per_week", numberText(u.hours), style) + "}";
}

// The month mapped once, and the changes gathered on the map.
struct Month {
  std::string_view text;
  Members<1> top;
  Members<2> payload;
  bool payloadMapped = false;  // the payload is an object, mapped
  List<3> users;
  List<4> templates;
  std::vector<ElementEdit> userEdits;
  std::vector<ElementEdit> templateEdits;
  std::vector<AddedUser> added;
};

bool mapMonth(std::string_view text, Month& m) {
  m.text = text;
  json::Scanner s;
  s.startInMemory(text);
  if (s.skipSpace() != '{') return false;
  return mapObject(s, 0, kTopRows, m.top, [&](int) {
    if (s.peek() != '{') return s.skipValue();
    m.payloadMapped = true;
    m.users = {};
    m.templates = {};
    m.payload = {};
    return mapObject(s, 0, kPayloadRows, m.payload, [&](int row) {
      if (s.peek() != '[') return s.skipValue();
      if (row == kUsers) {
        m.users = {};
        return mapElements(s, 0, kUserRows, m.users);
      }
      m.templates = {};
      return mapElements(s, 0, kTemplateRows, m.templates);
    });
  });
}

// The first user (or template) of the list with the id, or none.
template <size_t N>
std::optional<size_t> findElement(const Month& m, const List<N>& list,
                                  const std::vector<ElementEdit>& edits, int64_t id) {
  for (size_t i = 0; i < list.elements.size(); ++i) {
    // The id is each list's first row.
    if (!edits[i].dropped && idOf(m.text, list.elements[i], 0) == id) return i;
  }
  return std::nullopt;
}

int64_t largestUserId(const Month& m) {
  int64_t largest = 0;
  for (size_t i = 0; i < m.users.elements.size(); ++i) {
    if (m.userEdits[i].dropped) continue;
    largest = std::max(largest, idOf(m.text, m.users.elements[i], kUserId).value_or(0));
  }
  for (const AddedUser& u : m.added) {
    if (!u.dropped) largest = std::max(largest, u.id);
  }
  return largest;
}

bool applyToUser(Month& m, const MonthChange& c, std::string& problem, i18n::Language lang) {
  const std::optional<size_t> at = findElement(m, m.users, m.userEdits, c.target);
  AddedUser* added = nullptr;
  if (!at) {
    for (AddedUser& u : m.added) {
      if (!u.dropped && u.id == c.target && added == nullptr) added = &u;
    }
  }
  if (!at && added == nullptr) {
    problem = i18n::trf(lang, "the month holds no user with user_id {0}", {std::to_string(c.target)});
    return false;
  }
  if (added != nullptr) {
    if (c.kind == ChangeKind::Hours) added->hours = c.hours;
    if (c.kind == ChangeKind::Roles) added->roles = c.roles;
    if (c.kind == ChangeKind::DropUser) added->dropped = true;
    return true;
  }
  ElementEdit& edit = m.userEdits[*at];
  const Element<3>& e = m.users.elements[*at];
  const std::string who = i18n::trf(lang, "the user with user_id {0}", {std::to_string(c.target)});
  if (c.kind != ChangeKind::DropUser && !isObject(e, who, problem, lang)) return false;
  switch (c.kind) {
    case ChangeKind::Hours:
      if (!onlyOnce(e.members.fields[kHours].given, "required_hours_per_week", who, problem, lang)) {
        return false;
      }
      edit.values[kHours] = numberText(c.hours);
      return true;
    case ChangeKind::Roles:
      if (!onlyOnce(e.members.fields[kRoles].given, "roles", who, problem, lang)) return false;
      edit.values[kRoles] = roleListText(c.roles, styleOf(bytesOf(m.text, e.span)));
      return true;
    default:
      edit.dropped = true;
      return true;
  }
}

bool applyToTemplate(Month& m, const MonthChange& c, std::string& problem, i18n::Language lang) {
  const std::optional<size_t> at =
      findElement(m, m.templates, m.templateEdits, c.target);
  if (!at) {
    problem =
        i18n::trf(lang, "the month holds no template with zst_id {0}", {std::to_string(c.target)});
    return false;
  }
  ElementEdit& edit = m.templateEdits[*at];
  const Element<4>& e = m.templates.elements[*at];
  const std::string which =
      i18n::trf(lang, "the template with zst_id {0}", {std::to_string(c.target)});
  if (c.kind != ChangeKind::DropTemplate && !isObject(e, which, problem, lang)) return false;
  switch (c.kind) {
    case ChangeKind::Days:
      if (!onlyOnce(e.members.fields[kDayMask].given, "zst_day_mask", which, problem, lang)) {
        return false;
      }
      edit.values[kDayMask] = std::to_string(c.count);
      return true;
    case ChangeKind::Required:
    case ChangeKind::Optional: {
      const TemplateRow row = c.kind == ChangeKind::Required ? kMustHave : kNiceToHave;
      const std::string_view key = keyText(kTemplateRows[row]);
      if (!onlyOnce(e.members.fields[row].given, key, which, problem, lang)) return false;
      const auto current = edit.values.find(row);
      const std::string list = current != edit.values.end()
                                   ? current->second
                                   : std::string(e.members.fields[row].given > 0
                                                     ? bytesOf(m.text, e.members.fields[row].value)
                                                     : "");
      std::string changed;
      if (!setRoleCount(list, c.role, c.count, styleOf(bytesOf(m.text, e.span)), changed, problem,
                        key, lang)) {
        return false;
      }
      edit.values[row] = std::move(changed);
      return true;
    }
    default:
      edit.dropped = true;
      return true;
  }
}

bool applyOne(Month& m, const MonthChange& c, std::string& problem, i18n::Language lang) {
  switch (c.kind) {
    case ChangeKind::AddPeople: {
      if (m.users.at.given > 0 && !m.users.array && bytesOf(m.text, m.users.at.value) != "null") {
        problem = i18n::tr(lang, "the month's users are not a list");
        return false;
      }
      int64_t id = largestUserId(m);
      for (int64_t i = 0; i < c.count; ++i) {
        id = id < INT64_MAX ? id + 1 : id;
        m.added.push_back({id, "Added " + std::to_string(i + 1) + " with role " +
                                   std::to_string(c.target),
                           {c.target}, c.hours, false});
      }
      return true;
    }
    case ChangeKind::Hours:
    case ChangeKind::Roles:
    case ChangeKind::DropUser: return applyToUser(m, c, problem, lang);
    default: return applyToTemplate(m, c, problem, lang);
  }
}

}  // namespace

std::string changeProblem(size_t number, std::string_view problem, i18n::Language lang) {
  // TRANSLATORS: {0} is the change's place in the list of changes, from 1;
  // {1} what is wrong with it.
  return i18n::trf(lang, "change {0}: {1}", {std::to_string(number), problem});
}

ChangedMonth applyChanges(std::string_view month, const std::vector<MonthChange>& changes,
                          i18n::Language lang) {
  ChangedMonth out;
  Month m;
  if (!mapMonth(month, m)) {
    out.problem = i18n::tr(lang, "the month is not a JSON object");
    return out;
  }
  if (!m.payloadMapped) {
    out.problem = i18n::tr(lang, "the month has no \"payload\" object to change");
    return out;
  }
  // TRANSLATORS: the department month, as the subject of "{0} gives {1} more
  // than once; leave one out first".
  const std::string_view theMonth = i18n::tr(lang, "the month");
  if (!onlyOnce(m.top.fields[0].given, "payload", theMonth, out.problem, lang) ||
      !onlyOnce(m.payload.fields[kUsers].given, "users", theMonth, out.problem, lang) ||
      !onlyOnce(m.payload.fields[kTemplates].given, "shift_templates", theMonth, out.problem, lang)) {
    return out;
  }
  m.users.at = m.payload.fields[kUsers];
  m.templates.at = m.payload.fields[kTemplates];
  m.userEdits.resize(m.users.elements.size());
  m.templateEdits.resize(m.templates.elements.size());
  for (size_t i = 0; i < changes.size(); ++i) {
    std::string problem;
    if (!applyOne(m, changes[i], problem, lang)) {
      out.problem = changeProblem(i + 1, problem, lang);
      return out;
    }
  }

  std::vector<Put> puts;
  std::vector<std::string> added;
  // People are added in the style of the month's first user, or of its
  // opening when it has none.
  const Style style = styleOf(m.users.elements.empty()
                                  ? month.substr(0, 4096)
                                  : bytesOf(month, m.users.elements.front().span));
  for (const AddedUser& u : m.added) {
    if (!u.dropped) added.push_back(addedUserText(u, style));
  }
  const auto edited = [](const std::vector<ElementEdit>& edits) {
    return std::any_of(edits.begin(), edits.end(),
                       [](const ElementEdit& e) { return e.dropped || !e.values.empty(); });
  };
  if (m.users.array && (edited(m.userEdits) || !added.empty())) {
    puts.push_back({m.users.at.value.begin, m.users.at.value.end,
                    listText(month, kUserRows, m.users, m.userEdits, added, style)});
  } else if (!added.empty()) {
    // No list of users yet (or null): the added people are the list.
    std::string list = "[";
    for (size_t i = 0; i < added.size(); ++i) {
      if (i > 0) list += style.comma;
      list += added[i];
    }
    list += "]";
    if (m.users.at.given > 0) {
      puts.push_back({m.users.at.value.begin, m.users.at.value.end, list});
    } else {
      const bool first = m.payload.lastValueEnd == 0;
      const size_t at = first ? m.payload.span.begin + 1 : m.payload.lastValueEnd;
      puts.push_back({at, at, std::string(first ? "" : style.comma) + member("users", list, style)});
    }
  }
  if (m.templates.array && edited(m.templateEdits)) {
    puts.push_back({m.templates.at.value.begin, m.templates.at.value.end,
                    listText(month, kTemplateRows, m.templates, m.templateEdits, {},
                             styleOf(month.substr(0, 4096)))});
  }
  std::sort(puts.begin(), puts.end(), [](const Put& a, const Put& b) { return a.at < b.at; });
  size_t grown = 0;
  for (const Put& p : puts) grown += p.with.size();
  out.document.reserve(month.size() + grown);
  size_t from = 0;
  for (const Put& p : puts) {
    out.document.append(month.substr(from, p.at - from));
    out.document += p.with;
    from = p.to;
  }
  out.document.append(month.substr(from));
  out.ok = true;
  return out;
}

}  // namespace capacity::view
