#!/usr/bin/env python3
"""capacity_view over a tree of departments, run as a caller would.

Usage: check_organisation.py CAPACITY_VIEW CAPACITY_ANALYSIS WORK_DIR

Each department month is made here, small enough to check by eye, and its
report comes from capacity_analysis run alone on it: the figures every
check compares with. The checks:
  - departments whose roles share ids (role 1 of the ward, role 1 of the
    bakery): each department's cell in the organisation's grid, its year
    overview's role grid and totals hold its own months' figures only;
  - two inputs for one department-month: one finding naming both files, the
    first input's figures, status 0;
  - a folder whose months name different department_ids: a finding;
  - the CSV files read back with the csv module: a header row of the
    documented names, and every figure equal to the reports';
  - a department whose name looks like a formula is written with a leading
    apostrophe, and one whose name is a number stays a number;
  - the organisation of tests/organisation/tree (a ward's two months, a
    bakery's month and report of other years) as text equals
    tree.overview.txt byte for byte.
"""

import csv
import decimal
import json
import math
import os
import shutil
import subprocess
import sys

failures = []


def fail(what, message):
    failures.append(f"{what}: {message}")


def expect(what, got, want):
    if got != want:
        fail(what, f"got {got!r}, expected {want!r}")


def month(department_id, year, mon, demand, users):
    """A month of one early shift on every day: demand {role: (must, nice)},
    users [(roles, hours)]."""
    return {"user_id": 1, "payload": {
        "department_id": department_id, "year": year, "month": mon,
        "shift_templates": [{
            "zst_id": 1, "zst_name": "Early", "zst_start_time": "06:00",
            "zst_end_time": "14:00", "zst_day_mask": 127, "zst_min_workers": 9,
            "zst_must_have_roles": [{"role_id": r, "count": m} for r, (m, _) in demand.items()],
            "zst_nice_to_have_roles": [{"role_id": r, "count": n} for r, (_, n) in demand.items()
                                        if n]}],
        "users": [{"user_id": 100 + i, "roles": roles, "required_hours_per_week": hours}
                  for i, (roles, hours) in enumerate(users)]}}


# Two departments whose roles 1 and 2 share ids, one short where the other
# is not; a third whose name is a formula, a fourth whose name is a number.
TREE = {
    "ward/2024-03.json": month(3, 2024, 3, {1: (3, 1), 2: (1, 0)}, [([1], 38.5), ([2], 38.5)]),
    "ward/2024-04.json": month(3, 2024, 4, {1: (2, 0)}, [([1], 38.5)]),
    "bakery/2024-03.json": month(8, 2024, 3, {1: (1, 2), 2: (2, 0)}, [([1], 20), ([1, 2], 38.5)]),
    "bakery/2024-05.json": month(8, 2024, 5, {1: (1, 0)}, [([1], 38.5), ([1], 38.5)]),
    "=HYPERLINK(\"x\")/2024-03.json": month(5, 2024, 3, {7: (1, 0)}, []),
    "-12/2024-03.json": month(6, 2024, 3, {7: (1, 0)}, [([7], 38.5)]),
}


def run(args, stdin=None, cwd=None):
    done = subprocess.run(args, input=stdin, capture_output=True, cwd=cwd)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def people(shortfall, weeks):
    return math.ceil(shortfall / (2310 * weeks)) if weeks else 0


def make_tree(work, analysis):
    root = os.path.join(work, "tree")
    shutil.rmtree(root, ignore_errors=True)
    reports = {}
    for rel, doc in TREE.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = json.dumps(doc, indent=1)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        status, out, err = run([analysis], text.encode())
        if status != 0:
            raise SystemExit(f"capacity_analysis on {rel}: {status} {err}")
        reports[rel] = json.loads(out)
    return root, reports


