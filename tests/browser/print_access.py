#!/usr/bin/python3
"""capacity_view's own pages on paper and for every reader, in headless
Chromium driven through chromedriver:
  - axe-core (scripts/setup tests installs it) finds no violation of WCAG
    2.1 A or AA (tags wcag2a, wcag2aa, wcag21a, wcag21aa) on the month page
    of a report, of a month with findings, of a What-if change with the
    gaps closed, on the year at a glance and its month pages, and on the
    organisation's page and a department's page;
  - each printed to PDF on A4 (Page.printToPDF, read back with poppler's
    pdftotext and pdfinfo): 1 to 12 sheets, the verdict and
    the overall figures on the first sheet, every number of the page's
    tables somewhere on the sheets, none of the page's links between pages,
    and at the foot of every sheet the file name, the run id and the
    creation time (an overview's title, for the overviews);
  - axe-core finds no violation either on the German month, findings,
    What-if and organisation pages (LANGUAGE=de), which declare their
    language as "de".
With KEEP_PNG=DIR in the environment, every sheet is also written as a PNG
(pdftoppm) into DIR, to be looked at.

Usage: print_access.py CAPACITY_VIEW SOURCE_DIR WORK_DIR

It prints one line per failure and ends with "N passed, N failed".
"""

import html
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import headless_chromium  # noqa: E402
from browser_checks import AXE, axe_violations, check, printed, words  # noqa: E402
import browser_checks  # noqa: E402

RUN_ID = "ward-7"


# --- The pages ---------------------------------------------------------------

def german_pages(view, source, work):
    """The pages a German reader gets, as (name, page file)."""
    examples = os.path.join(source, "examples")
    ward = os.path.join(examples, "ward-march-2024.json")
    env = dict(os.environ, LANGUAGE="de", LC_ALL="", LC_MESSAGES="", LANG="C.UTF-8")
    pages = []
    for name, args in (("German month", ["-run-id", RUN_ID, ward]),
                       ("German findings", [os.path.join(source, "tests", "view", "december-2024-mistakes.json")]),
                       ("German what-if", ["-run-id", RUN_ID, "-what-if", "add:1:2", "-close-gaps", ward]),
                       ("German organisation", [os.path.join(source, "tests", "organisation", "tree")])):
        out = os.path.join(work, name.replace(" ", "-") + ".html")
        with open(out, "wb") as f:
            done = subprocess.run([view, *args], stdout=f, stderr=subprocess.PIPE, env=env, timeout=120)
        if check(f"{name}: capacity_view writes the page", done.returncode == 0,
                 done.stderr.decode(errors="replace")):
            pages.append((name, out))
    return pages


def check_german_page(driver, name, path):
    driver.set_window_size(760, 900)
    driver.get("file://" + os.path.abspath(path))
    check(f"{name}: the page declares German", driver.execute_script(
        "return document.documentElement.lang") == "de")
    found = axe_violations(driver)
    check(f"{name}: axe-core finds no WCAG 2.1 AA violation", found == [], "; ".join(found))


def make_pages(view, source, work):
    """(name, page file, input file name) for every kind of page
    capacity_view writes; an overview, made of many inputs, has no file name
    and names itself by its title."""
    examples = os.path.join(source, "examples")
    views = os.path.join(source, "tests", "view")
    pages = []

    def one(name, args, shown):
        out = os.path.join(work, name + ".html")
        with open(out, "wb") as f:
            done = subprocess.run([view, *args], stdout=f, stderr=subprocess.PIPE, timeout=120)
        if check(f"{name}: capacity_view writes the page", done.returncode == 0,
                 done.stderr.decode(errors="replace")):
            pages.append((name, out, shown))

    ward = os.path.join(examples, "ward-march-2024.json")
    one("month", ["-run-id", RUN_ID, ward], "ward-march-2024.json")
    one("report", [os.path.join(examples, "ward-march-2024.report.json")], "ward-march-2024.report.json")
    one("findings", [os.path.join(views, "december-2024-mistakes.json")], "december-2024-mistakes.json")
    one("what-if", ["-run-id", RUN_ID, "-what-if", "add:1:2;hours:202:30", "-close-gaps", ward],
        "ward-march-2024.json")
    year = os.path.join(work, "year")
    done = subprocess.run([view, "-o", year, os.path.join(views, "year-2024")], capture_output=True, timeout=300)
    if check("year: capacity_view -o writes the pages", done.returncode == 0, done.stderr.decode(errors="replace")):
        pages.append(("year", os.path.join(year, "index.html"), None))
        months = sorted(p for p in os.listdir(year) if p != "index.html" and p.endswith(".html"))
        pages.append(("year's month", os.path.join(year, months[0]), "01.json"))
    org = os.path.join(work, "organisation")
    done = subprocess.run([view, "-o", org, os.path.join(source, "tests", "organisation", "tree")],
                          capture_output=True, timeout=300)
    if check("organisation: capacity_view -o writes the pages", done.returncode == 0,
             done.stderr.decode(errors="replace")):
        pages.append(("organisation", os.path.join(org, "index.html"), None))
        pages.append(("department", os.path.join(org, "department-1.html"), None))
    return pages


