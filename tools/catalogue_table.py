#!/usr/bin/python3
"""Writes the C++ table of one language's catalogue (po/LANG.po), which
src/i18n/catalogue.cc includes, so that the programs and the WebAssembly
module carry their translations and read no file at run time.

Usage: tools/catalogue_table.py po/de.po German OUT.inc

The table holds each translated message (fuzzy and empty ones are left out:
their English is shown), sorted by context and id as bytes, so that a lookup
is a binary search; the catalogue's Plural-Forms expression as a C++
function (a C expression of n, checked to hold nothing else); and the whole
catalogue as the JSON object that catalogueJson returns.
"""

import json
import re
import sys

import polib

PLURAL_EXPRESSION = re.compile(r"^[n0-9\s()?:<>=!%&|]+$")


def literal(text):
    parts = ['"']
    for ch in text:
        code = ord(ch)
        if code < 0x20 or ch in '"\\?' or code == 0x7F:
            parts.append("\\%03o" % code)
        else:
            parts.append(ch)
    parts.append('"')
    return "".join(parts)


def plural_function(header):
    match = re.search(r"plural\s*=\s*([^;]+);?", header)
    nplurals = re.search(r"nplurals\s*=\s*(\d+)", header)
    if not match or not nplurals:
        sys.exit("catalogue_table.py: no Plural-Forms in the catalogue's header")
    expression = match.group(1).strip()
    if not PLURAL_EXPRESSION.match(expression):
        sys.exit("catalogue_table.py: Plural-Forms expression holds more than n, numbers "
                 "and C operators: " + expression)
    return int(nplurals.group(1)), expression


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: tools/catalogue_table.py po/LANG.po NAME OUT.inc")
    path, name, out_path = sys.argv[1:]
    po = polib.pofile(path)
    header = po.metadata.get("Plural-Forms", "")
    nplurals, expression = plural_function(header)
    code = po.metadata.get("Language", "")
    entries = []
    messages = {}
    for entry in po:
        if entry.obsolete or "fuzzy" in entry.flags:
            continue
        if entry.msgid_plural:
            forms = [entry.msgstr_plural[i] for i in sorted(entry.msgstr_plural)]
            if len(forms) != nplurals or not all(forms):
                continue
        else:
            if not entry.msgstr:
                continue
            forms = [entry.msgstr]
        context = entry.msgctxt or ""
        entries.append((context.encode("utf-8"), entry.msgid.encode("utf-8"), context,
                        entry.msgid, forms))
        key = (context + "\x04" if context else "") + entry.msgid
        messages[key] = forms if entry.msgid_plural else forms[0]
    entries.sort(key=lambda e: (e[0], e[1]))
    most = max([nplurals] + [len(e[4]) for e in entries])
    if most > 4:
        sys.exit("catalogue_table.py: more than 4 plural forms")
    catalogue = {"language": code, "pluralForms": header, "messages": messages}
    lines = [
        "// Generated from %s by tools/catalogue_table.py; edit the catalogue instead." % path,
        "inline constexpr std::string_view k%sPluralForms = %s;" % (name, literal(header)),
        "inline constexpr size_t %sPluralForm(uint64_t n) {" % name.lower(),
        "  return static_cast<size_t>(%s);" % expression,
        "}",
        "inline constexpr Message k%sMessages[] = {" % name,
    ]
    for _, _, context, msgid, forms in entries:
        lines.append("    {%s, %s, {%s}, %d}," % (literal(context), literal(msgid),
                                                 ", ".join(literal(f) for f in forms), len(forms)))
    lines.append("};")
    text = json.dumps(catalogue, ensure_ascii=False, sort_keys=True, separators=(",", ":"))
    # As bytes, not as one literal: a literal this long (tens of kilobytes)
    # is more than C++ promises to take, and clang's -Wpedantic says so.
    data = text.encode("utf-8")
    rows = [",".join("'\\%03o'" % b for b in data[i:i + 24]) for i in range(0, len(data), 24)]
    lines.append("inline constexpr char k%sJsonBytes[] = {\n    %s};" % (name, ",\n    ".join(rows)))
    lines.append("inline constexpr std::string_view k%sJson(k%sJsonBytes, sizeof k%sJsonBytes);"
                 % (name, name, name))
    result = "\n".join(lines) + "\n"
    try:
        with open(out_path, encoding="utf-8") as f:
            if f.read() == result:
                return
    except OSError:
        pass
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(result)


if __name__ == "__main__":
    main()
