#!/usr/bin/python3
"""Times capacity.html in headless Chromium from the pick of a file to the
painted page, and the native capacity_view on the same input beside it.

Usage: page_timing.py CAPACITY_HTML CAPACITY_VIEW ROUNDS NAME=PATH...

A PATH that ends in / is picked through the folder input (the overview of
its months), any other through the file input. Rounds alternate over the
inputs, so a busy moment of the machine falls on all of them alike. The
page's own performance measures are read after each pick: pick to paint
(from the input's change event to the second animation frame after the
frame's page has loaded) and its parts, reading the files into the module,
capacity_view's run, and the frame's parse, layout and paint. The first pick
of each input in a fresh page is reported apart (WebAssembly tiers up and
the frame's first layout is slower); the table shows the median of the
later rounds and the range. Beside them, in a second browser, Chromium
opening the page that the native capacity_view wrote for the same input,
from navigation start to the second animation frame after its load.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import headless_chromium  # noqa: E402

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PARTS = ["capacity-pick-to-paint", "capacity-read", "capacity-run", "capacity-show"]


def open_page(html):
    options = headless_chromium.selenium_options()
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.get("file://" + os.path.abspath(html))
    wait_idle(driver)
    return driver


def wait_idle(driver):
    WebDriverWait(driver, 600).until(
        lambda d: d.find_element(By.ID, "main").get_attribute("aria-busy") == "false")


def pick(driver, path):
    driver.execute_script("document.getElementById('main').setAttribute('aria-busy', 'true')")
    folder = path.endswith("/")
    driver.find_element(By.ID, "folder" if folder else "files").send_keys(path.rstrip("/"))
    wait_idle(driver)
    got = driver.execute_script(
        "return Object.fromEntries(arguments[0].map(n => [n, (performance.getEntriesByName(n)[0] || {}).duration]));",
        PARTS)
    if got[PARTS[0]] is None:
        raise SystemExit(f"{path}: no page was shown: " + driver.find_element(By.ID, "status").text)
    return got


def native_ms(view, path, out):
    """capacity_view's wall time for the page (the overview with -o), and
    where the page is."""
    if path.endswith("/"):
        args = [view, "-o", out, path.rstrip("/")]
        page = os.path.join(out, "index.html")
    else:
        args = [view, path]
        page = os.path.join(out, "page.html")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "page.html"), "wb") as sink:
        start = time.perf_counter()
        subprocess.run(args, stdout=sink, stderr=subprocess.DEVNULL, check=False)
        return (time.perf_counter() - start) * 1000, page


def open_ms(driver, page):
    """Chromium opening capacity_view's own page from file://: navigation
    start to the second animation frame after its load."""
    driver.get("file://" + os.path.abspath(page))
    return driver.execute_async_script(
        "const done = arguments[0];"
        "requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));")


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    html, view, rounds = argv[1], argv[2], int(argv[3])
    inputs = [(name, os.path.abspath(path) + ("/" if path.endswith("/") else ""))
              for name, path in (a.split("=", 1) for a in argv[4:])]
    driver = open_page(html)
    plain = open_page(html)  # a second browser, for capacity_view's own pages
    out = os.path.join(os.path.dirname(os.path.abspath(html)), "page-timing")
    first = {}
    times = {name: {p: [] for p in PARTS + ["native", "open"]} for name, _ in inputs}
    try:
        for r in range(rounds + 1):
            for name, path in inputs:
                got = pick(driver, path)
                if r == 0:
                    first[name] = got[PARTS[0]]
                    continue
                for p in PARTS:
                    times[name][p].append(got[p])
                ms, page = native_ms(view, path, out)
                times[name]["native"].append(ms)
                times[name]["open"].append(open_ms(plain, page))
    finally:
        driver.quit()
        plain.quit()
        shutil.rmtree(out, ignore_errors=True)

    size = os.path.getsize(html)
    print(f"capacity.html: {size} bytes ({size / 1e6:.2f} MB)")
    print(f"pick to painted page, median of {rounds} rounds after a first pick (range in brackets), ms")
    print("| input | size MB | first pick | pick to paint | read files | capacity_view run | frame shown "
          "| native capacity_view (wall) | its page opened in Chromium |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, path in inputs:
        t = times[name]
        mb = sum(os.path.getsize(os.path.join(dp, f)) for dp, _, fs in os.walk(path) for f in fs) \
            if path.endswith("/") else os.path.getsize(path)

        def cell(values):
            return f"{statistics.median(values):.0f} ({min(values):.0f}-{max(values):.0f})"
        print(f"| {name} | {mb / 1e6:.2f} | {first[name]:.0f} | {cell(t[PARTS[0]])} | {cell(t['capacity-read'])} "
              f"| {cell(t['capacity-run'])} | {cell(t['capacity-show'])} | {cell(t['native'])} "
              f"| {cell(t['open'])} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
