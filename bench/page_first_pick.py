#!/usr/bin/python3
"""Times the first pick in a fresh capacity.html: each round opens every
given page in a new headless Chromium, picks one input as soon as the page
says it is ready, and reads the page's own performance measures (as
bench/page_timing.py does for later picks). Pages alternate within each
round, so a busy moment of the shared machine falls on all of them alike;
compare two builds of the page side by side this way.

Usage: page_first_pick.py ROUNDS INPUT LABEL=CAPACITY_HTML...

Prints, per page, the median and range of pick to paint and its parts, in ms.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_timing  # noqa: E402


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    rounds, path = int(argv[1]), os.path.abspath(argv[2])
    pages = [a.split("=", 1) for a in argv[3:]]
    times = {label: {p: [] for p in page_timing.PARTS} for label, _ in pages}
    for _ in range(rounds):
        for label, html in pages:
            driver = page_timing.open_page(html)
            try:
                got = page_timing.pick(driver, path)
            finally:
                driver.quit()
            for p in page_timing.PARTS:
                times[label][p].append(got[p])
    print(f"first pick of {os.path.basename(path)} in a fresh page, median of {rounds} rounds "
          "(range in brackets), ms")
    print("| page | pick to paint | read files | capacity_view run | frame shown |")
    print("|---|---:|---:|---:|---:|")
    for label, _ in pages:
        cells = [f"{statistics.median(v):.0f} ({min(v):.0f}-{max(v):.0f})"
                 for v in (times[label][p] for p in page_timing.PARTS)]
        print(f"| {label} | " + " | ".join(cells) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
