#!/usr/bin/python3
"""Opens capacity.html from file:// in headless Chromium (Debian's chromium
and chromium-driver, through python3-selenium), picks files through its real
file inputs and compares what it shows and saves with the native programs.

Usage: page_test.py CAPACITY_HTML NATIVE_BUILD_DIR SOURCE_DIR WORK_DIR

NATIVE_BUILD_DIR holds capacity_view and capacity_analysis; SOURCE_DIR is the
repository (its examples/ and tests/view/). The checks:
  - a month, a month with findings (with a run id and a reserve fraction)
    and a report: the frame's document is the page that capacity_view
    writes for the same file and options, as the browser reads it (the
    creation time aside), and holds its verdict, role rows, weeks and
    findings;
  - a month rejected by the tool: capacity_view's lines as a message, no page
    and no download;
  - a folder of twelve months: the overview and month pages are those of
    capacity_view -o, its links lead to the month pages and back, by keyboard
    and by the browser's history; a tree of two departments gives the
    organisation's page and its links; two months dropped on the page give
    their overview;
  - the report saved from the page is capacity_analysis's report of the month
    with the same options, byte for byte (createdAtISO aside), and the CSV
    files saved are those of capacity_view -csv, for a month and a folder;
    the workbook saved holds the cells of capacity_view -xlsx's, for a
    month, a year and an organisation;
  - hostile input: a file that is not JSON, an empty one, a 0-byte one, a
    binary one, one that cannot be read, a 100 MB month and 1,000 files at
    once each give a message (for the files the native program reads, its
    own lines) and the page keeps working; a file name that is markup is
    shown as text;
  - the What if panel: the month's users, templates and roles offered in
    lists (as capacity_view -what-if-choices reads them, checked against the
    month's JSON), each kind's fields alone, labelled and reached by Tab,
    starting from the month's values; each kind of change made through them
    gives capacity_view -what-if's page, and the changed month downloaded
    gives capacity_analysis's figures; names that are markup stay text; a
    list longer than the page shows is searched; the changes are listed in
    the changed month's own words and no change code is shown; close the
    gaps offers the closures, one button applies those of all demand, and
    for a month short of required demand one button applies every closure
    of required demand, after which the page says that it is covered;
  - the line under the pickers names the files shown;
  - in a Chromium whose reader reads German: the controls, the ward month's
    page (capacity_view's in German), a change and close the gaps are
    German, no English text of the catalogue (po/de.po) is left among the
    page's own words, the report, CSV files and changed month are the
    bytes of English; the language switch, reached by keyboard, redraws the
    same change in English from the bytes held (the file is gone by then)
    and back;
  - the zone data version shown is the build machine's tzdata version;
  - the picker, the options, the What-if panel and the downloads below the
    page are reached with the Tab key, the downloads' heading opened by Enter;
  - Chromium made no network request (the DevTools protocol's network
    events, the page's own file aside) and logged no console message; a
    fetch from the page's context is refused by its policy.
It prints one line per failure and ends with "N passed, N failed".
"""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import headless_chromium  # noqa: E402
from browser_checks import check  # noqa: E402
import browser_checks  # noqa: E402

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

# The creation time, in whichever language the page is: in the page's facts
# and again in the line printed at the foot of each sheet, where it ends
# the line.
CREATED = re.compile(r'(<dd><time datetime=")[^"]*(">)[^<]*(</time>)')
PRINTED_CREATED = re.compile(r'(@bottom-left\{content:"[^"]* )[0-9]{4}-[0-9]{2}-[0-9]{2}T[^" ]*"')
CREATED_AT = re.compile(rb'"createdAtISO":"[^"]*"')
# A change as capacity_view -what-if reads it ("add:1:2", "drop-user:204"):
# the page keeps these to itself and shows each change in words.
CHANGE_CODE = re.compile(r"\b(add|hours|roles|drop-user|required|optional|days|drop-template):-?[0-9]")
WAIT = 120  # seconds; a run that takes longer has hung
WORKBOOK_CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "workbook",
                              "check_workbook.py")

def masked(page):
    return PRINTED_CREATED.sub(r'\1"', CREATED.sub(r'\1\2\3', page))


class Native:
    """The native programs, run in the folder of their inputs so that file
    names in their messages read as the page shows them."""

    # The environments of a German and of an English planner's terminal; the
    # German locale need not be generated on the machine.
    LANGUAGES = {"de": {"LANGUAGE": "de", "LANG": "de_DE.UTF-8"}, "en": {"LC_ALL": "C"}}

    def __init__(self, build, language="en"):
        self.view = os.path.join(build, "capacity_view")
        self.analysis = os.path.join(build, "capacity_analysis")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
        self.env.update(self.LANGUAGES[language])

    def run(self, program, args, cwd, stdin=b""):
        return subprocess.run([program] + args, cwd=cwd, input=stdin, capture_output=True,
                              timeout=WAIT, env=self.env)

    def page(self, options, path):
        done = self.run(self.view, options + ["--", os.path.basename(path)], os.path.dirname(path))
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def pages(self, options, paths, out):
        done = self.run(self.view, ["-o", out] + options + ["--"] + [os.path.basename(p) for p in paths],
                        os.path.dirname(paths[0]))
        return {name: open(os.path.join(out, name), encoding="utf-8").read()
                for name in os.listdir(out)}, done.stderr.decode()

    def tables(self, options, paths, out):
        """The CSV files of capacity_view -csv, by name."""
        self.run(self.view, ["-csv", out] + options + ["--"] + [os.path.basename(p) for p in paths],
                 os.path.dirname(paths[0]))
        return {name: open(os.path.join(out, name), "rb").read() for name in os.listdir(out)}

    def workbook(self, options, paths, out):
        """capacity_view -xlsx's workbook of the inputs, written to `out`."""
        self.run(self.view, ["-xlsx", out] + options + ["--"] + [os.path.basename(p) for p in paths],
                 os.path.dirname(paths[0]))
        return out

    def report(self, options, path):
        with open(path, "rb") as f:
            return self.run(self.analysis, options, os.path.dirname(path), f.read()).stdout


