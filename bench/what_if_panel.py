#!/usr/bin/python3
"""Times the What if panel's choices in capacity.html in headless Chromium:
after a month's page is painted, capacity_view -what-if-choices in the
WebAssembly module, then the panel's lists filled with its users, templates
and roles, then the next paint.

Usage: what_if_panel.py CAPACITY_HTML ROUNDS NAME=MONTH...

Rounds alternate over the months, so a busy moment of the machine falls on
all of them alike; the first pick of each month in the fresh page is left
out (WebAssembly tiers up). Read from the page's own performance measures:
capacity-choices-run (the program), capacity-choices-fill (the JSON parsed
and every option made, one DocumentFragment per list) and
capacity-choices-shown (from the program's answer to the paint after the
lists are filled). Then, timed from the event to the second animation
frame: the user fields shown (the change kind set to a user's hours) and a
search of the users ("zimmer", a surname of the generator's). Then, through
the panel's buttons, from the click to the painted page (the page's own
capacity-change-to-paint): one person added with the month's first role,
close the gaps, and undo all. Prints the median and range of each, in ms,
and the number of options made.
"""

import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import headless_chromium  # noqa: E402

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

MEASURES = ["capacity-pick-to-paint", "capacity-choices-run", "capacity-choices-fill", "capacity-choices-shown"]
EVENTS = ["user-fields", "search"]
# The steps after a pick: one person added with the month's first role,
# close the gaps, and undo all.
CHANGES = [
    ("one change", "change-apply",
     "const k = document.getElementById('change-kind'); k.value = 'add'; k.dispatchEvent(new Event('change'));"
     "document.getElementById('change-people').value = '1';"),
    ("close the gaps", "close-gaps", None),
    ("undo all", "undo-all", None),
]
STEPS = [step for step, _, _ in CHANGES]


def wait_idle(driver):
    WebDriverWait(driver, 600).until(
        lambda d: d.find_element(By.ID, "main").get_attribute("aria-busy") == "false")


def pick(driver, path):
    driver.execute_script("document.getElementById('main').setAttribute('aria-busy', 'true')")
    driver.find_element(By.ID, "files").send_keys(path)
    wait_idle(driver)
    got = driver.execute_script(
        "return Object.fromEntries(arguments[0].map(n => [n, (performance.getEntriesByName(n)[0] || {}).duration]));",
        MEASURES)
    if any(v is None for v in got.values()):
        raise SystemExit(f"{path}: no choices were shown: " + driver.find_element(By.ID, "status").text)
    got["options"] = driver.execute_script("return document.querySelectorAll('#change-fields option').length")
    got["user-fields"], got["search"] = driver.execute_async_script("""
        const done = arguments[0];
        const frames = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
        (async () => {
          const kind = document.getElementById('change-kind');
          const find = document.getElementById('find-user');
          kind.value = 'hours';
          let t0 = performance.now();
          kind.dispatchEvent(new Event('change'));
          await frames();
          const shown = performance.now() - t0;
          find.value = 'zimmer';
          t0 = performance.now();
          find.dispatchEvent(new Event('input'));
          await frames();
          const search = performance.now() - t0;
          find.value = '';
          find.dispatchEvent(new Event('input'));
          kind.value = 'add';
          kind.dispatchEvent(new Event('change'));
          done([shown, search]);
        })();""")
    # A change, close the gaps and undo all, each through the panel's own
    # controls, from the click to the painted page it gives.
    for step, button, before in CHANGES:
        if before:
            driver.execute_script(before)
        driver.execute_script("document.getElementById('main').setAttribute('aria-busy', 'true')")
        driver.find_element(By.ID, button).click()
        wait_idle(driver)
        took = driver.execute_script(
            "return (performance.getEntriesByName('capacity-change-to-paint')[0] || {}).duration")
        if took is None:
            raise SystemExit(f"{path}: {step} gave no page: " + driver.find_element(By.ID, "status").text)
        got[step] = took
    return got


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    html, rounds = argv[1], int(argv[2])
    months = [(name, os.path.abspath(path)) for name, path in (a.split("=", 1) for a in argv[3:])]
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                              options=headless_chromium.selenium_options())
    driver.get("file://" + os.path.abspath(html))
    wait_idle(driver)
    times = {name: {m: [] for m in MEASURES + EVENTS + STEPS} for name, _ in months}
    options = {}
    try:
        for r in range(rounds + 1):
            for name, path in months:
                got = pick(driver, path)
                options[name] = got["options"]
                if r == 0:
                    continue
                for m in MEASURES + EVENTS + STEPS:
                    times[name][m].append(got[m])
    finally:
        driver.quit()
    print(f"the What if panel's choices, median of {rounds} rounds after a first pick (range), ms")
    print("| month | options | pick to paint | -what-if-choices run | lists filled | to the next paint "
          "| user fields shown | a search of the users |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    def cell(values):
        return f"{statistics.median(values):.0f} ({min(values):.0f}-{max(values):.0f})"

    for name, _ in months:
        t = times[name]
        print(f"| {name} | {options[name]} | " + " | ".join(cell(t[m]) for m in MEASURES + EVENTS) + " |")
    print()
    print(f"a step of the panel, from the click to the painted page, median of {rounds} rounds (range), ms")
    print("| month | " + " | ".join(STEPS) + " |")
    print("|---|" + "---:|" * len(STEPS))
    for name, _ in months:
        print(f"| {name} | " + " | ".join(cell(times[name][m]) for m in STEPS) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
