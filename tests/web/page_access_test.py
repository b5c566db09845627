#!/usr/bin/python3
"""capacity.html's own controls as every reader meets them, in headless
Chromium (the helpers of page_test.py):
  - a folder's downloads: a tree of two departments that share a month and
    hold a rejected month gives one report per accepted month, named by
    department and month, listed by department under a collapsed heading
    below the page; the rejected month has capacity_view's line in place of
    a report; every report and the archive of all of them saved once, each
    under its own name, each capacity_analysis's report of its month;
    a report that cannot be made adds its message after those before;
  - axe-core (scripts/setup tests installs it) finds no violation of WCAG
    2.1 A or AA in the page's own document in every state: empty, with a
    month, a What-if change, a rejected month, a year and an organisation,
    and in German with a month, the downloads closed and open;
  - the keyboard alone makes a What-if change and undoes it, every control
    on the way with its focus drawn; the busy state, the result and a
    refusal are said in the live region, and the focus moves to the
    result's heading;
  - printed to PDF on A4 (pdftotext): the month from the first sheet on,
    none of the page's own controls, every figure of capacity_view's page,
    and the file name, run id and creation time at the foot of each sheet.

Usage: page_access_test.py CAPACITY_HTML NATIVE_BUILD_DIR SOURCE_DIR WORK_DIR

It prints one line per failure and ends with "N passed, N failed".
"""

import html
import io
import os
import re
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from page_test import CREATED_AT, WAIT, Native, Page, weekdays_twice  # noqa: E402
from browser_checks import AXE, axe_violations, check, printed, words  # noqa: E402
import browser_checks  # noqa: E402

from selenium.common.exceptions import WebDriverException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


def make_tree(source, work):
    """hospital/clinic/{2024-01,2024-02,copy-01}.json and
    hospital/ward/{01,12}.json: clinic and ward share January 2024, clinic
    gives it twice (copy-01.json), and ward's 12.json is rejected."""
    year = os.path.join(source, "tests", "view", "year-2024")
    tree = os.path.join(work, "hospital")
    layout = {("clinic", "2024-01.json"): os.path.join(year, "01.json"),
              ("clinic", "2024-02.json"): os.path.join(year, "02.json"),
              ("clinic", "copy-01.json"): os.path.join(year, "01.json"),
              ("ward", "01.json"): os.path.join(year, "01.json"),
              ("ward", "12.json"): os.path.join(source, "tests", "view", "december-2024-rejected.json")}
    for (department, name), origin in layout.items():
        os.makedirs(os.path.join(tree, department), exist_ok=True)
        shutil.copy(origin, os.path.join(tree, department, name))
    return tree