class Page:
    """capacity.html in one Chromium for the whole run."""

    # Chromium's language and the languages it tells pages the reader reads.
    LANGUAGES = {"de": ("de-DE", "de-DE,de"), "en": ("en-US", "en-US,en")}

    def __init__(self, html, downloads, language="en"):
        options = headless_chromium.selenium_options()
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        lang, accepted = self.LANGUAGES[language]
        options.add_argument("--lang=" + lang)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False,
                                                  "intl.accept_languages": accepted})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": downloads})
        self.url = "file://" + os.path.abspath(html)
        self.downloads = downloads
        self.driver.get(self.url)
        self.wait_idle()

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_idle(self):
        WebDriverWait(self.driver, WAIT).until(
            lambda d: d.find_element(By.ID, "main").get_attribute("aria-busy") == "false")

    def pick(self, paths, folder=False):
        """Hands paths to the real file input and waits until the page has
        shown what they give."""
        self.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        self.driver.find_element(By.ID, "folder" if folder else "files").send_keys("\n".join(paths))
        self.wait_idle()

    def drop(self, paths):
        """Drops files on the middle of the shown page (the frame), as a drag
        from the desktop would."""
        x, y = self.js("const v = document.getElementById('view'); v.scrollIntoView();"
                       "const r = v.getBoundingClientRect();"
                       "return [r.left + r.width / 2, Math.min(r.top + 100, innerHeight / 2 + r.top / 2)];")
        self.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        data = {"items": [], "files": paths, "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.driver.execute_cdp_cmd("Input.dispatchDragEvent",
                                        {"type": kind, "x": x, "y": y, "data": data})
        self.wait_idle()

    def set_options(self, run_id, reserve):
        for field, value in (("run-id", run_id), ("reserve-pct", reserve)):
            element = self.driver.find_element(By.ID, field)
            element.clear()
            if value:
                element.send_keys(value)

    def shown(self):
        """The frame's document as the browser holds it, or None when the
        frame is hidden."""
        return self.js("const v = document.getElementById('view');"
                       "return v.hidden ? null : v.contentDocument.documentElement.outerHTML;")

    def same(self, shown, page):
        """Whether the frame's document is `page` as the browser reads it
        (parsed inertly, nothing loaded or run), the creation time aside."""
        if shown is None:
            return False
        parsed = self.js("return new DOMParser().parseFromString(arguments[0], 'text/html')"
                         ".documentElement.outerHTML;", page)
        return masked(shown) == masked(parsed)

    def frame_facts(self):
        """What the rendered frame holds: verdict, role rows, weeks, findings."""
        return self.js("""
            const d = document.getElementById('view').contentDocument;
            const n = (s) => d.querySelectorAll(s).length;
            const v = d.getElementById('verdict');
            return {verdict: v ? v.textContent : null, roles: n('tr.role'),
                    weeks: n('tr.week-row'), findings: n('div.finding')};""")

    # The what-if panel's fields by short name: selects, inputs and the
    # weekday boxes.
    FIELD_IDS = {"user": "change-user", "template": "change-template", "role": "change-role",
                 "roles": "change-roles", "people": "change-people", "hours": "change-hours",
                 "count": "change-count", "days": "change-days"}

    def options(self, name):
        """A select's options as [text, value]."""
        return self.js("return [...document.getElementById(arguments[0]).options]"
                       ".map(o => [o.textContent, o.value]);", self.FIELD_IDS[name])

    def choose_kind(self, kind):
        Select(self.driver.find_element(By.ID, "change-kind")).select_by_value(kind)

    def choose(self, name, value):
        Select(self.driver.find_element(By.ID, self.FIELD_IDS[name])).select_by_value(value)

    def visible_fields(self):
        """The short names of the fields shown, each with its label."""
        shown = self.js("""
            return [...document.querySelectorAll('#change-fields [data-kinds]')].filter(f => !f.hidden)
              .map(f => f.id === 'change-days'
                 ? (f.querySelector('legend') && f.querySelectorAll('label > input[type=checkbox]').length === 7
                    ? 'change-days' : 'unlabelled')
                 : (f.querySelector('label[for]') && document.getElementById(f.querySelector('label[for]').htmlFor)
                    ? f.querySelector('label[for]').htmlFor : 'unlabelled'));""")
        names = {v: k for k, v in self.FIELD_IDS.items()}
        return [names.get(i, i) for i in shown]

    def field(self, name):
        if name == "roles":
            return [o.get_attribute("value") for o in
                    Select(self.driver.find_element(By.ID, "change-roles")).all_selected_options]
        if name == "days":
            return self.js("return [...document.querySelectorAll('#change-days input')].map(b => b.checked)")
        return self.driver.find_element(By.ID, self.FIELD_IDS[name]).get_attribute("value")

    def set_field(self, name, value):
        """Types into an input, picks the roles of the list, or ticks the
        weekday boxes (Monday first), each as a planner would."""
        if name == "roles":
            select = Select(self.driver.find_element(By.ID, "change-roles"))
            select.deselect_all()
            for v in value:
                select.select_by_value(v)
        elif name == "days":
            for box, on in zip(self.driver.find_elements(By.CSS_SELECTOR, "#change-days input"), value):
                if box.is_selected() != on:
                    box.send_keys(Keys.SPACE)
        else:
            element = self.driver.find_element(By.ID, self.FIELD_IDS[name])
            element.clear()
            element.send_keys(value)

    def apply_change(self):
        self.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        button = self.driver.find_element(By.ID, "change-apply")
        self.js("arguments[0].focus()", button)
        button.send_keys(Keys.ENTER)
        self.wait_idle()

    def shown_files(self):
        """The line that names the files shown, or None when it is hidden."""
        return self.js("const l = document.getElementById('shown-files'); return l.hidden ? null : l.textContent;")

    def visible_text(self):
        """Every text a person sees: the page's own and the frame's page's."""
        return self.js("const v = document.getElementById('view');"
                       "return document.body.innerText + '\\n' + (v.hidden ? '' : v.contentDocument.body.innerText);")

    def click(self, element_id):
        """Presses a button and waits until the page has done what it asks."""
        self.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        self.driver.find_element(By.ID, element_id).click()
        self.wait_idle()

    def messages(self):
        return self.js("const m = document.getElementById('messages');"
                       "return m.hidden ? '' : document.getElementById('message-list').innerText;")

    def download_names(self, kind="report"):
        return self.js("return [...document.querySelectorAll('#download-list button.' + arguments[0])]"
                       ".map(b => b.textContent);", kind)

    def download(self, name):
        """Presses Enter on the download button `name` and returns the bytes
        Chromium saves."""
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        button = self.js("return [...document.querySelectorAll('#download-list button')]"
                         ".find(b => b.textContent === arguments[0]);", name)
        if button is None:
            return None
        self.open_downloads()
        self.js("arguments[0].focus()", button)
        button.send_keys(Keys.ENTER)
        deadline = time.time() + WAIT
        while time.time() < deadline and not os.path.exists(target):
            time.sleep(0.05)
        time.sleep(0.3)  # the download's last write and rename
        return open(target, "rb").read() if os.path.exists(target) else None

    def open_downloads(self):
        """Opens the downloads' collapsed heading with the keyboard, unless
        it is open."""
        if not self.js("return document.getElementById('downloads-box').open"):
            summary = self.driver.find_element(By.CSS_SELECTOR, "#downloads-box > summary")
            self.js("arguments[0].focus()", summary)
            summary.send_keys(Keys.ENTER)

    def follow(self, selector):
        """Focuses a link in the frame and presses Enter on it."""
        frame = self.driver.find_element(By.ID, "view")
        self.driver.switch_to.frame(frame)
        try:
            link = self.driver.find_element(By.CSS_SELECTOR, selector)
            self.driver.execute_script("arguments[0].focus()", link)
            link.send_keys(Keys.ENTER)
        finally:
            self.driver.switch_to.default_content()
        self.wait_idle()

    def network_requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if url != self.url:
                    urls.append(url[:120])
        return urls

    def console(self):
        return [e["message"][:300] for e in self.driver.get_log("browser")]


def facts_of(page):
    verdict = re.search(r'<h1 id="verdict"[^>]*>(.*?)</h1>', page, re.S)
    return {"roles": page.count('<tr class="role"'), "weeks": page.count('<tr class="week-row"'),
            "findings": page.count('<div class="finding"'),
            "verdict": " ".join(html.unescape(re.sub(r"<[^>]+>", " ", verdict.group(1))).split())
            if verdict else None}


def check_page_of_file(page, native, name, path, run_id, reserve):
    options = (["-run-id=" + run_id] if run_id else []) + (["-reserve-pct=" + reserve] if reserve else [])
    page.set_options(run_id, reserve)
    page.pick([path])
    status, expected, _ = native.page(options, path)
    check(f"{name}: native capacity_view gives a page", status == 0 and expected)
    got = page.shown()
    check(f"{name}: the frame shows capacity_view's page", page.same(got, expected),
          "differs from the native page" if got else "no page shown; messages: " + page.messages())
    if got is None:
        return
    facts = page.frame_facts()
    want = facts_of(expected)
    for key in ("roles", "weeks", "findings"):
        check(f"{name}: rendered {key}", facts[key] == want[key], f"{facts[key]} against {want[key]}")
    check(f"{name}: rendered verdict", facts["verdict"] is not None
          and " ".join(facts["verdict"].split()) == want["verdict"], repr(facts["verdict"]))
    check(f"{name}: no message", page.messages() == "", page.messages())
    check(f"{name}: the page names the file it shows", page.shown_files() == "Shown: " + os.path.basename(path),
          str(page.shown_files()))


