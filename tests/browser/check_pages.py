#!/usr/bin/env python3
"""Renders the page of every example report and month in headless Chromium
and checks what a reader sees.

Usage: check_pages.py CHROMIUM CAPACITY_VIEW CAPACITY_ANALYSIS EXAMPLES_DIR MONTHS_DIR WORK_DIR

MONTHS_DIR holds the months of tests/view: one with mistakes, one the tool
rejects, one whose weeks reach beyond the month at both ends.

For each examples/NAME.report.json the page that capacity_view writes is
loaded once, as a screenshot and as its DOM after rendering. The check fails
when
  - Chromium logs any console message (a blocked resource, a script error,
    a content security policy violation);
  - the DOM lacks the verdict (the same sentence as in NAME.summary.txt), a
    role row of the report (the first 500), a week, or a data-issue text with
    its number of shifts;
  - the screenshot is blank: it must hold many colours, among them the blue
    of the bars and, when there are weeks, the orange of the capacity;
  - a role's bar is not its demand against the largest demand of the page,
    with the shortfall at its end (so bars never overflow their track);
  - the page made from the month shows other figures than the page of its
    report, or leaves out the findings, or a verdict that says data was left
    out; a rejected month gives a page; a week that reaches beyond the month
    is not marked;
  - the overview of twelve months written with -o has a link that leads
    nowhere, a month page without its way back, a grid cell whose number or
    shade does not match the people it holds;
  - the organisation of several departments written with -o: following
    every link from index.html must reach every page written and nothing
    that does not exist, each department's page must lead back to the
    organisation and each month's page to its department; the grid has a
    row per department, each cell's shade matches its number of people, and
    the pages render without a console message.
Before that, a page built to break the rules must trip the console check,
so a Chromium that logs nothing cannot pass everything unseen.

Only the Python standard library is used; the PNG is decoded here.
"""

import collections
import html.parser
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import headless_chromium  # noqa: E402

SHOWN_ROLES = 500
SHOWN_ISSUE_TEXTS = 2000
BAR_BLUE = (0x00, 0x72, 0xB2)
CAPACITY_ORANGE = (0xE6, 0x9F, 0x00)
DATA_ISSUES = "DATA ISSUES:"

failures = []


def fail(name, message):
    failures.append(f"{name}: {message}")


# --- Chromium -----------------------------------------------------------------