def tenths(minutes):
    """Hours with one decimal, half away from zero, digits grouped: as the
    overview writes them."""
    value = (decimal.Decimal(minutes) / 60).quantize(decimal.Decimal("0.1"),
                                                     rounding=decimal.ROUND_HALF_UP)
    return f"{value:,}"


def department_of(rel):
    return rel.split("/")[0]


def check_grids(view, root, reports):
    """The organisation's grid and each department's role grid."""
    what = "clashing role ids"
    status, out, err = run([view, "-text", root])
    expect(what + ": status", status, 0)
    expect(what + ": standard error", err, "")
    lines = out.split("\n")
    for line in lines:
        if len(line) > 80:
            fail(what, f"a line of {len(line)} columns: {line!r}")
    # The grid: "Department  Mar24 Apr24 May24", then a row per department.
    head = next((i for i, l in enumerate(lines) if l.startswith("Department ") and "Mar24" in l),
                None)
    if head is None:
        fail(what, "no department x month grid in:\n" + out)
        return
    columns = lines[head].split()[1:]
    expect(what + ": columns", columns, ["Mar24", "Apr24", "May24"])
    rows = {}
    for line in lines[head + 1:]:
        if not line.strip():
            break
        name, cells = line[:len(lines[head]) - 18].strip(), line[-18:].split()
        rows[name] = cells
    key = {"Mar24": "2024-03", "Apr24": "2024-04", "May24": "2024-05"}
    for dept in ["ward", "bakery"]:
        want = []
        for c in columns:
            rel = f"{dept}/{key[c]}.json"
            if rel not in reports:
                want.append("-")
                continue
            r = reports[rel]
            weeks = len(r["weeks"])
            want.append(str(sum(people(x["requiredShortfallMinutes"], weeks) for x in r["roles"])))
        expect(f"{what}: {dept}'s row", rows.get(dept), want)

    # Each department's year overview: role 1's cells and total are its own.
    for dept in ["ward", "bakery"]:
        status, out, err = run([view, "-text", os.path.join(root, dept)])
        expect(f"{what}: {dept} alone: status", status, 0)
        own = sorted(rel for rel in reports if department_of(rel) == dept)
        role1 = [x for rel in own for x in reports[rel]["roles"] if x["roleId"] == 1]
        required = sum(x["requiredShortfallMinutes"] for x in role1)
        optional = sum(x["niceShortfallMinutes"] for x in role1)
        totals = out[out.find("Totals per role"):].split("\n")
        row = next((l.split() for l in totals if l.split()[:1] == ["1"]), None)
        want = ["1", tenths(required), tenths(optional)]
        expect(f"{what}: {dept}'s role 1 totals", row[:3] if row else None, want)
        grid = out[out.find("People needed per role"):out.find("Totals per role")].split("\n")
        cells = next((l.split()[1:] for l in grid if l.split()[:1] == ["1"]), None)
        want = [str(people(x["requiredShortfallMinutes"] + x["niceShortfallMinutes"],
                           len(reports[rel]["weeks"])))
                for rel in own for x in reports[rel]["roles"] if x["roleId"] == 1]
        expect(f"{what}: {dept}'s role 1 cells", cells, want)


