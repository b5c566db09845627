#!/usr/bin/env python3
"""Checks the shipped examples against the published schemas.

- every examples/NAME.json is a valid input and has its NAME.report.json;
- every examples/NAME.report.json is a valid report, and its overall values
  carry at most two decimals as written;
- every tests/schema/invalid/input-*.json is rejected by the input schema and
  every tests/schema/invalid/report-*.json by the report schema, at the place
  that invalid/expected.json names, so a schema that accepts everything (or
  rejects for the wrong reason) fails here;
- with a BINARY, the tool agrees with the input schema: it refuses each of the
  invalid inputs with exit status 2 and accepts each example with status 0.

Usage: check_examples.py SOURCE_DIR [BINARY]
"""

import decimal
import json
import pathlib
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import validation  # noqa: E402

REPORT_SUFFIX = ".report.json"


def two_decimals(path):
    """The overall values as the tool wrote them, read from the raw text."""
    text = path.read_text(encoding="utf-8")
    problems = []
    for key in ("requiredCoveragePct", "niceCoveragePct", "reserveCoveragePct", "progressScore"):
        m = re.search(r'"%s":(-?[0-9][0-9.eE+-]*)' % key, text)
        if not m:
            problems.append(f"{key} not found")
        elif decimal.Decimal(m.group(1)).as_tuple().exponent < -2:
            problems.append(f"{key} is {m.group(1)}, more than two decimals")
    return problems


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.split("Usage:")[1].strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    schemas = root / "docs" / "schema"
    inputs = validation.validator(validation.load_json(schemas / "input.schema.json"))
    reports = validation.validator(validation.load_json(schemas / "report.schema.json"))

    failures = []
    examples = sorted((root / "examples").glob("*.json"))
    input_files = [p for p in examples if not p.name.endswith(REPORT_SUFFIX)]
    report_files = [p for p in examples if p.name.endswith(REPORT_SUFFIX)]
    if not input_files or not report_files:
        failures.append("examples/ holds no input or no report")

    for path in input_files:
        report = path.with_name(path.name[: -len(".json")] + REPORT_SUFFIX)
        if not report.exists():
            failures.append(f"{path.name}: no {report.name} beside it")
        failures += [f"{path.name}: {e}" for e in validation.errors(inputs, validation.load_json(path))]
    for path in report_files:
        failures += [f"{path.name}: {e}" for e in validation.errors(reports, validation.load_json(path))]
        failures += [f"{path.name}: {e}" for e in two_decimals(path)]

    invalid = root / "tests" / "schema" / "invalid"
    expected = validation.load_json(invalid / "expected.json")
    negatives = {"input": inputs, "report": reports}
    for kind, validator in negatives.items():
        files = sorted(invalid.glob(f"{kind}-*.json"))
        if not files:
            failures.append(f"no deliberately invalid {kind} document under {invalid}")
        for path in files:
            errors = validation.errors(validator, validation.load_json(path))
            where = expected.get(path.name)
            if where is None:
                failures.append(f"{path.name}: not listed in expected.json")
            elif not errors:
                failures.append(f"{path.name}: accepted by the {kind} schema, but it is invalid")
            elif not any(e.startswith(where + ":") for e in errors):
                failures.append(f"{path.name}: rejected, but not at {where}: {errors}")

    if len(argv) == 3:
        def status(path):
            with open(path, "rb") as stdin:
                return subprocess.run([argv[2]], stdin=stdin, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, timeout=60).returncode
        for path in sorted(invalid.glob("input-*.json")):
            if (code := status(path)) != 2:
                failures.append(f"{path.name}: the tool exits with {code}, not 2")
        for path in input_files:
            if (code := status(path)) != 0:
                failures.append(f"{path.name}: the tool exits with {code}, not 0")

    for failure in failures:
        print(failure)
    print(f"{len(input_files)} inputs, {len(report_files)} reports, "
          f"{sum(len(list(invalid.glob(k + '-*.json'))) for k in negatives)} invalid documents checked; "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
