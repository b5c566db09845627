#!/usr/bin/python3
"""The catalogue's checks, run by ctest (tests/CMakeLists.txt):

  po/check.py complete       msgfmt --check --statistics po/de.po counts no
                             untranslated and no fuzzy message
  po/check.py current        po/capacity.pot is what po/extract finds in
                             today's code (the POT-Creation-Date aside), and
                             po/de.po holds each of its messages: a new
                             English text fails here until po/update has run
                             and the text is translated
  po/check.py placeholders   each translation has its English text's
                             placeholders ({0}, {name}) and back-quoted
                             words, no more and no fewer, and no brace a
                             placeholder could take for its own
"""

import os
import re
import subprocess
import sys
import tempfile

import polib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DE = os.path.join(ROOT, "po", "de.po")
POT = os.path.join(ROOT, "po", "capacity.pot")
PLACEHOLDER = re.compile(r"(?<!\{)\{(\w+)\}(?!\})")
QUOTED = re.compile(r"`[^`]*`")


def complete():
    run = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull, DE],
                         capture_output=True, text=True)
    report = run.stderr.strip()
    print(report)
    if run.returncode != 0:
        return "msgfmt --check fails on po/de.po"
    if "untranslated" in report or "fuzzy" in report:
        return "po/de.po has untranslated or fuzzy messages: translate them, drop the fuzzy marks"
    return None


def without_date(text):
    return "".join(line for line in text.splitlines(True)
                   if not line.startswith('"POT-Creation-Date:'))


def keys(po):
    return {(e.msgctxt, e.msgid, e.msgid_plural) for e in po if not e.obsolete and e.msgid}


def current():
    with tempfile.TemporaryDirectory() as tmp:
        fresh = os.path.join(tmp, "capacity.pot")
        subprocess.run([os.path.join(ROOT, "po", "extract"), fresh], check=True)
        with open(fresh, encoding="utf-8") as f:
            extracted = f.read()
    with open(POT, encoding="utf-8") as f:
        kept = f.read()
    problems = []
    if without_date(extracted) != without_date(kept):
        template = keys(polib.pofile(extracted))
        old = keys(polib.pofile(kept))
        for key in sorted(template - old, key=str):
            problems.append("new in the code: %r" % (key[1],))
        for key in sorted(old - template, key=str):
            problems.append("gone from the code: %r" % (key[1],))
        problems.append("po/capacity.pot is not what the code holds: run po/update")
    missing = keys(polib.pofile(kept)) - keys(polib.pofile(DE))
    for key in sorted(missing, key=str):
        problems.append("not in po/de.po: %r" % (key[1],))
    if missing:
        problems.append("po/de.po lacks messages of the template: run po/update")
    return "\n".join(problems) or None


def marks(text):
    return sorted(PLACEHOLDER.findall(text)), sorted(QUOTED.findall(text))


def braces_left(text):
    """Braces that are neither a placeholder nor doubled: a slip of the
    translator's hand, which the English text would not have."""
    rest = PLACEHOLDER.sub("", text).replace("{{", "").replace("}}", "")
    return rest.count("{") + rest.count("}")


def placeholders():
    problems = []
    for e in polib.pofile(DE):
        if e.obsolete or not e.msgid:
            continue
        if e.msgid_plural:
            pairs = [(e.msgid if i == 0 else e.msgid_plural, form)
                     for i, form in sorted(e.msgstr_plural.items())]
        else:
            pairs = [(e.msgid, e.msgstr)]
        for english, german in pairs:
            if not german:
                continue
            if marks(english) != marks(german):
                problems.append("%r: placeholders %s in English, %s in German" %
                                (e.msgid, marks(english), marks(german)))
            if braces_left(english) != braces_left(german):
                problems.append("%r: a brace that is no placeholder in %r" % (e.msgid, german))
    return "\n".join(problems) or None


def main():
    checks = {"complete": complete, "current": current, "placeholders": placeholders}
    if len(sys.argv) != 2 or sys.argv[1] not in checks:
        sys.exit("usage: po/check.py complete|current|placeholders")
    problem = checks[sys.argv[1]]()
    if problem:
        print(problem, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