def check_downloads(page, native, path, run_id, reserve, work):
    """The report and the CSV files of a month, saved through the keyboard."""
    name = os.path.basename(path)[:-len(".json")] + ".report.json"
    options = ["-run-id=" + run_id, "-reserve-pct=" + reserve]
    page.set_options(run_id, reserve)
    page.pick([path])
    check("download: one report offered", page.download_names() == [name], str(page.download_names()))
    got = page.download(name) or b""
    want = native.report(options, path)
    check("download: the report is capacity_analysis's, createdAtISO aside",
          want and CREATED_AT.sub(b"", got) == CREATED_AT.sub(b"", want),
          f"{len(got)} bytes against {len(want)}")
    check("download: the report carries the run id", f'"runId":"{run_id}"'.encode() in got)
    make = page.driver.find_element(By.CSS_SELECTOR, "#download-list button.make-csv")
    page.js("arguments[0].focus()", make)
    make.send_keys(Keys.ENTER)
    WebDriverWait(page.driver, WAIT).until(
        lambda d: d.execute_script("return document.querySelectorAll('#download-list button.csv').length") > 0)
    check("download: the CSV files' first button has the focus",
          page.js("return document.activeElement.className") == "csv")
    check_tables(page, native, "download", options, [path], os.path.join(work, "tables-month"))
    check_workbook(page, native, "download", options, [path], work)


def check_tables(page, native, name, options, paths, out):
    """Every CSV file capacity_view -csv writes is offered and saved byte for
    byte."""
    want = native.tables(options, paths, out)
    check(f"{name}: the CSV files of capacity_view -csv offered",
          sorted(page.download_names("csv")) == sorted(want), str(page.download_names("csv")))
    for table, data in sorted(want.items()):
        check(f"{name}: {table} is capacity_view's", page.download(table) == data)


def check_workbook(page, native, name, options, paths, work):
    """The workbook offered is named after the pick and holds the cells of
    capacity_view -xlsx's for the same inputs and options (the creation
    time of a month assessed twice aside)."""
    book = os.path.basename(paths[0]) if len(paths) == 1 else "capacity"
    book = (book[:-len(".json")] if book.endswith(".json") else book) + ".xlsx"
    check(f"{name}: the workbook offered", page.download_names("xlsx") == [book],
          str(page.download_names("xlsx")))
    got = page.download(book)
    if not check(f"{name}: the workbook saved", got is not None):
        return
    saved = os.path.join(work, f"{name}-page.xlsx")
    with open(saved, "wb") as f:
        f.write(got)
    want = native.workbook(options, paths, os.path.join(work, f"{name}-native.xlsx"))
    same = subprocess.run(["/usr/bin/python3", "-B", WORKBOOK_CHECK, "--same", want, saved],
                          capture_output=True, text=True)
    check(f"{name}: the workbook's cells are capacity_view -xlsx's", same.returncode == 0,
          same.stdout + same.stderr)


def check_rejected(page, native, path):
    page.set_options("", "")
    page.pick([path])
    status, out, err = native.page([], path)
    check("rejected: native capacity_view rejects it", status == 2 and out == "" and err)
    check("rejected: no page", page.shown() is None)
    check("rejected: the checker's lines, as capacity_view gives them", err.strip() in page.messages(),
          page.messages())
    check("rejected: no download", page.download_names() == [])
    check("rejected: no file named as shown", page.shown_files() is None, str(page.shown_files()))


def check_overview(page, native, folder, work):
    page.set_options("", "")
    page.pick([folder], folder=True)
    want, _ = native.pages([], [folder], os.path.join(work, "overview"))
    index = page.shown()
    check("overview: capacity_view -o's index.html", page.same(index, want["index.html"]))
    first = sorted(n for n in want if n != "index.html")[0]
    page.follow(f'a[href="{first}"]')
    got = page.shown()
    check(f"overview: its link leads to {first}", page.same(got, want[first]))
    page.follow("#to-next")
    second = sorted(n for n in want if n != "index.html")[1]
    check(f"overview: the month's next link leads to {second}", page.same(page.shown(), want[second]))
    page.follow("#to-overview")
    check("overview: the month's link back leads to the overview", page.same(page.shown(), want["index.html"]))
    page.driver.back()
    page.wait_idle()
    check("overview: the browser's back button returns to the month", page.same(page.shown(), want[second]))
    button = page.driver.find_element(By.ID, "to-overview")
    page.js("arguments[0].focus()", button)
    button.send_keys(Keys.ENTER)
    page.wait_idle()
    check("overview: the page's own way back", page.same(page.shown(), want["index.html"]))
    check("overview: a report offered for each month", len(page.download_names()) == len(want) - 1,
          str(page.download_names()))
    check("overview: the page names the folder it shows and its files",
          page.shown_files() == "Shown: year-2024 (12 files)", str(page.shown_files()))
    check_tables(page, native, "overview", [], [folder], os.path.join(work, "tables-overview"))
    check_workbook(page, native, "overview", [], [folder], work)


def check_organisation(page, native, year, work):
    """A folder tree of two departments gives capacity_view's organisation
    page, whose links lead to each department's overview."""
    tree = os.path.join(work, "hospital")
    for department, months in (("ward-a", ("01.json", "02.json")), ("ward-b", ("03.json",))):
        os.makedirs(os.path.join(tree, department))
        for month in months:
            shutil.copy(os.path.join(year, month), os.path.join(tree, department, month))
    page.pick([tree], folder=True)
    want, _ = native.pages([], [tree], os.path.join(work, "hospital-out"))
    check("organisation: capacity_view -o's index.html", page.same(page.shown(), want["index.html"]),
          page.messages())
    link = re.search(r'<a href="([^"#]+)"', want["index.html"])
    if check("organisation: the index links to a page", link is not None):
        page.follow(f'a[href="{link.group(1)}"]')
        check(f"organisation: its link leads to {link.group(1)}", page.same(page.shown(), want[link.group(1)]))
    check_workbook(page, native, "organisation", [], [tree], work)


def check_drop(page, native, folder, work):
    """Two months dropped on the page shown in the frame give capacity_view's
    overview of the two. (A dropped folder is walked with the file system entries of the
    drop, which Chromium does not set up for a drop made through the
    DevTools protocol; the folder input stands in for it above.)"""
    paths = [os.path.join(folder, name) for name in ("01.json", "02.json")]
    page.drop(paths)
    want, _ = native.pages([], paths, os.path.join(work, "dropped"))
    check("drop: capacity_view -o's overview of the dropped months", page.same(page.shown(), want["index.html"]),
          page.messages())
    check("drop: the page names the files dropped", page.shown_files() == "Shown: 01.json, 02.json",
          str(page.shown_files()))


