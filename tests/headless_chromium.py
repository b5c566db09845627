"""Debian's chromium without a display, as the page tests and benchmarks start it.

One home for the flags: as root it needs --no-sandbox, and on a machine whose
network is closed the background services (updates, sync, QUIC probes) would
try to reach their hosts at every start and log the refused connections.
"""

import shutil

FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def selenium_options(width=1100, height=900):
    """ChromeOptions for a headless chromium driven through chromedriver."""
    from selenium import webdriver  # only the selenium users need it installed

    options = webdriver.ChromeOptions()
    for flag in ["--headless=new", *FLAGS, f"--window-size={width},{height}"]:
        options.add_argument(flag)
    options.binary_location = shutil.which("chromium")
    return options
