#!/usr/bin/env python3
"""Renders the page of every example report in headless Chromium and checks
what a reader sees.

Usage: check_pages.py CHROMIUM CAPACITY_VIEW EXAMPLES_DIR WORK_DIR

For each examples/NAME.report.json the page that capacity_view writes is
loaded once, as a screenshot and as its DOM after rendering. The check fails
when
  - Chromium logs any console message (a blocked resource, a script error,
    a content security policy violation);
  - the DOM lacks the verdict (the same sentence as in NAME.summary.txt), a
    role row of the report (the first 500), a week, or a data-issue text with
    its number of shifts;
  - the screenshot is blank: it must hold many colours, among them the blue
    of the bars and, when there are weeks, the orange of the capacity.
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
        chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
        "--no-first-run", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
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
        elif tag == "tr" and "week-row" in classes:
            self.table_weeks += 1
        elif tag == "div" and "week" in classes:
            self.chart_weeks.append(a.get("data-week"))
        elif tag == "tr" and "issue" in classes:
            self._cells = []
        elif tag == "td" and self._cells is not None:
            self._capture = []

    def handle_endtag(self, tag):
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


def check_example(chromium, view, examples, work, name):
    report_path = os.path.join(examples, name + ".report.json")
    report = json.load(open(report_path, encoding="utf-8"))
    page = os.path.join(work, name + ".html")
    with open(page, "wb") as out:
        done = subprocess.run([view, report_path], stdout=out, stderr=subprocess.PIPE)
    if done.returncode != 0:
        fail(name, f"capacity_view failed ({done.returncode}): {done.stderr!r}")
        return
    dom, png, console = render(chromium, page, work, 1024, 1280)
    for line in console:
        fail(name, "console: " + line)

    parsed = PageParser()
    parsed.feed(dom)
    verdict = summary_verdict(os.path.join(examples, name + ".summary.txt"))
    if parsed.verdict != verdict:
        fail(name, f"verdict {parsed.verdict!r}, expected {verdict!r}")
    roles = [str(r["roleId"]) for r in report["roles"]][:SHOWN_ROLES]
    if parsed.roles != roles:
        fail(name, f"role rows {parsed.roles}, expected {roles}")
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
        return
    if len(colours) < 16:
        fail(name, f"screenshot looks blank: {len(colours)} colours")
    if BAR_BLUE not in colours:
        fail(name, "screenshot shows no bar (no #0072B2 pixel)")
    if weeks and CAPACITY_ORANGE not in colours:
        fail(name, "screenshot shows no capacity bar (no #E69F00 pixel)")
    print(f"{name}: {len(parsed.roles)} roles, {len(parsed.chart_weeks)} weeks, "
          f"{len(parsed.issues)} issue texts, {len(colours)} colours, verdict: {parsed.verdict}")


def console_check_sees_faults(chromium, work):
    page = os.path.join(work, "breaks-the-rules.html")
    with open(page, "w", encoding="utf-8") as out:
        out.write("<!DOCTYPE html><html><head><meta http-equiv=\"Content-Security-Policy\" "
                  "content=\"default-src 'none'\"></head><body><p>x</p>"
                  "<script>console.error('seen')</script></body></html>")
    _, _, console = render(chromium, page, work, 400, 300)
    return bool(console)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    chromium, view, examples, work = sys.argv[1:]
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
    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