def check_hostile(page, native, work, good):
    hostile = os.path.join(work, "hostile")
    os.makedirs(hostile)
    cases = [
        ("a file that is not JSON", "notes.json", b"Dienstplan Maerz\n"),
        ("an empty file", "blank.json", b"  \n\n"),
        ("a 0-byte file", "zero.json", b""),
        ("a binary file", "picture.json", bytes(range(256)) * 64),
    ]
    page.set_options("", "")
    for what, name, data in cases:
        path = os.path.join(hostile, name)
        with open(path, "wb") as f:
            f.write(data)
        page.pick([path])
        _, _, err = native.page([], path)
        check(f"hostile, {what}: capacity_view's message", err != "" and err.strip() in page.messages(),
              page.messages())
        check(f"hostile, {what}: no page", page.shown() is None)

    # A folder handed over as a file: Chromium gives it to the page, whose
    # read of it fails.
    unreadable = os.path.join(hostile, "cannot-read.json")
    os.makedirs(unreadable)
    page.pick([unreadable])
    check("hostile, a file that cannot be read: named in a message", "cannot-read.json cannot be read" in page.messages(),
          page.messages())

    # 100 MB: the month of the example with a note of 100 MB in a key the
    # tool does not know, so capacity_view gives its page with a finding.
    big = os.path.join(hostile, "big-month.json")
    with open(good, "rb") as f:
        month = f.read()
    end = month.rindex(b"}")
    with open(big, "wb") as f:
        f.write(month[:end] + b',"notes":"' + b"x" * (100 * 1024 * 1024) + b'"' + month[end:])
    page.pick([big])
    status, want, _ = native.page([], big)
    got = page.shown()
    check("hostile, a 100 MB month: capacity_view's page", status == 0 and page.same(got, want),
          page.messages())
    os.remove(big)

    # 1,000 files at once: the overview of capacity_view -o over all of them.
    many = os.path.join(hostile, "many")
    os.makedirs(many)
    with open(good, "rb") as f:
        month = f.read()
    paths = []
    for i in range(1000):
        path = os.path.join(many, f"m{i:04}.json")
        with open(path, "wb") as f:
            f.write(month if i % 100 == 0 else b"not a month %d" % i)
        paths.append(path)
    page.pick(paths)
    done = native.run(native.view, ["-o", os.path.join(work, "many-out"), "--"] + [os.path.basename(p) for p in paths], many)
    index = page.shown()
    want = open(os.path.join(work, "many-out", "index.html"), encoding="utf-8").read()
    check("hostile, 1,000 files: capacity_view -o's overview", page.same(index, want))
    check("hostile, 1,000 files: the page names the first three and counts the others",
          page.shown_files() == "Shown: m0000.json, m0001.json, m0002.json and 997 more", str(page.shown_files()))
    check("hostile, 1,000 files: capacity_view's lines for the 990 that are no month",
          done.stderr.decode().strip() in page.messages())

    # A file name that is markup stays text, in the page's own lines and in
    # the frame.
    marked = os.path.join(hostile, '<img src=x onerror=alert(1)>.json')
    shutil.copy(good, marked)
    page.pick([marked])
    status, want, _ = native.page([], marked)
    check("hostile, a file name that is markup: shown as text",
          status == 0 and page.same(page.shown(), want)
          and os.path.basename(marked) in page.driver.find_element(By.ID, "status").text
          and page.js("return document.querySelectorAll('img').length + "
                      "document.getElementById('view').contentDocument.querySelectorAll('img').length") == 0,
          page.driver.find_element(By.ID, "status").text)

    # After all of that the page still works.
    check_page_of_file(page, native, "after the hostile files", good, "", "")


def weekdays_twice(ward, work):
    """The ward month with its first template's weekdays given twice, under
    two spellings of the key: the tool reads the month, since the reader
    takes one of them, but refuses to change the days of that template.
    Returns the file written into work."""
    twice = os.path.join(work, "ward-weekdays-twice.json")
    with open(ward, encoding="utf-8") as f:
        text = f.read()
    with open(twice, "w", encoding="utf-8") as f:
        f.write(text.replace('"zst_day_mask": 127,', '"zst_day_mask": 127, "ZST_DAY_MASK": 127,', 1))
    return twice