def render(chromium, page, work, width, height):
    """Loads the page once; returns (DOM text, PNG path, console lines)."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    png = page + ".png"
    command = [
        chromium, "--headless", *headless_chromium.FLAGS, "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
        f"--window-size={width},{height}", "--hide-scrollbars",
        "--screenshot=" + png, "--dump-dom", "file://" + os.path.abspath(page),
    ]
    done = subprocess.run(command, capture_output=True, timeout=120)
    shutil.rmtree(profile, ignore_errors=True)
    err = done.stderr.decode("utf-8", "replace")
    console = [line for line in err.splitlines() if ":CONSOLE" in line]
    if done.returncode != 0:
        console.append(f"chromium exited with status {done.returncode}: {err[-2000:]}")
    return done.stdout.decode("utf-8", "replace"), png, console


# --- The DOM ------------------------------------------------------------------

class PageParser(html.parser.HTMLParser):
    """Collects the verdict, the role rows, the weeks and the issue rows."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.verdict = None
        self.roles = []
        self.chart_weeks = []
        self.table_weeks = 0
        self.issues = []
        self.role_bars = {}      # role id -> (covered width, shortfall width)
        self.role_hours = {}     # role id -> [cell texts]
        self.findings = []       # data-code of each finding
        self.partial = []        # data-partial of each chart week, or None
        self.cautions = 0
        self.links = []
        self.findings_heading = None
        self.excerpts = []       # each excerpt's text and caret line, as rendered
        self._in_excerpt = False
        self.people_note = None
        self._role = None
        self._in_people_note = False
        self._capture = None  # list collecting text, or None
        self._cells = None    # cells of the current issue row
        self._in_verdict = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "h1" and a.get("id") == "verdict":
            self._in_verdict = True
            self._capture = []
        elif tag == "tr" and "role" in classes:
            self.roles.append(a.get("data-role"))
            self._role = a.get("data-role")
            self.role_hours[self._role] = []
        elif tag == "rect" and self._role is not None and ("req" in classes or "short" in classes):
            widths = self.role_bars.setdefault(self._role, [None, None])
            widths["short" in classes] = float(a.get("width").rstrip("%"))
        elif tag == "div" and "finding" in classes:
            self.findings.append(a.get("data-code"))
        elif tag == "span" and "caution" in classes:
            self.cautions += 1
        elif tag == "a":
            self.links.append(a.get("href"))
        elif tag == "section" and a.get("id") == "findings":
            self.findings_heading = ""
        elif tag == "pre" and "excerpt" in classes:
            self._in_excerpt = True
            self._capture = []
        elif tag == "p" and a.get("id") == "people-note":
            self._in_people_note = True
            self._capture = []
        elif tag == "tr" and "week-row" in classes:
            self.table_weeks += 1
        elif tag == "div" and "week" in classes:
            self.chart_weeks.append(a.get("data-week"))
            self.partial.append(a.get("data-partial"))
        elif tag == "tr" and "issue" in classes:
            self._cells = []
        elif tag == "td" and self._cells is not None:
            self._capture = []

    def handle_endtag(self, tag):
        if tag == "tr" and self._role is not None:
            self._role = None
        if tag == "p" and self._in_people_note:
            self.people_note = "".join(self._capture)
            self._in_people_note = False
            self._capture = None
        if tag == "pre" and self._in_excerpt:
            self.excerpts.append("".join(self._capture))
            self._in_excerpt = False
            self._capture = None
        if tag == "h1" and self._in_verdict:
            self.verdict = "".join(self._capture).strip()
            self._in_verdict = False
            self._capture = None
        elif tag == "td" and self._cells is not None and self._capture is not None:
            self._cells.append("".join(self._capture))
            self._capture = None
        elif tag == "tr" and self._cells is not None:
            self.issues.append(tuple(self._cells))
            self._cells = None

    def handle_data(self, data):
        if self._capture is not None:
            self._capture.append(data)


# --- The screenshot -------------------------------------------------------------