def check_findings(view, analysis, work):
    what = "two inputs for one department-month"
    root = os.path.join(work, "twice")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "ward"))
    os.makedirs(os.path.join(root, "shop"))
    first = json.dumps(TREE["ward/2024-03.json"])
    with open(os.path.join(root, "ward", "2024-03.json"), "w") as out:
        out.write(first)
    # The report of another month of March, and a month of another id.
    other = json.dumps(TREE["bakery/2024-03.json"])
    _, report, _ = run([analysis], other.encode())
    with open(os.path.join(root, "ward", "2024-03.report.json"), "w") as out:
        out.write(report)
    with open(os.path.join(root, "ward", "2024-04.json"), "w") as out:
        out.write(json.dumps(month(4, 2024, 4, {1: (1, 0)}, [])))
    with open(os.path.join(root, "shop", "2024-03.json"), "w") as out:
        out.write(other)
    csv_dir = os.path.join(work, "twice-csv")
    # The tree is given by a relative name, so the findings' file names stay
    # shorter than a line of the text form wherever the build tree lies (a
    # name longer than the line is cut to fit it).
    status, out, err = run([view, "-text", "-csv", csv_dir, "twice"], cwd=work)
    expect(what + ": status", status, 0)
    expect(what + ": standard error", err, "")
    ward = "twice/ward"
    words = (f"March 2024 of ward is given twice, by {ward}/2024-03.json and "
             f"{ward}/2024-03.report.json: the figures take the first.")
    section = out[out.find("Findings about the inputs"):out.find("People needed")]
    flat = " ".join(section.split())
    if words not in flat:
        fail(what, f"no finding {words!r} in:\n{section}")
    ids = f"The months of ward name different department_ids: 3 in {ward}/2024-03.json; 4 in {ward}/2024-04.json."
    if ids not in flat:
        fail("department_ids that differ", f"no finding {ids!r} in:\n{section}")
    rows = read_csv(os.path.join(csv_dir, "findings.csv"), "findings.csv")
    codes = sorted((r["department"], r["month"], r["code"]) for r in rows if r["line"] == "")
    expect(what + ": findings.csv", codes, [("ward", "", "department-ids-differ"),
                                            ("ward", "2024-03", "month-given-twice")])
    months = read_csv(os.path.join(csv_dir, "department_months.csv"), "department_months.csv")
    march = [r for r in months if r["department"] == "ward" and r["month"] == "2024-03"]
    expect(what + ": the first input counts", [r["file"] for r in march], [f"{ward}/2024-03.json"])


HEADERS = {
    "roles.csv": ["department", "department_id", "month", "file", "role_id",
                  "required_demand_hours", "optional_demand_hours", "capacity_hours",
                  "required_shortfall_hours", "optional_shortfall_hours", "fte_needed_for_required",
                  "fte_needed_for_optional", "fte_needed_total", "people_needed_for_required",
                  "people_needed_for_optional", "people_needed_total"],
    "department_months.csv": ["department", "department_id", "month", "file", "input",
                              "required_coverage", "optional_coverage", "reserve_coverage",
                              "progress_score", "required_shortfall_hours",
                              "optional_shortfall_hours", "people_needed_for_required",
                              "people_needed_for_optional", "roles_short_of_required",
                              "data_left_out", "findings", "data_issues"],
    "findings.csv": ["department", "month", "file", "line", "column", "code", "words"],
}


def read_csv(path, name):
    raw = open(path, "rb").read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        fail(name, "does not start with the UTF-8 byte order mark")
    body = raw[3:]
    if body.replace(b"\r\n", b"").count(b"\n") or body.replace(b"\r\n", b"").count(b"\r"):
        fail(name, "a line ends otherwise than with CRLF")
    with open(path, encoding="utf-8-sig", newline="") as f:
        reader = csv.DictReader(f)
        expect(name + ": header", reader.fieldnames, HEADERS[name])
        return list(reader)


def hours(minutes):
    # Two decimals never fall on a half: minutes x 5 / 3 hundredths.
    return round(minutes / 60, 2)


