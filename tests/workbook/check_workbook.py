#!/usr/bin/env python3
"""capacity_view -xlsx read back cell by cell with openpyxl, against -csv.

Usage:
  check_workbook.py CAPACITY_VIEW SOURCE_DIR WORK_DIR
      the ward month, the year tests/view/year-2024 and the organisation
      tests/organisation/tree, each written by -csv and by -xlsx;
  check_workbook.py --same A.xlsx B.xlsx
      two workbooks with the same sheets and cell values (the module's
      workbook against the native one); the summary's creation time aside,
      which is the clock's for a month assessed in each run.

The checks of each workbook against the CSV files of the same input:
  - the sheets: a summary first, then one per CSV file in the same order,
    each with as many rows as its file, under a frozen, filtered header row;
  - every cell equals the CSV's value: text as text (the CSV's leading
    apostrophe before a formula-like text aside: a string cell is never run),
    numbers as numbers (to the 16 significant digits a workbook keeps),
    months as dates, true and false as booleans, an empty value as an empty
    cell; no cell is a formula;
  - hours show one decimal, coverage as a percentage, counts as integers,
    months as year and month;
  - a shortfall above zero is shaded, one of zero is not;
  - every column is at least as wide as its longest text;
  - the summary holds the verdict that -text prints first;
  - in German (LANGUAGE=de) the sheets and headers are named in German,
    the summary holds the German verdict that -text prints there, and every
    cell of the data sheets is the English workbook's (a finding's words
    too).
"""

import csv
import datetime
import os
import shutil
import subprocess
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("check_workbook.py: Python's openpyxl is missing: install the package python3-openpyxl "
             "(apt-get install python3-openpyxl, or scripts/setup tests)")

failures = []

SHORTFALL_FILL = "FFD55E00"
# Sheets after the summary, one per CSV file, in the order -csv writes them.
TABLES = [("roles.csv", "Roles"), ("department_months.csv", "Department months"),
          ("findings.csv", "Findings")]
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")
# The number format of a column, by the CSV's name for it.
FORMATS = {"_hours": "#,##0.0", "_coverage": "0%", "progress_score": "0.00",
           "people_needed_for_required": "0", "role_id": "0", "line": "0",
           "month": "yyyy-mm"}


def fail(what, message):
    failures.append(f"{what}: {message}")


def expect(what, got, want):
    if got != want:
        fail(what, f"got {got!r}, expected {want!r}")


# The programs' own English, whatever the environment's language.
ENGLISH = {k: v for k, v in os.environ.items() if k != "LANGUAGE"} | {"LC_ALL": "C"}
GERMAN = ENGLISH | {"LC_ALL": "", "LANG": "C.UTF-8", "LANGUAGE": "de"}
GERMAN_SHEETS = ["Zusammenfassung", "Rollen", "Bereichsmonate", "Befunde"]


def run(args, what, env=ENGLISH):
    r = subprocess.run(args, capture_output=True, env=env)
    if r.returncode not in (0, 2):  # 2: an input among them was not read
        fail(what, f"status {r.returncode}: {r.stderr.decode(errors='replace')}")
    return r


def number_as_kept(text):
    """The value a workbook holds for a CSV number: 16 significant digits."""
    return float("%.16G" % float(text))


def cell_equals(what, value, text):
    """A cell's value against the CSV's text for it."""
    if text == "":
        expect(what, value, None)
    elif isinstance(value, bool):
        expect(what, "true" if value else "false", text)
    elif isinstance(value, (int, float)):
        expect(what, value, number_as_kept(text))
    elif isinstance(value, datetime.datetime):
        expect(what, value.strftime("%Y-%m"), text)
        expect(what + " (the first day)", (value.day, value.hour, value.minute), (1, 0, 0))
    elif isinstance(value, str):
        if text.startswith("'") and value.startswith(FORMULA_STARTS):
            text = text[1:]
        expect(what, value, text)
    else:
        fail(what, f"a cell of type {type(value).__name__}: {value!r}")


