/*
 * Looks up a message's translation in a compiled per-language table and fills its numbered
 * placeholders. catalogueOf maps a language to its table, or to null for English, and every lookup
 * and plural choice starts there. When there is no table or no matching message, the English id
 * comes back unchanged, or the English one/many choice for plural messages. lookup binary-searches
 * by context and id. Each formatting call chains one lookup with fill. Nothing is kept between
 * calls beyond the constant tables.
 */
#include "i18n/catalogue.h"

#include <algorithm>
#include <array>
#include <span>

namespace capacity::i18n {

namespace {

// One translated message: its forms in the order of the language's plural
// forms (one form for a message without a plural).
struct Message {
  std::string_view context;
  std::string_view id;
  std::array<std::string_view, 4> forms;
  size_t formCount;
};

#include "i18n/catalogue_de.inc"

struct Catalogue {
  std::span<const Message> messages;
  size_t (*pluralForm)(uint64_t n);
  std::string_view json;
};

// English has no catalogue: its texts are the ids.
constexpr std::string_view kEnglishJson =
    R"({"language":"en","messages":{},"pluralForms":"nplurals=2; plural=(n != 1);"})";

const Catalogue* catalogueOf(Language lang) {
  static constexpr Catalogue kGerman{kGermanMessages, germanPluralForm, kGermanJson};
  return lang == Language::German ? &kGerman : nullptr;
}

const Message* lookup(Language lang, std::string_view context, std::string_view id) {
  const Catalogue* catalogue = catalogueOf(lang);
  if (catalogue == nullptr) return nullptr;
  // Orders by context first, then by id, so lower_bound finds a message only if the table is
  // sorted the same way.
  const auto before = [](const Message& m,
                         const std::pair<std::string_view, std::string_view>& key) {
    return m.context != key.first ? m.context < key.first : m.id < key.second;
  };
  const auto key = std::make_pair(context, id);
  const auto it =
      std::lower_bound(catalogue->messages.begin(), catalogue->messages.end(), key, before);
  // lower_bound returns the first entry not before the key, which may be a different message, so
  // only an exact match counts.
  if (it == catalogue->messages.end() || it->context != context || it->id != id) return nullptr;
  return &*it;
}

}  // namespace

std::string_view tr(Language lang, std::string_view id) { return trc(lang, {}, id); }

std::string_view trc(Language lang, std::string_view context, std::string_view id) {
  const Message* m = lookup(lang, context, id);
  return m == nullptr ? id : m->forms[0];
}

size_t pluralForm(Language lang, uint64_t n) {
  const Catalogue* catalogue = catalogueOf(lang);
  return catalogue == nullptr ? (n == 1 ? 0 : 1) : catalogue->pluralForm(n);
}

std::string_view trn(Language lang, std::string_view one, std::string_view many, uint64_t n) {
  return trcn(lang, {}, one, many, n);
}

std::string_view trcn(Language lang, std::string_view context, std::string_view one,
                      std::string_view many, uint64_t n) {
  const Message* m = lookup(lang, context, one);
  // With no message the choice follows English whatever the language, so German with a context the
  // table lacks reads in English.
  if (m == nullptr) return n == 1 ? one : many;
  const size_t form = pluralForm(lang, n);
  // A form index past the message's forms takes its last form.
  return form < m->formCount ? m->forms[form] : m->forms[m->formCount - 1];
}

std::string fill(std::string_view pattern, Args args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Doubled braces are handled first: in "{{{0}}}" the first two give "{", then {0} is filled,
    // then "}}" gives "}".
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      // {N}: up to three digits, then the closing brace.
      size_t j = i + 1;
      size_t index = 0;
      while (j < pattern.size() && j < i + 4 && pattern[j] >= '0' && pattern[j] <= '9') {
        index = index * 10 + static_cast<size_t>(pattern[j] - '0');
        ++j;
      }
      // Otherwise the brace is copied and scanning resumes at the next character, so "{2}" without
      // a third argument stays as written.
      if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
        out += *(args.begin() + index);
        // Jumping past the placeholder means the inserted argument's own braces are never read as
        // placeholders.
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string trf(Language lang, std::string_view id, Args args) { return fill(tr(lang, id), args); }

std::string trcf(Language lang, std::string_view context, std::string_view id, Args args) {
  return fill(trc(lang, context, id), args);
}

std::string trnf(Language lang, std::string_view one, std::string_view many, uint64_t n,
                 Args args) {
  return fill(trn(lang, one, many, n), args);
}

std::string trcnf(Language lang, std::string_view context, std::string_view one,
                  std::string_view many, uint64_t n, Args args) {
  return fill(trcn(lang, context, one, many, n), args);
}

std::string_view catalogueJson(Language lang) {
  const Catalogue* catalogue = catalogueOf(lang);
  return catalogue == nullptr ? kEnglishJson : catalogue->json;
}

}  // namespace capacity::i18n