def check_csv(view, root, reports, work):
    what = "CSV export"
    folder = os.path.join(work, "csv")
    shutil.rmtree(folder, ignore_errors=True)
    status, out, err = run([view, "-csv", folder, root])
    expect(what + ": status", status, 0)
    expect(what + ": standard output", out, "")
    expect(what + ": standard error", err, "")
    roles = read_csv(os.path.join(folder, "roles.csv"), "roles.csv")
    months = read_csv(os.path.join(folder, "department_months.csv"), "department_months.csv")
    read_csv(os.path.join(folder, "findings.csv"), "findings.csv")

    by_file = {}
    for r in roles:
        by_file.setdefault(r["file"], []).append(r)
    expect(what + ": files in roles.csv", sorted(by_file),
           sorted(os.path.join(root, rel) for rel in reports
                  if reports[rel]["roles"]))
    for rel, report in reports.items():
        rows = by_file.get(os.path.join(root, rel), [])
        weeks = len(report["weeks"])
        expect(f"{what}: {rel}: role rows", len(rows), len(report["roles"]))
        for row, role in zip(rows, report["roles"]):
            where = f"{what}: {rel} role {role['roleId']}"
            expect(where + ": department_id", row["department_id"],
                   str(TREE[rel]["payload"]["department_id"]))
            expect(where + ": month", row["month"], rel.split("/")[1][:7])
            expect(where + ": role_id", int(row["role_id"]), role["roleId"])
            for column, key in [("required_demand_hours", "requiredMinutes"),
                                ("optional_demand_hours", "niceMinutes"),
                                ("capacity_hours", "capacityMinutes"),
                                ("required_shortfall_hours", "requiredShortfallMinutes"),
                                ("optional_shortfall_hours", "niceShortfallMinutes")]:
                expect(f"{where}: {column}", float(row[column]), hours(role[key]))
            for column, key in [("fte_needed_for_required", "fteNeededForRequired"),
                                ("fte_needed_for_optional", "fteNeededForNice"),
                                ("fte_needed_total", "fteNeededTotal")]:
                expect(f"{where}: {column}", float(row[column]), float(role[key]))
            req, nice = role["requiredShortfallMinutes"], role["niceShortfallMinutes"]
            expect(where + ": people_needed_for_required",
                   int(row["people_needed_for_required"]), people(req, weeks))
            expect(where + ": people_needed_for_optional",
                   int(row["people_needed_for_optional"]), people(nice, weeks))
            expect(where + ": people_needed_total",
                   int(row["people_needed_total"]), people(req + nice, weeks))

    expect(what + ": department-month rows", len(months), len(reports))
    for row in months:
        rel = os.path.relpath(row["file"], root)
        report = reports.get(rel)
        if report is None:
            fail(what, f"a department-month row for {row['file']}")
            continue
        where = f"{what}: {rel}"
        overall = report["overall"]
        for column, key in [("required_coverage", "requiredCoveragePct"),
                            ("optional_coverage", "niceCoveragePct"),
                            ("reserve_coverage", "reserveCoveragePct"),
                            ("progress_score", "progressScore")]:
            expect(f"{where}: {column}", float(row[column]), overall[key])
        weeks = len(report["weeks"])
        expect(where + ": required_shortfall_hours", float(row["required_shortfall_hours"]),
               hours(sum(r["requiredShortfallMinutes"] for r in report["roles"])))
        expect(where + ": people_needed_for_required", int(row["people_needed_for_required"]),
               sum(people(r["requiredShortfallMinutes"], weeks) for r in report["roles"]))
        expect(where + ": input", row["input"], "month")

    # Names: the formula gets its apostrophe, the number stays a number.
    names = sorted({r["department"] for r in months})
    expect(what + ": department names", names,
           sorted(["'=HYPERLINK(\"x\")", "-12", "bakery", "ward"]))


def check_shipped_tree(view):
    what = "tests/organisation/tree as text"
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(os.path.dirname(here))
    done = subprocess.run([view, "-text", "tests/organisation/tree"], cwd=source,
                          capture_output=True)
    expect(what + ": status", done.returncode, 0)
    expect(what + ": standard error", done.stderr, b"")
    with open(os.path.join(here, "tree.overview.txt"), "rb") as f:
        expect(what + ": standard output", done.stdout, f.read())


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    view, analysis, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    root, reports = make_tree(work, analysis)
    check_grids(view, root, reports)
    check_findings(view, analysis, work)
    check_csv(view, root, reports, work)
    check_shipped_tree(view)
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    print(f"{len(reports)} department months checked; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
