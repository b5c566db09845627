#!/usr/bin/env python3
"""Checks documents against the schemas under docs/schema with Debian's
python3-jsonschema (JSON Schema draft 2020-12).

Documents and schemas are read with every number that has a fraction or an
exponent as a decimal.Decimal, never as a float, so that the checks read
numbers as the tool does:
- "integer" matches only numbers written without fraction and exponent
  (2.0 and 1e3 are no integers, and the tool refuses them for its integer
  fields);
- multipleOf is decided exactly on the number as written (0.29 is a multiple
  of 0.01, although 0.29 / 0.01 is not whole in binary floating point);
- the 64-bit bounds compare exactly.
NaN and Infinity, which Python's json module would accept, are refused.

A validator that reads numbers as floats may take 2.0 for an integer; that,
key folding and repeated keys are beyond what the schemas can say (see their
"$comment"), and capacity_check checks them.

Usage:
  validation.py SCHEMA FILE...   every FILE must be valid
Exit status 0 when every file is valid, 1 when not, 2 when a file or the
schema cannot be read or the schema is not a valid draft 2020-12 schema.
"""

import decimal
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("needed module not found: install the package python3-jsonschema "
             "(apt-get install python3-jsonschema)")

Validator = jsonschema.Draft202012Validator

# Keywords that only annotate; every other key of a schema object must be one
# that the validator knows, so that a misspelt keyword cannot be skipped
# silently (JSON Schema itself ignores unknown keywords).
# "then" and "else" are read by "if".
ANNOTATIONS = {"$schema", "$id", "$defs", "$comment", "title", "description", "examples", "default",
               "then", "else"}
# Keywords whose value is a schema, a list of schemas or a map of names to schemas.
SUBSCHEMA = {"items", "additionalProperties", "not", "if", "then", "else", "contains",
             "propertyNames", "unevaluatedItems", "unevaluatedProperties"}
SUBSCHEMA_LISTS = {"prefixItems", "allOf", "anyOf", "oneOf"}
SUBSCHEMA_MAPS = {"properties", "$defs", "patternProperties", "dependentSchemas"}


def _reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def loads_json(text):
    """Parses JSON text, numbers with fraction or exponent as Decimal."""
    return json.loads(text, parse_float=decimal.Decimal, parse_constant=_reject_constant)


def load_json(path):
    with open(path, "rb") as f:
        return loads_json(f.read().decode("utf-8"))


def unknown_keywords(schema, where="#"):
    """Places of keys in schema objects that are neither keywords nor annotations."""
    found = []
    if not isinstance(schema, dict):
        return found
    for key, value in schema.items():
        place = f"{where}/{key}"
        if key not in Validator.VALIDATORS and key not in ANNOTATIONS:
            found.append(place)
        elif key in SUBSCHEMA:
            found += unknown_keywords(value, place)
        elif key in SUBSCHEMA_LISTS and isinstance(value, list):
            for i, sub in enumerate(value):
                found += unknown_keywords(sub, f"{place}/{i}")
        elif key in SUBSCHEMA_MAPS and isinstance(value, dict):
            for name, sub in value.items():
                found += unknown_keywords(sub, f"{place}/{name}")
    return found


def validator(schema):
    """A validator for a schema that is valid draft 2020-12 and uses only known keywords."""
    Validator.check_schema(schema)
    unknown = unknown_keywords(schema)
    if unknown:
        raise jsonschema.SchemaError("unknown keywords at " + ", ".join(unknown))
    return Validator(schema)


def place(error):
    """The JSON Pointer of the offending value, or (document) for the top level."""
    return "".join(f"/{p}" for p in error.absolute_path) or "(document)"


def errors(checker, document):
    """Every violation as "PLACE: message", in document order."""
    found = sorted(checker.iter_errors(document), key=lambda e: list(map(str, e.absolute_path)))
    return [f"{place(e)}: {e.message}" for e in found]


def main(argv):
    if len(argv) < 3:
        print(__doc__.split("Usage:")[1].strip(), file=sys.stderr)
        return 2
    try:
        checker = validator(load_json(argv[1]))
        documents = [(path, load_json(path)) for path in argv[2:]]
    except (OSError, ValueError, jsonschema.SchemaError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 2
    failed = 0
    for path, document in documents:
        problems = errors(checker, document)
        failed += bool(problems)
        for problem in problems:
            print(f"{path}: {problem}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