def png_colours(path):
    """Distinct colours of every fourth pixel of an 8-bit RGB(A) PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, []
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace:
                raise ValueError(f"unexpected PNG format {depth}/{colour_type}/{interlace}")
            channels = 3 if colour_type == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    # "Up" rows are the most common: added as one big integer, bytewise
    # without carries between them.
    low7 = int.from_bytes(b"\x7f" * stride, "little")
    high = int.from_bytes(b"\x80" * stride, "little")
    prev = bytearray(stride)
    colours = set()
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:  # Sub
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:  # Up
            a = int.from_bytes(line, "little")
            b = int.from_bytes(prev, "little")
            line = bytearray((((a & low7) + (b & low7)) ^ ((a ^ b) & high)).to_bytes(stride, "little"))
        elif kind == 3:  # Average
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:  # Paeth
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for i in range(0, stride, channels * 4):
            colours.add(tuple(line[i:i + 3]))
        prev = line
    return colours


# --- Expectations from the report ------------------------------------------------

def expected_issues(report):
    texts = report["assumptions"]
    if DATA_ISSUES not in texts:
        return collections.Counter()
    return collections.Counter(texts[texts.index(DATA_ISSUES) + 1:])


def summary_verdict(path):
    """The first paragraph of the summary, unwrapped."""
    lines = []
    for line in open(path, encoding="utf-8").read().splitlines():
        if not line:
            break
        lines.append(line)
    return " ".join(lines)


def make_page(view, source, page, args=()):
    """Runs capacity_view; returns (status, stderr)."""
    with open(page, "wb") as out:
        done = subprocess.run([view, *args, source], stdout=out, stderr=subprocess.PIPE)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def check_role_bars(name, parsed, report):
    """Each role's bar: covered demand then shortfall, together its demand
    (required and optional) against the largest demand among the shown roles."""
    shown = report["roles"][:SHOWN_ROLES]
    demand = {str(r["roleId"]): max(r["requiredMinutes"], 0) + max(r["niceMinutes"], 0)
              for r in shown}
    scale = max(demand.values(), default=0)
    for r in shown:
        role = str(r["roleId"])
        covered, short = parsed.role_bars.get(role, [None, None])
        if covered is None or short is None:
            fail(name, f"role {role}: no bar")
            continue
        want = 100 * demand[role] / scale if scale > 0 else 0
        shortfall = min(max(r["requiredShortfallMinutes"], 0) + max(r["niceShortfallMinutes"], 0),
                        demand[role])
        want_short = 100 * shortfall / scale if scale > 0 else 0
        if abs(covered + short - want) > 0.11 or abs(short - want_short) > 0.06:
            fail(name, f"role {role}: bar {covered}% + {short}%, expected {want - want_short:.1f}% "
                       f"+ {want_short:.1f}% (demand against the largest demand)")


def check_page(chromium, view, work, name, source, report, verdict, args=()):
    """Renders the page of one input; returns the parsed DOM, or None."""
    page = os.path.join(work, name + ".html")
    status, err = make_page(view, source, page, args)
    if status != 0:
        fail(name, f"capacity_view failed ({status}): {err!r}")
        return None
    dom, png, console = render(chromium, page, work, 1024, 3200)
    for line in console:
        fail(name, "console: " + line)

    parsed = PageParser()
    parsed.feed(dom)
    if parsed.verdict != verdict:
        fail(name, f"verdict {parsed.verdict!r}, expected {verdict!r}")
    roles = [str(r["roleId"]) for r in report["roles"]][:SHOWN_ROLES]
    if parsed.roles != roles:
        fail(name, f"role rows {parsed.roles}, expected {roles}")
    check_role_bars(name, parsed, report)
    weeks = [w["weekStartISO"][:10] for w in report["weeks"]]
    if parsed.chart_weeks != weeks:
        fail(name, f"weeks in the chart {parsed.chart_weeks}, expected {weeks}")
    if parsed.table_weeks != len(weeks):
        fail(name, f"{parsed.table_weeks} week rows in the table, expected {len(weeks)}")
    issues = expected_issues(report)
    shown = {text: int(count.replace(",", "")) for count, text in parsed.issues}
    if len(parsed.issues) != min(len(issues), SHOWN_ISSUE_TEXTS):
        fail(name, f"{len(parsed.issues)} issue rows, expected {len(issues)}")
    for text, count in shown.items():
        if issues.get(text) != count:
            fail(name, f"issue {text!r} shown with {count} shifts, the report has {issues.get(text)}")

    try:
        colours = png_colours(png)
    except (OSError, ValueError, zlib.error) as e:
        fail(name, f"screenshot unreadable: {e}")
        return parsed
    if len(colours) < 16:
        fail(name, f"screenshot looks blank: {len(colours)} colours")
    if BAR_BLUE not in colours:
        fail(name, "screenshot shows no bar (no #0072B2 pixel)")
    if weeks and CAPACITY_ORANGE not in colours:
        fail(name, "screenshot shows no capacity bar (no #E69F00 pixel)")
    print(f"{name}: {len(parsed.roles)} roles, {len(parsed.chart_weeks)} weeks, "
          f"{len(parsed.issues)} issue texts, {len(parsed.findings)} findings, "
          f"{len(colours)} colours, verdict: {parsed.verdict}")
    return parsed


def summary_of(view, source, args=()):
    done = subprocess.run([view, "-text", *args, source], capture_output=True)
    return done.stdout.decode("utf-8")


def summary_excerpts(summary):
    """The excerpt lines of a summary, each with the caret line under it,
    without their indent of four spaces."""
    lines = summary.split("\n")
    out = []
    for i in range(1, len(lines)):
        if lines[i].startswith("    ") and lines[i].strip() == "^":
            out += [lines[i - 1][4:], lines[i][4:]]
    return out


def first_paragraph(text):
    return " ".join(text.split("\n\n", 1)[0].splitlines())


def report_of(path):
    return json.load(open(path, encoding="utf-8"))


def report_of_month(analysis, path):
    with open(path, "rb") as month:
        done = subprocess.run([analysis], stdin=month, capture_output=True)
    return json.loads(done.stdout) if done.returncode == 0 else {"roles": [], "weeks": [],
                                                                 "assumptions": []}


def check_example(chromium, view, examples, work, name):
    """The page of the report, and the page of the month beside it: the same
    figures, the findings on top."""
    report_path = os.path.join(examples, name + ".report.json")
    report = report_of(report_path)
    check_page(chromium, view, work, name, report_path, report,
               summary_verdict(os.path.join(examples, name + ".summary.txt")))
    month_path = os.path.join(examples, name + ".json")
    month = check_page(chromium, view, work, name + ".month", month_path, report,
                       first_paragraph(summary_of(view, month_path)))
    if month is not None and month.findings_heading is None:
        fail(name + ".month", "the page of the month has no findings section")


def check_months(chromium, view, analysis, months, work):
    """The months of tests/view: mistakes shown, rejection, partial weeks."""
    # A month with mistakes: every finding with its excerpt, cautions first.
    path = os.path.join(months, "december-2024-mistakes.json")
    summary = summary_of(view, path)
    name = "december-2024-mistakes"
    parsed = check_page(chromium, view, work, name, path, report_of_month(analysis, path),
                        first_paragraph(summary))
    if parsed is not None:
        if sorted(set(parsed.findings)) != ["bad-clock-text", "unknown-key"]:
            fail(name, f"finding codes {parsed.findings}, expected bad-clock-text and unknown-key")
        if parsed.cautions != 2 or not parsed.verdict.startswith(
                "1 shift template was left out because its clock texts cannot be read: "
                "the figures below do not include it."):
            fail(name, f"{parsed.cautions} cautions, verdict {parsed.verdict!r}")
        if len(parsed.excerpts) != len(parsed.findings):
            fail(name, f"{len(parsed.excerpts)} excerpts for {len(parsed.findings)} findings")
        # The page shows the excerpts of the summary, which are capacity_check's
        # (tests/e2e/view_test.cc): the same text, the caret in the same column.
        on_page = [line for e in parsed.excerpts for line in e.split("\n")]
        if on_page != summary_excerpts(summary):
            fail(name, f"excerpts on the page {on_page!r}, in the summary {summary_excerpts(summary)!r}")

    # A rejected month: no page at all.
    page = os.path.join(work, "rejected.html")
    status, err = make_page(view, os.path.join(months, "december-2024-rejected.json"), page)
    if status != 2 or os.path.getsize(page) != 0 or ":6:14: error: " not in err:
        fail("december-2024-rejected", f"status {status}, {os.path.getsize(page)} bytes, {err!r}")

    # December 2024 touches six Monday weeks: the first starts in November,
    # the last ends in January, and both are marked.
    name = "december-2024"
    path = os.path.join(months, name + ".json")
    parsed = check_page(chromium, view, work, name, path, report_of_month(analysis, path),
                        first_paragraph(summary_of(view, path)))
    if parsed is not None:
        if parsed.partial != ["before", None, None, None, None, "after"]:
            fail(name, f"partial weeks {parsed.partial}, expected the first and the last")
        if "2 weeks that reach beyond the month" not in (parsed.people_note or ""):
            fail(name, f"people note {parsed.people_note!r} does not explain the partial weeks")


def check_reserve_and_bars(chromium, view, work):
    """A hand-made report whose figures a rounding or scaling slip would
    change: a reserve of 8.58 % reads 8 % (floored: 9 % would promise spare
    capacity that is not there), and role 2, with the largest demand only
    when its optional demand counts, sets the scale of the bars."""
    def role(rid, req, nice, cap):
        return {"roleId": rid, "requiredMinutes": req, "niceMinutes": nice, "capacityMinutes": cap,
                "requiredShortfallMinutes": 0, "niceShortfallMinutes": 0,
                "fteNeededForRequired": 0, "fteNeededForNice": 0, "fteNeededTotal": 0}
    # Demand 1000 + 400 + 1000 = 2400 minutes, capacity 1080 + 1526 = 2606:
    # 206 / 2400 = 8.58 % spare.
    report = {
        "runId": "figures", "createdAtISO": "2024-01-01T00:00:00Z",
        "window": {"startISO": "2024-03-01T00:00:00+01:00", "endISO": "2024-03-31T23:59:59+02:00"},
        "reserveTargetPct": 0.1,
        "overall": {"requiredCoveragePct": 1, "niceCoveragePct": 1, "reserveCoveragePct": 0.858,
                    "progressScore": 0.99},
        "roles": [role(1, 1000, 0, 1080), role(2, 400, 1000, 1526)],
        "weeks": [], "assumptions": ["fixed"],
    }
    name = "reserve-and-bars"
    path = os.path.join(work, name + ".report.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(report, out)
    parsed = check_page(chromium, view, work, name, path, report,
                        "All demand is covered, with a reserve of 8%.")
    if parsed is not None and parsed.role_bars.get("2") != [100.0, 0.0]:
        fail(name, f"role 2's bar {parsed.role_bars.get('2')}, expected the whole track")


class OverviewParser(html.parser.HTMLParser):
    """The overview's month rows, grid cells and links."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.month_rows = 0
        self.grid = []        # per role row: list of (classes, text)
        self.links = []
        self._cell = None
        self._in_grid_row = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "tr" and "month-row" in classes:
            self.month_rows += 1
        elif tag == "tr" and "grid-row" in classes:
            self.grid.append([])
            self._in_grid_row = True
        elif tag == "tr":
            self._in_grid_row = False
        elif tag == "td" and self.grid and self._in_grid_row:
            self._cell = [classes, ""]
        elif tag == "a":
            self.links.append(a.get("href"))

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self.grid[-1].append(tuple(self._cell))
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell[1] += data


