"""What the scripts that check pages in headless Chromium share: the tally of
their checks and its closing line, the start of their main (the usage line,
the programs they need, a folder of the run's own for their files),
axe-core's findings on a page and a page printed to PDF on A4.

A script's main reads:

    started = browser_checks.start(argv, __doc__, "print-")
    if isinstance(started, int):
        return started
    view, source, work = started
    ...
    return browser_checks.summary()
"""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile

AXE = "/usr/local/lib/capacity-tests/node_modules/axe-core/axe.min.js"  # scripts/setup tests
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]

# The programs every script drives the browser with, each with the Debian
# package that brings it.
CHROMIUM = (("chromium", "chromium"), ("chromedriver", "chromium-driver"))

results = {"passed": 0, "failed": 0}


def check(what, ok, detail=""):
    """Counts one check; a failed one prints a line with what was wanted and,
    when given, what was found instead. Returns ok, so that a caller can
    skip what depends on it."""
    if ok:
        results["passed"] += 1
    else:
        results["failed"] += 1
        print(f"FAIL {what}" + (f": {detail}" if detail else ""), flush=True)
    return ok


def summary():
    """Prints "N passed, N failed" and returns the script's exit status."""
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


def start(argv, doc, prefix, programs=()):
    """The arguments that the usage line in `doc` names, as absolute paths,
    the last of them (a work folder, made when missing) replaced by a new
    folder inside it, named from `prefix`, for this run's files. When the run
    cannot start it says why and returns the exit status instead: 2 for other
    arguments than the usage line's (printed to standard error), 1 for a
    program of CHROMIUM or of `programs` (pairs of program and package) that
    is not installed."""
    usage = next(p for p in doc.split("\n\n") if p.startswith("Usage:"))
    if len(argv) != len(usage.split()) - 1:
        sys.stderr.write(usage + "\n")
        return 2
    for program, package in (*CHROMIUM, *programs):
        if shutil.which(program) is None:
            print(f"{program} is missing (Debian: apt-get install {package})")
            return 1
    paths = [os.path.abspath(a) for a in argv[1:]]
    os.makedirs(paths[-1], exist_ok=True)
    paths[-1] = tempfile.mkdtemp(prefix=prefix, dir=paths[-1])
    return paths


def words(text):
    """The text with every run of white space as one space, as a reader sees
    it whatever the lines and columns it was laid out in."""
    return " ".join(text.split())


def axe_violations(driver, frames=True):
    """axe-core's violations of WCAG 2.1 A and AA in the document shown, as
    "rule: target" lines; frames=False leaves out the documents of its
    frames (a page that shows another page has the other's checked on its
    own). axe-core is loaded into the document once."""
    if not driver.execute_script("return typeof axe !== 'undefined'"):
        with open(AXE, encoding="utf-8") as f:
            driver.execute_script(f.read())
    passed, found = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, iframes: arguments[1]})
          .then((r) => done([r.passes.length, r.violations.map((v) => v.id + ': ' +
                 v.nodes.map((n) => n.target.join(' ')).join(', '))]),
                (e) => done([0, ['axe failed: ' + e]]));""", AXE_TAGS, frames)
    # A run that checked nothing would find nothing: a page's labels,
    # headings and contrast always give passes.
    return found if passed > 0 else ["axe-core checked no rule"]


def printed(driver):
    """The page shown printed on A4 with its own @page rules: the PDF's
    bytes, the text of each sheet (poppler's pdftotext) and the sheet size
    (pdfinfo)."""
    pdf = base64.b64decode(driver.execute_cdp_cmd(
        "Page.printToPDF", {"paperWidth": 8.27, "paperHeight": 11.69, "preferCSSPageSize": True,
                            "printBackground": True})["data"])
    text = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True).stdout.decode()
    info = subprocess.run(["pdfinfo", "-"], input=pdf, capture_output=True).stdout.decode()
    size = re.search(r"Page size:\s*(.*)", info)
    sheets = text.split("\f")
    if sheets and sheets[-1].strip() == "":
        sheets = sheets[:-1]
    return pdf, sheets, size.group(1) if size else ""