def check_folder_downloads(page, native, source, work):
    tree = make_tree(source, work)
    page.set_options("", "")
    page.pick([tree], folder=True)
    names = page.download_names()
    want = {"clinic-2024-01.report.json": "clinic/2024-01.json",
            "clinic-2024-02.report.json": "clinic/2024-02.json",
            "clinic-2024-01-copy-01.report.json": "clinic/copy-01.json",
            "ward-2024-01.report.json": "ward/01.json"}
    check("folder downloads: one report per accepted month, named by department and month,"
          " a month given twice by its file's name too",
          names == list(want), str(names))
    check("folder downloads: listed under a heading that starts collapsed, below the page",
          page.js("const box = document.getElementById('downloads-box');"
                  "return !box.open && box.tagName === 'DETAILS'"
                  " && (document.getElementById('view').compareDocumentPosition(box)"
                  "     & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;"))
    grouped = page.js("return [...document.querySelectorAll('#download-list > li.department')].map(d =>"
                      " [d.querySelector('.department-name').textContent,"
                      "  [...d.querySelectorAll('li')].map(i => i.querySelector('button')"
                      "    ? i.querySelector('button').textContent : 'rejected')]);")
    check("folder downloads: grouped by department, months in order, the rejected month in its place",
          grouped == [["clinic", ["clinic-2024-01.report.json", "clinic-2024-02.report.json",
                                  "clinic-2024-01-copy-01.report.json"]],
                      ["ward", ["ward-2024-01.report.json", "rejected"]]], str(grouped))
    status, _, said = native.page([], os.path.join(tree, "ward", "12.json"))
    line = page.js("const r = document.querySelector('#download-list li.rejected');"
                   "return r ? r.textContent : '';")
    check("folder downloads: the rejected month shows capacity_view's line about it, and no report",
          status == 2 and said.strip() != "" and said.strip().split(":", 1)[1] in line
          and line.startswith("hospital/ward/12.json:"), line)

    # Every download, then the archive: each file once, under its own name.
    saved = {}
    for name, path in want.items():
        saved[name] = page.download(name)
    for name, path in want.items():
        report = native.report([], os.path.join(tree, path))
        check(f"folder downloads: {name} is capacity_analysis's report of {path}",
              saved[name] is not None and CREATED_AT.sub(b"", saved[name]) == CREATED_AT.sub(b"", report))
    archive = page.download("hospital-reports.zip")
    check("folder downloads: the archive of all reports is offered and saved", archive is not None)
    if archive is not None:
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            entries = z.namelist()
            check("folder downloads: the archive holds every report once, under its own name",
                  sorted(entries) == sorted(want), str(entries))
            for name in set(entries) & set(want):
                check(f"folder downloads: the archive's {name} is the one saved alone",
                      CREATED_AT.sub(b"", z.read(name)) == CREATED_AT.sub(b"", saved[name]))
    files = sorted(os.listdir(page.downloads))
    check("folder downloads: the downloads folder holds each file once, under its own name",
          sorted(set(want) | {"hospital-reports.zip"}) == [f for f in files if not f.endswith(".crdownload")],
          str(files))

    # A report that cannot be made says so after the messages before it.
    before = page.messages()
    page.set_options("", "not-a-fraction")
    button = page.js("return [...document.querySelectorAll('#download-list button')]"
                     ".find(b => b.textContent === 'ward-2024-01.report.json');")
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true'); arguments[0].focus()", button)
    button.send_keys(Keys.ENTER)
    WebDriverWait(page.driver, WAIT).until(lambda d: "cannot be made" in page.messages())
    after = page.messages()
    check("folder downloads: a report that cannot be made adds its message after the others",
          before != "" and after.startswith(before) and "ward-2024-01.report.json cannot be made" in after
          and "not-a-fraction" in after[len(before):], after[-300:])
    page.set_options("", "")


def keys(page, *sequence):
    """Presses keys on whatever has the focus, as a person at the keyboard."""
    ActionChains(page.driver).send_keys(*sequence).perform()


def focused(page):
    """The focused element's id (or class), and whether its focus is drawn:
    an outline of some width that is not 'none'."""
    return page.js("""
        const e = document.activeElement;
        const s = getComputedStyle(e);
        return [e.id || e.className || e.tagName.toLowerCase(), s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0];""")


def listen(page):
    """From now on, every text the live region takes is kept, in order."""
    page.js("""
        window.saidAloud = [];
        new MutationObserver(() => window.saidAloud.push(document.getElementById('status').textContent))
          .observe(document.getElementById('status'), {childList: true, characterData: true, subtree: true});""")


def heard(page):
    return page.js("return window.saidAloud")


