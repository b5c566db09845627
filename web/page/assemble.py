#!/usr/bin/env python3
"""Assembles capacity.html: the page's template with its style sheet, the
WebAssembly module's JavaScript and the page's script inlined, and the
WebAssembly itself as base64 in an inert data block.

The page's script is written as ES modules in src/, one per concern, with
src/main.js the one that starts the page. Debian's esbuild joins them into
one classic script (an immediately invoked function, so nothing of the
page's lands among the window's globals); a page opened from file:// could
not load modules from files beside it, and its policy allows only the
scripts it carries.

Usage: assemble.py MODULE_JS MODULE_WASM OUTPUT_HTML

The ward example (examples/ward-march-2024.json) rides along as an inert
data block: the page runs capacity_view on it once after start-up, so that
the WebAssembly the first real pick needs is already compiled.

The module's JavaScript defines the factory createCapacityModule. The page
hands it the WebAssembly bytes (wasmBinary), so the runtime never asks for a
URL, not even a data: URL, which the page's policy would refuse. MODULE_WASM
"-" takes the bytes out of a module built with -sSINGLE_FILE, whose
JavaScript holds them as a data: URL; that URL is emptied, so the page
carries the bytes once.

The Content-Security-Policy allows exactly the page's own inline scripts (by
their SHA-256), the compilation of WebAssembly from bytes
('wasm-unsafe-eval'; Chromium refuses WebAssembly.instantiate without it)
and inline styles (the page's own, and those of capacity_view's pages, which
are shown in a frame of the page and inherit its policy). Everything else,
every fetch, image, font, frame source, form target and base URL, is 'none'.
"""

import base64
import hashlib
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WARM_UP = os.path.join(HERE, "..", "..", "examples", "ward-march-2024.json")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


NODE_MODULES = "/usr/share/nodejs"


def bundle():
    """The page's modules as one script, or None after a message."""
    esbuild = shutil.which("esbuild")
    if esbuild is None:
        sys.stderr.write("assemble.py: esbuild is missing: scripts/setup web installs it\n")
        return None
    # Run in src/, so that the file names esbuild writes into the script are
    # the same wherever the tree lies; ES2020 keeps BigInt literals as they
    # are. The zip writer, JSZip, is Debian's node-jszip, found where Debian
    # keeps Node.js modules; its one use of Node's streams is guarded (it
    # asks whether they are there), so "stream" is an empty module here.
    env = dict(os.environ, NODE_PATH=NODE_MODULES)
    done = subprocess.run([esbuild, "main.js", "--bundle", "--format=iife", "--platform=browser",
                           "--target=es2020", "--charset=utf8", "--log-level=warning",
                           "--alias:stream=./no-node-stream.js", '--banner:js="use strict";'],
                          cwd=os.path.join(HERE, "src"), capture_output=True, env=env)
    sys.stderr.write(done.stderr.decode("utf-8", "replace"))
    if done.returncode != 0:
        sys.stderr.write("assemble.py: esbuild could not join the page's modules\n")
        return None
    return done.stdout.decode("utf-8")


def script_hash(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


DATA_URL = 'wasmBinaryFile="data:application/octet-stream;base64,'


def take_data_url(module):
    """The module's code with its one WebAssembly data: URL emptied, and the
    URL's base64; None when there is not exactly one."""
    if module.count(DATA_URL) != 1:
        return module, None
    start = module.index(DATA_URL) + len(DATA_URL)
    end = module.index('"', start)
    return module[:start] + module[end:], module[start:end]


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    module_js, module_wasm, output = argv[1:]
    template = read(os.path.join(HERE, "capacity.html"))
    style = read(os.path.join(HERE, "page.css"))
    page = bundle()
    if page is None:
        return 1
    warm_up = read(WARM_UP)
    module = read(module_js)
    if module_wasm == "-":
        module, wasm = take_data_url(module)
        if wasm is None:
            sys.stderr.write(f"assemble.py: {module_js} holds no WebAssembly data: URL\n")
            return 1
    else:
        with open(module_wasm, "rb") as f:
            wasm = base64.b64encode(f.read()).decode("ascii")

    # A script may not hold "</script" (it would end the element early);
    # the module's code and the page's never do, and this says so if that
    # ever changes.
    for name, text in (("module", module), ("page", page), ("warm-up", warm_up)):
        if "</script" in text.lower():
            sys.stderr.write(f"assemble.py: the {name} script holds </script\n")
            return 1

    csp = "; ".join([
        "default-src 'none'",
        f"script-src {script_hash(module)} {script_hash(page)} 'wasm-unsafe-eval'",
        "style-src 'unsafe-inline'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    parts = {"@CSP@": csp, "@STYLE@": style, "@WASM@": wasm, "@WARMUP@": warm_up,
             "@MODULE@": module, "@PAGE@": page}
    html = template
    for key, value in parts.items():
        if html.count(key) != 1:
            sys.stderr.write(f"assemble.py: the template must hold {key} once\n")
            return 1
    # Replaced in one pass, so text inside a part is never taken for a key.
    out = []
    rest = html
    while True:
        places = [(rest.find(k), k) for k in parts if rest.find(k) >= 0]
        if not places:
            out.append(rest)
            break
        at, key = min(places)
        out.append(rest[:at])
        out.append(parts[key])
        rest = rest[at + len(key):]
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8") as f:
        f.write("".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