def check_table(what, sheet, rows):
    header = rows[0]
    expect(f"{what}: rows", sheet.max_row, len(rows))
    expect(f"{what}: columns", sheet.max_column, len(header))
    expect(f"{what}: frozen header", sheet.freeze_panes, "A2")
    last = openpyxl.utils.get_column_letter(len(header))
    expect(f"{what}: filter", sheet.auto_filter.ref, f"A1:{last}{len(rows)}")
    longest = [0] * len(header)
    for r, (cells, texts) in enumerate(zip(sheet.iter_rows(), rows)):
        for c, (cell, text) in enumerate(zip(cells, texts)):
            where = f"{what}: {cell.coordinate} ({header[c]})"
            if cell.data_type == "f":
                fail(where, f"a formula: {cell.value!r}")
            if r == 0:
                if not isinstance(cell.value, str) or not cell.value:
                    fail(where, f"the header is {cell.value!r}")
                continue
            cell_equals(where, cell.value, text)
            if isinstance(cell.value, str):
                longest[c] = max(longest[c], len(cell.value))
            for suffix, number_format in FORMATS.items():
                if header[c].endswith(suffix) and text != "":
                    expect(f"{where} format", cell.number_format, number_format)
            shaded = cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb == SHORTFALL_FILL
            if "shortfall" in header[c] and text != "":
                expect(f"{where} shaded", shaded, float(text) > 0)
    for c, length in enumerate(longest):
        letter = openpyxl.utils.get_column_letter(c + 1)
        width = sheet.column_dimensions[letter].width
        if width < min(length, 80):
            fail(f"{what}: column {letter} ({header[c]})", f"width {width} for a text of {length}")


def check_case(name, view, inputs, work):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    book = os.path.join(folder, "book.xlsx")
    run([view, "-csv", folder] + inputs, f"{name}: -csv")
    run([view, "-xlsx", book] + inputs, f"{name}: -xlsx")
    if not os.path.exists(book):
        fail(name, "no workbook written")
        return
    workbook = openpyxl.load_workbook(book)
    expect(f"{name}: sheets", workbook.sheetnames, ["Summary"] + [t for _, t in TABLES])
    for file, title in TABLES:
        with open(os.path.join(folder, file), encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        if title in workbook.sheetnames:
            check_table(f"{name}: {title}", workbook[title], rows)
    check_verdict(f"{name}: summary", view, inputs, workbook["Summary"], ENGLISH)
    # In German: the names of sheets and columns, the values as in English.
    german = os.path.join(folder, "buch.xlsx")
    run([view, "-xlsx", german] + inputs, f"{name}: -xlsx in German", GERMAN)
    deutsch = openpyxl.load_workbook(german)
    expect(f"{name}: German sheets", deutsch.sheetnames, GERMAN_SHEETS)
    if GERMAN_SHEETS[0] in deutsch.sheetnames:
        check_verdict(f"{name}: German summary", view, inputs, deutsch[GERMAN_SHEETS[0]], GERMAN)
    for english, title in zip(workbook.sheetnames[1:], GERMAN_SHEETS[1:]):
        if title not in deutsch.sheetnames:
            continue
        rows = [[c.value for c in row] for row in workbook[english].iter_rows()]
        other = [[c.value for c in row] for row in deutsch[title].iter_rows()]
        expect(f"{name}: {title} in German, its values", other[1:], rows[1:])
        if other and rows and (other[0] == rows[0] or None in other[0]):
            fail(f"{name}: {title} in German", f"the headers are {other[0]!r}")


def check_verdict(what, view, inputs, sheet, env):
    """The summary sheet holds the verdict that -text prints first in the
    same language (wrapped there at 80 columns)."""
    text = run([view, "-text"] + inputs, f"{what}: -text", env).stdout.decode()
    verdict = " ".join(text.split("\n\n")[0].split())
    summary = [c.value for row in sheet.iter_rows() for c in row]
    if not any(isinstance(v, str) and " ".join(v.split()).rstrip(".") == verdict.rstrip(".")
               for v in summary):
        fail(what, f"no cell holds the verdict {verdict!r}")


def values(row):
    cells = [c.value for c in row]
    return cells[:1] if cells[:1] == ["Created"] else cells


def same_workbooks(a, b):
    first, second = openpyxl.load_workbook(a), openpyxl.load_workbook(b)
    expect("sheets", second.sheetnames, first.sheetnames)
    for title in first.sheetnames:
        if title not in second.sheetnames:
            continue
        rows = [values(row) for row in first[title].iter_rows()]
        other = [values(row) for row in second[title].iter_rows()]
        expect(f"{title}: rows", len(other), len(rows))
        for r, (x, y) in enumerate(zip(rows, other)):
            expect(f"{title}: row {r + 1}", y, x)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--same":
        same_workbooks(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4:
        view, source, work = sys.argv[1:]
        os.makedirs(work, exist_ok=True)
        cases = [
            ("ward", [os.path.join(source, "examples", "ward-march-2024.json")]),
            ("ward-report", [os.path.join(source, "examples", "ward-march-2024.report.json")]),
            ("year", [os.path.join(source, "tests", "view", "year-2024")]),
            ("organisation", [os.path.join(source, "tests", "organisation", "tree")]),
        ]
        for name, inputs in cases:
            check_case(name, view, inputs, work)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