# --- The printed sheets -------------------------------------------------------

def table_numbers(page_html):
    """Every number cell of the page's tables, as the page writes it."""
    cells = re.findall(r'<td class="num[^"]*"[^>]*>(?:<[^>]+>)*([^<]+)', page_html)
    return [html.unescape(c).strip() for c in cells if html.unescape(c).strip()]


def check_page(driver, name, path, shown, keep):
    # Wide and narrower than the tables, where they scroll sideways in their box.
    for width in (1100, 760):
        driver.set_window_size(width, 900)
        driver.get("file://" + os.path.abspath(path))
        found = axe_violations(driver)
        check(f"{name}: axe-core finds no WCAG 2.1 AA violation at {width} px", found == [], "; ".join(found))

    pdf, sheets, size = printed(driver)
    check(f"{name}: printed on A4", "(A4)" in size, size)
    check(f"{name}: printed on 1 to 12 sheets", 1 <= len(sheets) <= 12, str(len(sheets)))
    if not sheets:
        return
    with open(path, encoding="utf-8") as f:
        page_html = f.read()
    verdict = words(html.unescape(re.sub(r"<[^>]+>", "", re.search(
        r'<h1 id="verdict">(.*?)</h1>', page_html, re.S).group(1))))
    first = words(sheets[0])
    check(f"{name}: the verdict is on the first sheet", verdict[:60] in first, first[:300])
    overall = re.findall(r'<tr><th scope="row">([^<]+)</th><td class="num">([^<]+)</td>', page_html)
    if overall:
        missing = [f"{k} {v}" for k, v in overall if html.unescape(v) not in first]
        check(f"{name}: the overall figures are on the first sheet", missing == [], str(missing))
    everything = words(" ".join(sheets))
    numbers = table_numbers(page_html)
    missing = [n for n in numbers if n not in everything]
    check(f"{name}: every number of the page's tables is on the sheets",
          missing == [], f"{len(missing)} of {len(numbers)} missing: {missing[:12]}")
    for control in ("Year at a glance", "Every department"):
        if re.search(r"<nav[^>]*>.*" + control, page_html, re.S):
            check(f"{name}: the link '{control}' between pages is left out of print",
                  control not in everything)
    created = re.search(r'<time datetime="([^"]+)"', page_html)
    run_id = re.search(r'<dd id="run-id">([^<]+)</dd>', page_html)
    title = words(html.unescape(re.search(r"<title>(.*?)</title>", page_html, re.S).group(1)))
    footer = title if shown is None else shown + (f" · run id {html.unescape(run_id.group(1))}" if run_id else "") + \
        (f" · created {created.group(1)}" if created else "")
    bad = [i + 1 for i, sheet in enumerate(sheets) if footer not in words(sheet)]
    check(f"{name}: every sheet names the file, run id and creation time at its foot", bad == [],
          f"'{footer}' missing on sheets {bad}; last lines: {[words(s)[-100:] for s in sheets][:3]}")
    if keep:
        os.makedirs(keep, exist_ok=True)
        stem = os.path.join(keep, name.replace(" ", "-").replace("'", ""))
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-", stem], input=pdf, check=False)


def main(argv):
    started = browser_checks.start(argv, __doc__, "print-", (("pdftotext", "poppler-utils"),
                                                             ("pdftoppm", "poppler-utils")))
    if isinstance(started, int):
        return started
    view, source, work = started
    if not os.path.exists(AXE):
        print(f"{AXE} is missing (scripts/setup tests installs axe-core)")
        shutil.rmtree(work, ignore_errors=True)
        return 1
    from selenium import webdriver

    driver = webdriver.Chrome(options=headless_chromium.selenium_options())
    driver.set_script_timeout(120)
    try:
        for name, path, shown in make_pages(view, source, work):
            check_page(driver, name, path, shown, os.environ.get("KEEP_PNG"))
        for name, path in german_pages(view, source, work):
            check_german_page(driver, name, path)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    return browser_checks.summary()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