def links_in(path):
    parsed = OverviewParser()
    parsed.feed(open(path, encoding="utf-8").read())
    return parsed.links


def check_overview(chromium, view, months, work):
    """Twelve months with -o: the overview and a page per month, every link
    leading to a page that exists, the grid on its colour-blind-safe scale
    with the numbers written in it and the largest gaps outlined."""
    name = "overview"
    folder = os.path.join(work, "year-2024")
    shutil.rmtree(folder, ignore_errors=True)
    done = subprocess.run([view, "-o", folder, os.path.join(months, "year-2024")],
                          capture_output=True)
    if done.returncode != 0 or done.stdout or done.stderr:
        fail(name, f"status {done.returncode}, {done.stdout!r}, {done.stderr!r}")
        return
    pages = sorted(os.listdir(folder))
    expected = ["2024-%02d.html" % m for m in range(1, 13)] + ["index.html"]
    if pages != expected:
        fail(name, f"files {pages}, expected {expected}")
    for page in pages:
        links = links_in(os.path.join(folder, page))
        for href in links:
            if not os.path.isfile(os.path.join(folder, href)):
                fail(name, f"{page} links to {href}, which does not exist")
        if page != "index.html" and "index.html" not in links:
            fail(name, f"{page} has no link back to the overview")
        if page == "index.html" and sorted(set(links)) != expected[:-1]:
            fail(name, f"the overview links to {sorted(set(links))}")

    dom, png, console = render(chromium, os.path.join(folder, "index.html"), work, 1100, 1900)
    for line in console:
        fail(name, "console: " + line)
    parsed = OverviewParser()
    parsed.feed(dom)
    if parsed.month_rows != 12:
        fail(name, f"{parsed.month_rows} month rows, expected 12")
    cells = [c for row in parsed.grid for c in row]
    if not parsed.grid or any(len(row) != 12 for row in parsed.grid):
        fail(name, f"grid rows of {[len(r) for r in parsed.grid]} cells, expected 12 each")
    # A cell is a number of people on its shade, or a dash (class n) where
    # the role has no demand that month.
    people = [int(t.replace(",", "")) for c, t in cells if "n" not in c]
    largest = max(people, default=0)
    gaps = 0
    for classes, text in cells:
        if "n" in classes:
            if text != "\u2013":
                fail(name, f"a cell without demand shows {text!r}")
            continue
        if not text.replace(",", "").isdigit():
            fail(name, f"cell shows {text!r}, not a number of people")
            continue
        p = int(text.replace(",", ""))
        shade = 0 if p == 0 else -(-p * 6 // largest)
        if f"s{shade}" not in classes:
            fail(name, f"cell of {p} people has shade {classes}, expected s{shade}")
        gaps += "g" in classes
    if gaps != min(5, sum(1 for p in people if p > 0)):
        fail(name, f"{gaps} cells outlined as the largest gaps")
    try:
        colours = png_colours(png)
    except (OSError, ValueError, zlib.error) as e:
        fail(name, f"screenshot unreadable: {e}")
        return
    if (0x44, 0x01, 0x54) not in colours:
        fail(name, "screenshot shows no darkest cell (#440154)")
    print(f"{name}: {len(pages)} pages, {len(parsed.grid)} roles x 12 months, largest cell "
          f"{largest}, {len(colours)} colours")


class OrganisationParser(html.parser.HTMLParser):
    """The organisation's grid rows (the required grids, one per calendar
    year, before the optional ones) and its links."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = {}        # per department, in order: [(classes, text)] over all years
        self.links = []
        self.optional = False
        self._row = None
        self._cell = None
        self._name = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "details":
            self.optional = True
        elif tag == "tr" and "org-row" in classes and not self.optional:
            self._row = ["", []]
        elif tag == "th" and self._row is not None:
            self._name = ""
        elif tag == "td" and self._row is not None:
            self._cell = [classes, ""]
        elif tag == "a":
            self.links.append(a.get("href"))

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self._row[1].append(tuple(self._cell))
            self._cell = None
        elif tag == "th" and self._name is not None:
            self._row[0] = self._name
            self._row[1] = self.rows.setdefault(self._name, [])
            self._name = None
        elif tag == "tr":
            self._row = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell[1] += data
        elif self._name is not None:
            self._name += data


def check_organisation(chromium, view, examples, months, work):
    """Several departments with -o: the organisation, a year overview per
    department and a page per month, all reached by following links from
    index.html, each with its way back."""
    name = "organisation"
    tree = os.path.join(work, "organisation-tree")
    folder = os.path.join(work, "organisation")
    shutil.rmtree(tree, ignore_errors=True)
    shutil.rmtree(folder, ignore_errors=True)
    # Three departments: a ward's first quarter, a shop's month and report
    # of the same month (a finding), and a name that must be escaped.
    for dept, sources in [
            ("ward", [os.path.join(months, "year-2024", f"0{m}.json") for m in (1, 2, 3)]),
            ("shop", [os.path.join(examples, "shop-april-2025.json"),
                      os.path.join(examples, "shop-april-2025.report.json")]),
            ("K\u00fcche <b>&", [os.path.join(examples, "february-2021.report.json")])]:
        os.makedirs(os.path.join(tree, dept))
        for source in sources:
            shutil.copy(source, os.path.join(tree, dept))
    done = subprocess.run([view, "-o", folder, tree], capture_output=True)
    if done.returncode != 0 or done.stdout or done.stderr:
        fail(name, f"status {done.returncode}, {done.stdout!r}, {done.stderr!r}")
        return
    written = set(os.listdir(folder))
    # Every link, followed from index.html.
    reached, todo, up = set(), ["index.html"], {}
    while todo:
        page = todo.pop()
        if page in reached:
            continue
        reached.add(page)
        for href in links_in(os.path.join(folder, page)):
            if not os.path.isfile(os.path.join(folder, href)):
                fail(name, f"{page} links to {href}, which does not exist")
                continue
            up.setdefault(page, set()).add(href)
            todo.append(href)
    if reached != written:
        fail(name, f"pages not reached by a link: {sorted(written - reached)}")
    departments = sorted(p for p in written if p.count("-") == 1)
    month_pages = sorted(p for p in written if p.count("-") > 1)
    if len(departments) != 3 or len(month_pages) != 5:
        fail(name, f"department pages {departments}, month pages {month_pages}")
    for page in departments:
        if "index.html" not in up.get(page, set()):
            fail(name, f"{page} has no way back to the organisation")
    for page in month_pages:
        own = page.split("-")[0] + "-" + page.split("-")[1] + ".html"
        if own not in up.get(page, set()):
            fail(name, f"{page} has no way back to its department {own}")

    for page in ["index.html"] + departments[:1] + month_pages[:1]:
        dom, png, console = render(chromium, os.path.join(folder, page), work, 1100, 1400)
        for line in console:
            fail(name, f"{page}: console: " + line)
        if page != "index.html":
            continue
        parsed = OrganisationParser()
        parsed.feed(dom)
        names = list(parsed.rows)
        if names != ["K\u00fcche <b>&", "shop", "ward"]:
            fail(name, f"grid rows {names}")
        if any(len(row) != 5 for row in parsed.rows.values()):
            fail(name, f"grid rows of {[len(r) for r in parsed.rows.values()]} cells, expected "
                       "5 months each (February 2021, January to March 2024, April 2025)")
        cells = [c for row in parsed.rows.values() for c in row]
        counts = [int(t.rstrip("*")) for c, t in cells if "n" not in c]
        largest = max(counts, default=0)
        for classes, text in cells:
            if "n" in classes:
                if text != "\u2013":
                    fail(name, f"a cell without input shows {text!r}")
                continue
            p = int(text.rstrip("*"))
            shade = 0 if p == 0 else -(-p * 6 // largest)
            if f"s{shade}" not in classes:
                fail(name, f"cell of {p} people has shade {classes}, expected s{shade}")
            if ("d" in classes) != text.endswith("*"):
                fail(name, f"cell {text!r} {classes}: the star and the class disagree")
        if "month-given-twice" not in dom:
            fail(name, "no finding for the shop's month given twice")
    print(f"{name}: {len(written)} pages reached by links, {len(departments)} departments")


def console_check_sees_faults(chromium, work):
    page = os.path.join(work, "breaks-the-rules.html")
    with open(page, "w", encoding="utf-8") as out:
        out.write("<!DOCTYPE html><html><head><meta http-equiv=\"Content-Security-Policy\" "
                  "content=\"default-src 'none'\"></head><body><p>x</p>"
                  "<script>console.error('seen')</script></body></html>")
    _, _, console = render(chromium, page, work, 400, 300)
    return bool(console)


def main():
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    chromium, view, analysis, examples, months, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    if not console_check_sees_faults(chromium, work):
        print("FAIL: a page that breaks its content security policy left no console message; "
              "the console check would see nothing", file=sys.stderr)
        return 1
    names = sorted(f[:-len(".report.json")] for f in os.listdir(examples)
                   if f.endswith(".report.json"))
    if not names:
        print("FAIL: no example reports found in " + examples, file=sys.stderr)
        return 1
    for name in names:
        check_example(chromium, view, examples, work, name)
    check_reserve_and_bars(chromium, view, work)
    check_months(chromium, view, analysis, months, work)
    check_overview(chromium, view, months, work)
    check_organisation(chromium, view, examples, months, work)
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