def tab_until(page, wanted, backwards=False, most=60):
    """Tab (or Shift+Tab) until the element `wanted` has the focus; the ids
    passed on the way, each with whether its focus was drawn."""
    passed = []
    for _ in range(most):
        if backwards:
            ActionChains(page.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        else:
            keys(page, Keys.TAB)
        passed.append(focused(page))
        if passed[-1][0] == wanted:
            break
    return passed


def check_keyboard_what_if(page, native, source, work):
    """A What-if change made and undone with the keyboard alone: the focus
    drawn on every control on the way, the busy state and the result said in
    the live region, the focus on the result's heading after each; a change
    the program refuses is said there too."""
    ward = os.path.join(source, "examples", "ward-march-2024.json")
    page.set_options("", "")
    page.pick([ward])
    check("keyboard: after a pick the focus is on the result's heading",
          focused(page)[0] == "result-heading"
          and page.js("return document.getElementById('result-heading').tagName") == "H2",
          str(focused(page)))
    check("keyboard: the frame is as tall as its page, with no scrolling region of its own",
          page.js("const w = document.getElementById('view').contentWindow;"
                  "const e = w.document.documentElement;"
                  "return w.innerHeight === e.clientHeight && w.innerWidth === e.clientWidth"
                  " && e.scrollHeight <= e.clientHeight;"))
    check("keyboard: the live region is outside the part that is marked busy",
          page.js("const s = document.getElementById('status');"
                  "return s.getAttribute('role') === 'status' && s.getAttribute('aria-live') === 'polite'"
                  " && s.closest('[aria-busy]') === null;"))

    # Every control of the page, in the order shown, each with its focus
    # drawn (the frame's own links are the frame's page's; the page is
    # left to the browser after the last control).
    page.js("document.getElementById('downloads-box').open = true; document.getElementById('files').focus()")
    seen = [focused(page)]
    for _ in range(80):
        keys(page, Keys.TAB)
        now = focused(page)
        if now[0] in ("body", "files"):
            break
        seen.append(now)
    order = [name for name, _ in seen if name != "view"]
    blind = [name for name, drawn in seen if not drawn and name != "view"]
    check("keyboard: Tab reaches every control in the order shown, each with its focus drawn",
          order[:6] == ["files", "folder", "run-id", "reserve-pct", "apply", "change-kind"]
          and order[-4:] == ["summary", "report", "xlsx", "make-csv"]
          and order.index("change-apply") < order.index("close-gaps") < order.index("summary"), str(order))
    check("keyboard: no control without a drawn focus", blind == [], str(blind))
    page.js("document.getElementById('result-heading').focus()")

    # Back from the heading to the kind of change, then through its fields.
    path = tab_until(page, "change-kind", backwards=True)
    check("keyboard: Shift+Tab from the result reaches the What-if panel's first control",
          path[-1][0] == "change-kind", str(path))
    keys(page, Keys.HOME)  # "Add people", the first kind
    listen(page)
    path = [focused(page)]
    keys(page, Keys.TAB)
    path.append(focused(page))
    keys(page, Keys.HOME)  # role 1, the first role
    keys(page, Keys.TAB)
    path.append(focused(page))
    ActionChains(page.driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys("2").perform()
    keys(page, Keys.TAB)
    path.append(focused(page))  # the weekly hours, left as the month has them
    keys(page, Keys.TAB)
    path.append(focused(page))
    check("keyboard: the kind, role, number of people, hours and the button, each with its focus drawn",
          [p[0] for p in path] == ["change-kind", "change-role", "change-people", "change-hours", "change-apply"]
          and all(p[1] for p in path), str(path))
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
    keys(page, Keys.ENTER)
    page.wait_idle()
    status, want, _ = native.page(["-what-if", "add:1:2"], ward)
    check("keyboard: the change made by keys alone gives capacity_view -what-if's page",
          status == 0 and page.same(page.shown(), want), page.messages())
    said = heard(page)
    check("keyboard: the busy state, then the result, said in the live region",
          len(said) >= 2 and said[0].startswith("Working out") and said[-1].startswith("The page of"), str(said))
    check("keyboard: after the change the focus is on the result's heading, drawn",
          focused(page) == ["result-heading", True], str(focused(page)))

    # Undo, by keys: back to the change's own undo button.
    path = tab_until(page, "undo", backwards=True)
    check("keyboard: Shift+Tab from the result reaches the change's undo, its focus drawn",
          path[-1] == ["undo", True], str(path))
    listen(page)
    page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
    keys(page, Keys.ENTER)
    page.wait_idle()
    status, want, _ = native.page([], ward)
    check("keyboard: undo by keys alone returns the month's own page",
          status == 0 and page.same(page.shown(), want)
          and page.js("return document.querySelectorAll('#change-list li').length") == 0)
    check("keyboard: after the undo the result is said and the focus is on its heading",
          heard(page)[-1:] == ["The page of ward-march-2024.json"] and focused(page)[0] == "result-heading",
          str(heard(page)) + str(focused(page)))

    # A change the program refuses: the refusal is said in the live region.
    page.pick([weekdays_twice(ward, work)])
    page.choose_kind("days")
    page.choose("template", "1")
    listen(page)
    page.apply_change()
    check("keyboard: a refused change is said in the live region",
          any("refused" in line for line in heard(page)), str(heard(page)))


def check_print(page, native, source, work):
    """The month printed from the page: on A4, the month's verdict and facts
    on the first sheet, none of the page's own controls, every figure of
    capacity_view's page, and on every sheet a line with the file name, the
    run id and the creation time."""
    if not check("print: pdftotext is installed (scripts/setup tests: poppler-utils)",
                 shutil.which("pdftotext") is not None):
        return
    ward = os.path.join(source, "examples", "ward-march-2024.json")
    page.set_options("ward-7", "")
    page.pick([ward])
    _, sheets, size = printed(page.driver)
    created = page.js("return document.getElementById('view').contentDocument"
                      ".querySelector('time[datetime]').textContent")
    check("print: A4 sheets", "(A4)" in size and len(sheets) >= 2, f"{len(sheets)} sheets, {size}")
    first = words(sheets[0]) if sheets else ""
    verdict = words(page.js("return document.getElementById('view').contentDocument"
                            ".getElementById('verdict').textContent"))
    check("print: the month's verdict and facts start on the first sheet",
          first.startswith(verdict[:40]) and "March 2024" in first and "ward-7" in first, first[:200])
    everything = words(" ".join(sheets))
    for control in ("Pick a department month", "Options for months", "Apply the change", "What if",
                    "Downloads", "Undo all changes"):
        check(f"print: the page's own control '{control}' is left out", control not in everything)
    footer = f"ward-march-2024.json · run id ward-7 · created {created}"
    check("print: every sheet ends with the file name, run id and creation time",
          all(words(sheet).endswith(footer) for sheet in sheets), str([words(s)[-90:] for s in sheets]))
    _, want, _ = native.page(["-run-id=ward-7"], ward)
    figures = [html.unescape(f) for f in re.findall(r'<td class="num"[^>]*>([^<]+)</td>', want)]
    missing = [f for f in figures if f not in everything]
    check("print: every figure of capacity_view's page is on the sheets",
          figures != [] and missing == [], f"{len(missing)} of {len(figures)} missing: {missing[:10]}")
    page.set_options("", "")


def check_axe(page, native, source, work):
    """0 violations in every state of the page."""
    examples = os.path.join(source, "examples")
    views = os.path.join(source, "tests", "view")
    if not check("axe: axe-core is installed (scripts/setup tests)", os.path.exists(AXE), AXE):
        return
    page.driver.get(page.url)
    page.wait_idle()
    states = [("empty", None)]
    states.append(("with a month", lambda: page.pick([os.path.join(examples, "ward-march-2024.json")])))
    states.append(("with a What-if change", lambda: (page.choose_kind("add"), page.choose("role", "1"),
                                                     page.apply_change())))
    states.append(("with a rejected month",
                   lambda: page.pick([os.path.join(views, "december-2024-rejected.json")])))
    states.append(("with a year", lambda: page.pick([os.path.join(views, "year-2024")], folder=True)))
    states.append(("with an organisation", lambda: page.pick([make_tree(source, work)], folder=True)))

    def language(code):
        page.js("document.getElementById('main').setAttribute('aria-busy', 'true')")
        Select(page.driver.find_element(By.ID, "language")).select_by_value(code)
        page.wait_idle()
    states.append(("in German, with a month", lambda: (
        language("de"), page.pick([os.path.join(examples, "ward-march-2024.json")]))))
    for name, arrive in states:
        if arrive:
            arrive()
        for opened in (False, True):
            page.js("const b = document.getElementById('downloads-box'); b.open = arguments[0];", opened)
            found = axe_violations(page.driver, frames=False)
            check(f"axe: no WCAG 2.1 AA violation {name}" + (", the downloads open" if opened else ""),
                  found == [], "; ".join(found))
    check("axe: the German state is the page in German",
          page.js("return document.documentElement.lang") == "de")
    language("en")


def main(argv):
    started = browser_checks.start(argv, __doc__, "access-")
    if isinstance(started, int):
        return started
    html, build, source, work = started
    native = Native(build)
    page = Page(html, os.path.join(work, "downloads"))
    # axe-core and the print to PDF answer asynchronously; on a busy machine
    # they take longer than WebDriver's default of 30 s.
    page.driver.set_script_timeout(WAIT)
    try:
        check_folder_downloads(page, native, source, work)
        check_axe(page, native, source, work)
        check_keyboard_what_if(page, native, source, work)
        check_print(page, native, source, work)
    except WebDriverException as e:
        check("the page answers", False, f"{type(e).__name__}: {e.msg}; status: "
              + page.driver.find_element(By.ID, "status").text)
    finally:
        page.driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    return browser_checks.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