def check_what_if(page, native, ward, work):
    """The what-if panel through its own controls: the month's users,
    templates and roles to pick from, each field starting from what the month
    holds; each change is capacity_view -what-if's page of the changes so
    far; the changed month downloaded is -changed-month's bytes and
    capacity_analysis assesses it to the figures shown; a refused change
    changes nothing; undo one, undo all."""
    page.set_options("", "")
    page.pick([ward])
    check("what if: the panel is offered for a month",
          page.js("return !document.getElementById('what-if-panel').hidden"))

    # What the panel offers, worked out here from the month's own JSON.
    with open(ward, encoding="utf-8") as f:
        month = json.load(f)["payload"]
    users = month["users"]
    templates = month["shift_templates"]
    roles = sorted({r for u in users for r in u["roles"]}
                   | {c["role_id"] for t in templates
                      for c in t.get("zst_must_have_roles", []) + t.get("zst_nice_to_have_roles", [])})
    offered = {name: page.options(name) for name in ("user", "template", "role", "roles")}
    check("what if: every user offered as its id and name",
          offered["user"] == [[f"{u['user_id']} {u['name']}", str(u["user_id"])] for u in users],
          str(offered["user"][:3]))
    check("what if: every template offered as its id, name and clock times",
          offered["template"] == [[f"{t['zst_id']} {t['zst_name']} {t['zst_start_time']}\u2013{t['zst_end_time']}",
                                   str(t["zst_id"])] for t in templates], str(offered["template"][:3]))
    check("what if: the month's roles offered, ascending",
          offered["role"] == offered["roles"] == [[str(r), str(r)] for r in roles], str(offered["role"]))

    def user_of(user_id):
        return next(u for u in users if u["user_id"] == user_id)

    def template_of(zst_id):
        return next(t for t in templates if t["zst_id"] == zst_id)

    def count_of(zst_id, key, role):
        return next((c["count"] for c in template_of(zst_id).get(key, []) if c["role_id"] == role), 0)

    def listed():
        return page.js("return [...document.querySelectorAll('#change-list li')].map(li => li.dataset.change)")

    def said():
        return page.js("return [...document.querySelectorAll('#change-list li .change')].map(c => c.textContent)")

    def native_what_if(changes, out=None, gaps=False):
        args = ["-what-if", ";".join(changes)] + (["-changed-month", out] if out else []) \
            + (["-close-gaps"] if gaps else [])
        return native.page(args, ward)

    def body_from_overall(text):
        parsed = page.js("return new DOMParser().parseFromString(arguments[0], 'text/html')"
                         ".documentElement.outerHTML;", text)
        return masked(parsed[parsed.find('<section id="overall">'):])

    # Each kind: the fields it shows, what they hold once the user or
    # template is chosen (the month's values), what is then typed or ticked,
    # and the change the page must give capacity_view for it.
    cases = [
        ("add", {"role": "1"}, {"people": "1", "hours": "38.5"}, {"people": "2"}, "add:1:2"),
        ("add", {"role": "2"}, {"hours": "38.5"}, {"people": "1", "hours": "20"}, "add:2:1:20"),
        ("hours", {"user": "202"}, {"hours": str(user_of(202)["required_hours_per_week"])},
         {"hours": "30"}, "hours:202:30"),
        ("roles", {"user": "203"}, {"roles": [str(r) for r in user_of(203)["roles"]]},
         {"roles": ["1", "2"]}, "roles:203:1,2"),
        ("drop-user", {"user": "204"}, {}, {}, "drop-user:204"),
        ("required", {"template": "1", "role": "1"},
         {"count": str(count_of(1, "zst_must_have_roles", 1))}, {"count": "2"}, "required:1:1:2"),
        ("optional", {"template": "1", "role": "2"},
         {"count": str(count_of(1, "zst_nice_to_have_roles", 2))}, {"count": "0"}, "optional:1:2:0"),
        ("days", {"template": "2"},
         {"days": [bool(template_of(2)["zst_day_mask"] >> bit & 1) for bit in range(7)]},
         {"days": [True] * 5 + [False] * 2}, "days:2:31"),
        ("drop-template", {"template": "4"}, {}, {}, "drop-template:4"),
    ]
    fields_of = {"add": ["role", "people", "hours"], "hours": ["user", "hours"], "roles": ["user", "roles"],
                 "drop-user": ["user"], "required": ["template", "role", "count"],
                 "optional": ["template", "role", "count"], "days": ["template", "days"],
                 "drop-template": ["template"]}
    made = []
    for kind, chosen, prefilled, typed, change in cases:
        page.choose_kind(kind)
        check(f"what if: {kind} shows its own fields, labelled", page.visible_fields() == fields_of[kind],
              str(page.visible_fields()))
        for name, value in chosen.items():
            page.choose(name, value)
        got = {name: page.field(name) for name in prefilled}
        check(f"what if: {kind} starts from the month's values", got == prefilled, f"{got} against {prefilled}")
        for name, value in typed.items():
            page.set_field(name, value)
        page.apply_change()
        made.append(change)
        status, expected, err = native_what_if(made)
        check(f"what if: after {kind}, the frame shows capacity_view -what-if's page of {change}",
              listed() == made and status == 0 and page.same(page.shown(), expected),
              f"{listed()} {err}{page.messages()}")

    # The list says each change in the words of the changed month's page,
    # and no change code is shown anywhere.
    status, expected, _ = native_what_if(made)
    words = [html.unescape(w) for w in re.findall(r'<li id="change-[0-9]+">(.*?)</li>', expected)]
    check("what if: the list of changes says each in words, as the changed month's page does",
          len(words) == len(made) and said() == words, f"{said()} against {words}")
    check("what if: the weekdays of a template are named",
          "Template 2 runs on Mon, Tue, Wed, Thu, Fri" in said(), str(said()))
    codes = CHANGE_CODE.findall(page.visible_text())
    check("what if: no change code is shown", codes == [], str(codes))
    undo = page.js("return [...document.querySelectorAll('#change-list button.undo')].map(b => b.getAttribute('aria-label'))")
    check("what if: each undo is named by its change in words",
          undo == ["Undo: " + w for w in words], str(undo[:2]))

    # The lists are then the changed month's: the people added are offered
    # and can be changed in turn, the user left out is not.
    added = [str(max(u["user_id"] for u in users) + i) for i in (1, 2, 3)]
    offered_users = [value for _, value in page.options("user")]
    check("what if: after changes the users offered are the changed month's",
          offered_users == [str(u["user_id"]) for u in users if u["user_id"] != 204] + added,
          str(offered_users[-5:]))
    page.choose_kind("hours")
    page.choose("user", added[0])
    check("what if: an added person starts from the hours added with", page.field("hours") == "38.5",
          page.field("hours"))
    page.set_field("hours", "10")
    page.apply_change()
    made.append(f"hours:{added[0]}:10")
    status, expected, err = native_what_if(made)
    check("what if: an added person's hours changed is capacity_view -what-if's page",
          listed() == made and status == 0 and page.same(page.shown(), expected),
          f"{listed()} {err}{page.messages()}")

    # The download: -changed-month's bytes, which capacity_analysis assesses
    # to the figures the frame shows.
    changed = os.path.join(work, "ward.changed.json")
    native_what_if(made, changed)
    got = page.download("ward-march-2024.changed.json")
    check("what if: the changed month downloaded is capacity_view -changed-month's",
          got is not None and got == open(changed, "rb").read())
    if got is not None:
        report = os.path.join(work, "ward.changed.report.json")
        with open(report, "wb") as f:
            f.write(native.run(native.analysis, [], work, got).stdout)
        status, from_report, _ = native.page([], report)
        check("what if: capacity_analysis's report of the download gives the figures shown",
              status == 0 and body_from_overall(page.shown()) == body_from_overall(from_report))

    # The keyboard alone: from the kind, Tab reaches the kind's fields in
    # order, then the button.
    def tab_order(kind, presses):
        page.choose_kind(kind)
        page.js("document.getElementById('change-kind').focus()")
        reached = []
        for _ in range(presses):
            ActionChains(page.driver).send_keys(Keys.TAB).perform()
            reached.append(page.js("return document.activeElement.id"))
        return reached

    reached = tab_order("required", 4)
    check("what if: Tab reaches the template, role and count, then the button",
          reached == ["change-template", "change-role", "change-count", "change-apply"], str(reached))
    reached = tab_order("days", 9)
    check("what if: Tab reaches the template, the seven weekdays, then the button",
          reached == ["change-template"] + [f"day-{d}" for d in ("mon", "tue", "wed", "thu", "fri", "sat", "sun")]
          + ["change-apply"], str(reached))

    # A typed number that would read as two values is not run at all.
    before = page.shown()
    page.choose_kind("hours")
    page.choose("user", "202")
    page.set_field("hours", "30;drop-user:201")
    page.apply_change()
    check("what if: a number holding ';' is refused by the page, nothing run",
          "Weekly hours takes one number" in page.messages() and listed() == made
          and page.shown() == before, page.messages())

    # Undo one (the first), then all.
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
    page.driver.find_element(By.CSS_SELECTOR, "#change-list button.undo").click()
    page.wait_idle()
    status, expected, _ = native_what_if(made[1:])
    check("what if: undo takes back one change", listed() == made[1:] and page.same(page.shown(), expected))
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
    page.driver.find_element(By.ID, "undo-all").click()
    page.wait_idle()
    status, expected, _ = native.page([], ward)
    check("what if: undo all returns every figure to the original",
          listed() == [] and page.same(page.shown(), expected))
    check("what if: no changed month to download without changes",
          page.download_names("changed") == [], str(page.download_names("changed")))

    # Close the gaps: the closures capacity_view -close-gaps finds, in its
    # words, one click each; the ward's required demand is covered, so only
    # closures of all demand are offered.
    page.click("close-gaps")
    status, expected, _ = native.page(["-close-gaps"], ward)
    closures = [html.unescape(w) for w in re.findall(r'<li data-demand="all" data-change="[^"]*">(.*?)</li>', expected)]
    offered = page.js("return [...document.querySelectorAll('#gap-list li')].map(li => li.firstChild.textContent.trim())")
    check("what if: close the gaps offers the closures in words",
          len(closures) == 2 and offered == closures, f"{offered} against {closures}")
    check("what if: each closure has its button, no change code on it",
          page.js("return [...document.querySelectorAll('#gap-list button.apply-gap')].map(b => b.textContent)")
          == ["Apply", "Apply"])
    check("what if: close the gaps says that required demand is covered",
          page.driver.find_element(By.ID, "gaps-said").text == "Required demand is covered."
          and not page.driver.find_element(By.ID, "close-required").is_displayed()
          and page.driver.find_element(By.ID, "close-all").is_displayed(),
          page.driver.find_element(By.ID, "gaps-said").text)
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
    page.driver.find_element(By.CSS_SELECTOR, "#gap-list button.apply-gap").click()
    page.wait_idle()
    status, expected, _ = native_what_if(["add:1:2"], gaps=True)
    check("what if: one click applies a closure, and the gaps left are shown",
          listed() == ["add:1:2"] and page.same(page.shown(), expected))
    page.click("undo-all")
    page.click("close-gaps")
    page.click("close-all")
    status, expected, _ = native_what_if(["add:1:2", "add:2:1"], gaps=True)
    check("what if: one click applies every closure of all demand",
          listed() == ["add:1:2", "add:2:1"] and page.same(page.shown(), expected), str(listed()))
    check("what if: after it every demand is covered and nothing is left to close",
          page.driver.find_element(By.ID, "gaps-said").text == "Required and optional demand are covered."
          and page.js("return document.querySelectorAll('#gap-list li').length") == 0,
          page.driver.find_element(By.ID, "gaps-said").text)
    page.click("undo-all")

    # Refused by the program; the page and the list of changes stay as
    # they were.
    page.pick([weekdays_twice(ward, work)])
    page.choose_kind("add")
    page.choose("role", "1")
    page.apply_change()
    before = page.shown()
    page.choose_kind("days")
    page.choose("template", "1")
    page.set_field("days", [True] * 5 + [False] * 2)
    page.apply_change()
    check("what if: a change the month cannot take is refused with capacity_view's words",
          "refused" in page.messages() and '"zst_day_mask" more than once' in page.messages()
          and listed() == ["add:1:1"], page.messages())
    check("what if: a refused change changes nothing", page.shown() == before)


