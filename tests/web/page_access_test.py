#!/usr/bin/python3
"""capacity.html's own controls as every reader meets them, in headless
Chromium (the helpers of page_test.py):
  - a folder's downloads: a tree of two departments that share a month and
    hold a rejected month gives one report per accepted month, named by
    department and month, listed by department under a collapsed heading
    below the page; the rejected month has capacity_view's line in place of
    a report; every report and the archive of all of them saved once, each
    under its own name, each capacity_analysis's report of its month;
    a report that cannot be made adds its message after those before.

Usage: page_access_test.py CAPACITY_HTML NATIVE_BUILD_DIR SOURCE_DIR WORK_DIR

It prints one line per failure and ends with "N passed, N failed".
"""

import io
import os
import shutil
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import CREATED_AT, Native, Page, check, results  # noqa: E402

from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def make_tree(source, work):
    """hospital/clinic/{2024-01,2024-02}.json and hospital/ward/{01,12}.json:
    clinic and ward share January 2024, and ward's 12.json is rejected."""
    year = os.path.join(source, "tests", "view", "year-2024")
    tree = os.path.join(work, "hospital")
    layout = {("clinic", "2024-01.json"): os.path.join(year, "01.json"),
              ("clinic", "2024-02.json"): os.path.join(year, "02.json"),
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
            "ward-2024-01.report.json": "ward/01.json"}
    check("folder downloads: one report per accepted month, named by department and month",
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
          grouped == [["clinic", ["clinic-2024-01.report.json", "clinic-2024-02.report.json"]],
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
    WebDriverWait(page.driver, 60).until(lambda d: "cannot be made" in page.messages())
    after = page.messages()
    check("folder downloads: a report that cannot be made adds its message after the others",
          before != "" and after.startswith(before) and "ward-2024-01.report.json cannot be made" in after
          and "not-a-fraction" in after[len(before):], after[-300:])
    page.set_options("", "")


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    html, build, source, work = (os.path.abspath(a) for a in argv[1:])
    for tool in ("chromium", "chromedriver"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (Debian: apt-get install chromium chromium-driver)")
            return 1
    os.makedirs(work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="access-", dir=work)
    native = Native(build)
    page = Page(html, os.path.join(work, "downloads"))
    try:
        check_folder_downloads(page, native, source, work)
    except TimeoutException:
        check("the page answers", False, "status: " + page.driver.find_element(By.ID, "status").text)
    finally:
        page.driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