def check_close_gaps(page, native, ward, work):
    """A month short of required demand in two roles: close the gaps, then
    one click applies every closure of required demand, which gives
    capacity_view -what-if's page of those changes, and the page says that
    required demand is covered."""
    with open(ward, encoding="utf-8") as f:
        month = json.load(f)
    month["payload"]["users"] = [u for u in month["payload"]["users"]
                                 if u["user_id"] not in (201, 202, 203, 205, 206, 207, 211, 212)]
    path = os.path.join(work, "short-staffed.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(month, f)
    page.pick([path])
    page.click("close-gaps")
    _, expected, _ = native.page(["-close-gaps"], path)
    required = re.findall(r'<li data-demand="required" data-change="([^"]+)">', expected)
    check("close the gaps: the month is short of required demand in two roles", len(required) == 2, str(required))
    check("close the gaps: the page says how many roles are short of required demand",
          page.driver.find_element(By.ID, "gaps-said").text == "2 roles are short of required demand.",
          page.driver.find_element(By.ID, "gaps-said").text)
    button = page.driver.find_element(By.ID, "close-required")
    check("close the gaps: one button closes every gap in required demand",
          button.is_displayed() and button.text == "Close every gap in required demand", button.text)
    page.click("close-required")
    listed = page.js("return [...document.querySelectorAll('#change-list li')].map(li => li.dataset.change)")
    status, expected, err = native.page(["-what-if", ";".join(required), "-close-gaps"], path)
    check("close the gaps: one click applies every closure of required demand",
          listed == required and status == 0 and page.same(page.shown(), expected), f"{listed} {err}")
    check("close the gaps: the page then says that required demand is covered",
          page.driver.find_element(By.ID, "gaps-said").text == "Required demand is covered."
          and not page.driver.find_element(By.ID, "close-required").is_displayed(),
          page.driver.find_element(By.ID, "gaps-said").text)
    check("close the gaps: the changed month's required coverage is 100%",
          '<th scope="row">Required coverage</th><td class="num">100%</td>' in expected)
    codes = CHANGE_CODE.findall(page.visible_text())
    check("close the gaps: no change code is shown", codes == [], str(codes))


def check_long_lists(page, native, ward, work):
    """A month with more users than one list shows: the first of them, how
    many there are, and a search box that finds the one wanted, whose
    change is then capacity_view -what-if's."""
    with open(ward, encoding="utf-8") as f:
        month = json.load(f)
    extra = [{"user_id": 1000 + i, "name": f"Extra {i:04}", "roles": [1], "required_hours_per_week": 20}
             for i in range(1100)]
    month["payload"]["users"] += extra
    path = os.path.join(work, "long-lists.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(month, f)
    total = len(month["payload"]["users"])
    page.pick([path])
    page.choose_kind("hours")
    users = page.options("user")
    check("long lists: the first 1,000 users shown, and how many there are",
          len(users) == 1000 and users[0] == ["201 Anna Becker", "201"]
          and page.js("return document.getElementById('change-user-shown').textContent")
          == f"1,000 of {total:,} shown: search to narrow", str(len(users)))
    find = page.driver.find_element(By.ID, "find-user")
    check("long lists: the search box is shown and labelled",
          find.is_displayed() and find.get_attribute("aria-label") != "")
    find.send_keys("extra 1099")
    check("long lists: the search finds the user by name, in any case",
          page.options("user") == [["2099 Extra 1099", "2099"]], str(page.options("user")[:3]))
    check("long lists: the found user's hours are filled in", page.field("hours") == "20", page.field("hours"))
    page.set_field("hours", "10")
    page.apply_change()
    status, expected, err = native.page(["-what-if", "hours:2099:10"], path)
    check("long lists: the found user's change is capacity_view -what-if's",
          status == 0 and page.same(page.shown(), expected), err + page.messages())


def check_hostile_names(page, ward, work):
    """A user's and a template's name that are markup show as text in the
    panel's lists, and nothing of them becomes an element."""
    with open(ward, encoding="utf-8") as f:
        month = json.load(f)
    name = '<img src=x onerror="document.title=1">'
    template = '<b id="evil">Early</b>'
    month["payload"]["users"][0]["name"] = name
    month["payload"]["shift_templates"][0]["zst_name"] = template
    path = os.path.join(work, "hostile-names.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(month, f)
    page.pick([path])
    users = page.options("user")
    templates = page.options("template")
    check("hostile names: the user's name is its text in the list",
          bool(users) and users[0] == [f"201 {name}", "201"], str(users[:1]))
    check("hostile names: the template's name is its text in the list",
          bool(templates) and templates[0] == [f"1 {template} 06:00\u201314:00", "1"], str(templates[:1]))
    check("hostile names: no element made of them",
          page.js("return document.querySelectorAll('img, #evil').length === 0"
                  " && document.getElementById('view').contentDocument.querySelectorAll('img, #evil').length === 0"
                  " && document.title.startsWith('Capacity')"))


def check_keyboard(page):
    """From the first picker, the Tab key alone reaches the other picker,
    the options, the What-if panel and, below the page, the downloads'
    heading, collapsed, in that order; Enter opens it and Tab reaches the
    report."""
    page.js("document.getElementById('downloads-box').open = false;"
            "document.getElementById('files').focus()")
    reached = ["files"]
    for _ in range(300):
        ActionChains(page.driver).send_keys(Keys.TAB).perform()
        reached.append(page.js("const e = document.activeElement;"
                               "return e.tagName === 'SUMMARY' ? 'summary' : e.id || e.className;"))
        if reached[-1] == "summary":
            break
    check("keyboard: Tab reaches the pickers, options, the What-if panel, then the downloads' heading",
          reached[:6] == ["files", "folder", "run-id", "reserve-pct", "apply", "change-kind"]
          and reached[-1] == "summary", str(reached[:8] + ["…"] + reached[-3:]))
    ActionChains(page.driver).send_keys(Keys.ENTER).perform()
    ActionChains(page.driver).send_keys(Keys.TAB).perform()
    check("keyboard: Enter opens the downloads and Tab reaches the report",
          page.js("return document.getElementById('downloads-box').open"
                  " && document.activeElement.className === 'report'"))


def english_patterns(catalogue):
    """For every message of the catalogue whose German differs from its
    English, a pattern of the English text: its words as written, any text
    where a placeholder stands, whole words at both ends (a key's name such
    as required_hours_per_week is one word)."""
    import polib  # Debian's python3-polib, which the build needs as well

    patterns = []
    for entry in polib.pofile(catalogue):
        if entry.obsolete or not entry.msgid:
            continue
        pairs = [(entry.msgid, entry.msgstr)] if not entry.msgid_plural else \
            [(entry.msgid, entry.msgstr_plural.get(0, "")), (entry.msgid_plural, entry.msgstr_plural.get(1, ""))]
        for english, german in pairs:
            parts = re.split(r"\{[0-9]+\}", english)
            if english == german or not re.search("[A-Za-z]{2}", "".join(parts)):
                continue
            body = ".+?".join(re.escape(p) for p in parts)
            patterns.append((english, re.compile(r"(?<![A-Za-z_])" + body + r"(?![A-Za-z_])")))
    return patterns


# A text the page's modules mark for the catalogue: t('…'), tn('…', …) or
# tc('context', '…'), in single or double quotes.
MARKED = re.compile(r"""\b(?:tn?\(|tc\((?:'[^']*'|"[^"]*"),\s*)('(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*")""")


def marked_texts(source):
    """Every text marked in web/page/src, as its English (the quotes and
    escapes undone)."""
    texts = set()
    folder = os.path.join(source, "web", "page", "src")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".js"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts |= {literal[1:-1].replace("\\'", "'").replace('\\"', '"')
                          for literal in MARKED.findall(f.read())}
    return texts


def page_words(page):
    """What a person reads: the page's visible text, its title, the names and
    hints its controls carry and the kinds of change its list offers, and the
    same of the month's page in the frame. Left out of the frame's page are
    only the texts that are not ours to translate: the run id, the report's
    own texts (an assumption's English before its meaning, the data issues),
    the month's own lines in the excerpts and, for the data team, a
    finding's code and pointer."""
    return page.js("""
        const named = (doc) => [...doc.querySelectorAll('[aria-label], [placeholder], [title]')]
          .filter(e => e.id !== 'view').flatMap(e => ['aria-label', 'placeholder', 'title']
            .map(a => e.getAttribute(a)).filter(v => v));
        const kinds = [...document.querySelectorAll('#change-kind option')].map(o => o.textContent);
        const text = [document.title, document.body.innerText, ...named(document), ...kinds];
        const view = document.getElementById('view');
        if (!view.hidden && view.contentDocument && view.contentDocument.body) {
          const doc = view.contentDocument;
          const theirs = new Set([...doc.querySelectorAll(
            '#run-id, #issues td.text, pre.excerpt, .details code')]);
          for (const li of doc.querySelectorAll('#assumptions li')) {
            if (li.firstChild && li.firstChild.nodeType === Node.TEXT_NODE) theirs.add(li.firstChild);
          }
          const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
          const shown = [];
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            let inTheirs = false;
            for (let at = node; at && at !== doc.body; at = at.parentNode) {
              if (theirs.has(at)) { inTheirs = true; break; }
            }
            if (!inTheirs) shown.push(node.textContent);
          }
          const runId = doc.getElementById('run-id');
          const title = runId ? doc.title.split(runId.textContent).join(' ') : doc.title;
          text.push(title, ...shown, ...named(doc));
        }
        return text.join('\\n');""")


def check_german(capacity_html, build, source, work):
    """capacity.html in a Chromium whose reader reads German: the controls,
    the ward month's page, its What if and close the gaps in German, no
    English text of the catalogue left on the page, the machine outputs as
    in English; the switch, reached by keyboard, redraws the page in English
    from the bytes already held (the picked file is gone by then) and back."""
    work = os.path.join(work, "german")
    os.makedirs(work)
    german = Native(build, "de")
    english = Native(build, "en")
    patterns = english_patterns(os.path.join(source, "po", "de.po"))
    import polib
    catalogue = {e.msgid for e in polib.pofile(os.path.join(source, "po", "de.po")) if not e.obsolete}
    marked = marked_texts(source)
    check("german: every text the page's modules mark is in the catalogue (xgettext read them all)",
          len(marked) > 80 and marked <= catalogue, str(sorted(marked - catalogue)[:5]))
    check("german: the catalogue has messages whose German differs", len(patterns) > 100, str(len(patterns)))

    def english_left(where):
        text = page_words(page)
        left = [english for english, pattern in patterns if pattern.search(text)]
        check(f"german: no English text of the catalogue on the page {where}", left == [], str(left[:5]))

    def controls():
        return page.js("""
            const text = (s) => document.querySelector(s).textContent;
            return [document.documentElement.lang, document.title.split(' ')[0], text('label[for=files]'),
                    text('#close-gaps'), text('label[for=language]'), document.getElementById('language').value];""")

    def listed():
        return page.js("return [...document.querySelectorAll('#change-list li')].map(li => li.dataset.change)")

    def said():
        return page.js("return [...document.querySelectorAll('#change-list li .change')].map(c => c.textContent)")

    page = Page(capacity_html, os.path.join(work, "downloads"), "de")
    try:
        check("german: Chromium tells the page that its reader reads German",
              page.js("return navigator.languages[0]") == "de-DE", page.js("return navigator.languages"))
        check("german: the controls are German", controls() == ["de", "Kapazität", "Dateien", "Lücken schließen",
                                                                 "Sprache", "de"], str(controls()))
        check("german: the page, hidden while it starts, is shown once it is German",
              page.js("return getComputedStyle(document.body).visibility") == "visible")
        check("german: the status line is German",
              page.driver.find_element(By.ID, "status").text == "Bereit: Wählen Sie Dateien oder ziehen Sie sie hierher.",
              page.driver.find_element(By.ID, "status").text)
        english_left("before a pick")

        ward = os.path.join(work, "ward-march-2024.json")
        shutil.copy(os.path.join(source, "examples", "ward-march-2024.json"), ward)
        page.pick([ward])
        status, expected, err = german.page([], ward)
        check("german: the ward month's page is capacity_view's German page",
              status == 0 and page.same(page.shown(), expected), err + page.messages())
        check("german: the page names what it shows in German",
              page.driver.find_element(By.ID, "status").text == "Die Seite zu ward-march-2024.json"
              and page.shown_files() == "Angezeigt: ward-march-2024.json",
              page.driver.find_element(By.ID, "status").text + " / " + str(page.shown_files()))
        english_left("with the ward month")

        # What never changes with the language: the report, the CSV files.
        got = page.download("ward-march-2024.report.json") or b""
        want = english.report([], ward)
        check("german: the report downloaded is the tool's, byte for byte (createdAtISO aside)",
              want and CREATED_AT.sub(b"", got) == CREATED_AT.sub(b"", want))
        make = page.driver.find_element(By.CSS_SELECTOR, "#download-list button.make-csv")
        check("german: the CSV button is German", make.text == "CSV-Dateien", make.text)
        make.click()
        WebDriverWait(page.driver, WAIT).until(
            lambda d: d.execute_script("return document.querySelectorAll('#download-list button.csv').length") > 0)
        tables = english.tables([], [ward], os.path.join(work, "tables"))
        check("german: the CSV files are those of English, column names and all",
              tables and all(page.download(name) == data for name, data in tables.items()))
        english_left("with the CSV files offered")

        # A change and close the gaps, in German.
        page.choose_kind("add")
        page.choose("role", "1")
        page.set_field("people", "2")
        page.apply_change()
        status, expected, err = german.page(["-what-if", "add:1:2"], ward)
        words = [html.unescape(w) for w in re.findall(r'<li id="change-[0-9]+">(.*?)</li>', expected)]
        check("german: a change gives capacity_view's German page of it, listed in its words",
              listed() == ["add:1:2"] and said() == words and page.same(page.shown(), expected),
              f"{said()} {err}{page.messages()}")
        changed = os.path.join(work, "ward.changed.json")
        english.page(["-what-if", "add:1:2", "-changed-month", changed], ward)
        check("german: the changed month downloaded is the same bytes as in English",
              page.download("ward-march-2024.changed.json") == open(changed, "rb").read())
        page.click("close-gaps")
        check("german: close the gaps says in German that required demand is covered",
              page.driver.find_element(By.ID, "gaps-said").text == "Der Pflichtbedarf ist gedeckt.",
              page.driver.find_element(By.ID, "gaps-said").text)
        codes = CHANGE_CODE.findall(page.visible_text())
        check("german: no change code is shown", codes == [], str(codes))
        english_left("with a change and the gaps")

        # The switch: just before the pickers, reached by Shift+Tab from the
        # first; the picked file is gone, so what is shown comes from the
        # bytes the page holds.
        os.remove(ward)
        page.js("document.getElementById('files').focus()")
        ActionChains(page.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        check("german: the language switch is reached by keyboard",
              page.js("return document.activeElement.id") == "language", page.js("return document.activeElement.id"))
        page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        ActionChains(page.driver).send_keys(Keys.DOWN).perform()
        page.wait_idle()
        check("german: the switch gives English controls",
              controls() == ["en", "Capacity", "Files", "Close the gaps", "Language", "en"], str(controls()))
        check("german: the focus stays on the switch", page.js("return document.activeElement.id") == "language",
              page.js("return document.activeElement.id"))
        shutil.copy(os.path.join(source, "examples", "ward-march-2024.json"), ward)
        status, expected, err = english.page(["-what-if", "add:1:2", "-close-gaps"], ward)
        os.remove(ward)
        words = [html.unescape(w) for w in re.findall(r'<li id="change-[0-9]+">(.*?)</li>', expected)]
        check("german: after the switch the page is capacity_view's English page of the same change",
              listed() == ["add:1:2"] and said() == words and page.same(page.shown(), expected),
              f"{said()} {err}{page.messages()}")
        check("german: after the switch the gaps are said in English, nothing read again",
              page.driver.find_element(By.ID, "gaps-said").text == "Required demand is covered."
              and page.shown_files() == "Shown: ward-march-2024.json" and page.messages() == "",
              page.driver.find_element(By.ID, "gaps-said").text + page.messages())
        page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        Select(page.driver.find_element(By.ID, "language")).select_by_value("de")
        page.wait_idle()
        check("german: switched back, the controls are German again",
              controls() == ["de", "Kapazität", "Dateien", "Lücken schließen", "Sprache", "de"], str(controls()))
        english_left("switched back")

        # A rejected month: capacity_view's German lines, the page's own words German.
        rejected = os.path.join(source, "tests", "view", "december-2024-rejected.json")
        page.pick([rejected])
        status, _, err = german.page([], rejected)
        check("german: a rejected month gives capacity_view's lines of a German reader and no page",
              status == 2 and err.strip() in page.messages() and page.shown() is None, page.messages())
        check("german: the status line says so in German",
              page.driver.find_element(By.ID, "status").text
              == "december-2024-rejected.json ergibt keine Seite: siehe Meldungen.",
              page.driver.find_element(By.ID, "status").text)
        page.pick([os.path.join(source, "examples", "ward-march-2024.json")])

        # Plural forms: a folder of twelve months and one of a single month.
        page.pick([os.path.join(source, "tests", "view", "year-2024")], folder=True)
        check("german: twelve files in the plural",
              page.shown_files() == "Angezeigt: year-2024 (12 Dateien)"
              and page.driver.find_element(By.ID, "status").text == "Die Übersicht über 12 Dateien",
              str(page.shown_files()) + " / " + page.driver.find_element(By.ID, "status").text)
        single = os.path.join(work, "one-month")
        os.makedirs(single)
        shutil.copy(os.path.join(source, "tests", "view", "year-2024", "01.json"), single)
        page.pick([single], folder=True)
        check("german: one file in the singular",
              page.shown_files() == "Angezeigt: one-month (1 Datei)"
              and page.driver.find_element(By.ID, "status").text == "Die Übersicht über 1 Datei",
              str(page.shown_files()) + " / " + page.driver.find_element(By.ID, "status").text)
        page.pick([os.path.join(source, "examples", "ward-march-2024.json")])

        # Numbers in fields are in German form, and read as such.
        page.choose_kind("hours")
        page.choose("user", "202")
        check("german: a user's hours are filled in with a decimal comma", page.field("hours") == "38,5",
              page.field("hours"))
        page.set_field("hours", "20,5")
        page.apply_change()
        check("german: hours typed with a decimal comma are the change's hours",
              listed() == ["hours:202:20.5"], str(listed()) + page.messages())
        check("german: no console message", page.console() == [], "; ".join(page.console()))
    except TimeoutException:
        check("german: the page answers", False, f"nothing shown within {WAIT} s; status: "
              + page.driver.find_element(By.ID, "status").text)
    finally:
        page.driver.quit()


def main(argv):
    started = browser_checks.start(argv, __doc__, "page-")
    if isinstance(started, int):
        return started
    html, build, source, work = started
    native = Native(build)
    examples = os.path.join(source, "examples")
    view_cases = os.path.join(source, "tests", "view")
    ward = os.path.join(examples, "ward-march-2024.json")
    page = Page(html, os.path.join(work, "downloads"))
    try:
        tzdata = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "tzdata"],
                                capture_output=True, text=True).stdout
        shown = page.driver.find_element(By.ID, "zone-version").text
        check("the zone data version of the build machine is shown", tzdata and shown == tzdata, shown)

        check_page_of_file(page, native, "a month", ward, "", "")
        check_page_of_file(page, native, "a month with findings",
                           os.path.join(view_cases, "december-2024-mistakes.json"), "ward-7", "0.15")
        check_page_of_file(page, native, "a report", os.path.join(examples, "ward-march-2024.report.json"), "", "")
        check("a report: nothing to download", page.download_names() == [], str(page.download_names()))
        check_downloads(page, native, ward, "ward-7", "0.15", work)
        check_what_if(page, native, ward, work)
        check_close_gaps(page, native, ward, work)
        check_hostile_names(page, ward, work)
        check_long_lists(page, native, ward, work)
        check_keyboard(page)
        check_rejected(page, native, os.path.join(view_cases, "december-2024-rejected.json"))
        check_overview(page, native, os.path.join(view_cases, "year-2024"), work)
        check_organisation(page, native, os.path.join(view_cases, "year-2024"), work)
        check_drop(page, native, os.path.join(view_cases, "year-2024"), work)
        check_hostile(page, native, work, ward)

        requests = page.network_requests()
        check("no network request", requests == [], "; ".join(requests))
        console = page.console()
        check("no console message", console == [], "; ".join(console))

        # The policy, not only the page's restraint: a request made from the
        # page's own context is refused before it reaches the network.
        refused = page.driver.execute_async_script("""
            const done = arguments[0];
            fetch('http://127.0.0.1:9/').then(() => done('fetched'), (e) => done(e.name));""")
        check("the policy refuses a fetch from the page", refused == "TypeError", refused)
        check("the refused fetch made no network request", page.network_requests() == [])
        check("the refusal is logged as the policy's",
              any("Content Security Policy" in line for line in page.console()))
    except TimeoutException:
        check("the page answers", False, f"nothing shown within {WAIT} s; status: "
              + page.driver.find_element(By.ID, "status").text + "; console: " + "; ".join(page.console()))
    finally:
        page.driver.quit()
    try:
        check_german(html, build, source, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return browser_checks.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
