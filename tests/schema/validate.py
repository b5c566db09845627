#!/usr/bin/env python3
"""A small JSON Schema (draft 2020-12) validator for the schemas under docs/schema.

It needs nothing but the Python standard library, so the tests run on a
machine without network. It supports exactly the keywords those schemas use;
a schema with any other keyword is refused, so a schema can never use a
keyword that is silently skipped.

Validation keywords: type, properties, required, additionalProperties, items,
prefixItems, minItems, enum, const, minimum, maximum, multipleOf, pattern,
$ref (to "#" and "#/$defs/NAME" of the same document).
Annotations, which are read and ignored: $schema, $id, $defs, title,
description, examples.

Two choices follow the tool rather than the letter of JSON Schema:
- "integer" means a number written without fraction and without exponent
  (2.0 and 1e3 are not integers), because the tool refuses those for its
  integer fields.
- multipleOf is decided in exact decimal arithmetic on the number as written,
  so 0.29 is a multiple of 0.01 although 0.29 / 0.01 is not whole in binary
  floating point.
Patterns are ECMA-262 expressions; the ones in our schemas mean the same in
Python's re module and are searched, not anchored, as JSON Schema requires.

Usage:
  validate.py SCHEMA FILE...                   every FILE must be valid
  validate.py --expect-invalid SCHEMA FILE...  every FILE must be rejected
Exit status 0 when every file came out as expected, 1 when not, 2 when a file
or the schema cannot be read or the schema uses an unsupported keyword.
"""

import decimal
import json
import re
import sys

ANNOTATIONS = {"$schema", "$id", "$defs", "title", "description", "examples"}
VALIDATORS = {
    "type", "properties", "required", "additionalProperties", "items", "prefixItems",
    "minItems", "enum", "const", "minimum", "maximum", "multipleOf", "pattern", "$ref",
}


class SchemaError(Exception):
    """The schema itself is broken or uses a keyword this validator lacks."""


def _reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def load_json(path):
    """Reads a JSON file; NaN and Infinity, which Python would accept, are refused."""
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8"), parse_constant=_reject_constant)


def json_type(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, int):
        return "integer"
    if isinstance(value, float):
        return "number"
    if isinstance(value, str):
        return "string"
    if isinstance(value, list):
        return "array"
    if isinstance(value, dict):
        return "object"
    raise TypeError(f"not a JSON value: {value!r}")


def has_type(value, name):
    actual = json_type(value)
    return actual == name or (name == "number" and actual == "integer")


def json_equal(a, b):
    """Equality of JSON values: true is not 1, and 1 equals 1.0."""
    ta, tb = json_type(a), json_type(b)
    numbers = {"integer", "number"}
    if ta in numbers and tb in numbers:
        return a == b
    if ta != tb:
        return False
    if ta == "array":
        return len(a) == len(b) and all(json_equal(x, y) for x, y in zip(a, b))
    if ta == "object":
        return a.keys() == b.keys() and all(json_equal(a[k], b[k]) for k in a)
    return a == b


def exact(number):
    # repr gives the shortest text that reads back as the same double, which
    # is how the tool writes its numbers.
    return decimal.Decimal(repr(number) if isinstance(number, float) else number)


def pointer(path):
    return "/" + "/".join(str(p) for p in path) if path else "(document)"


class Validator:
    def __init__(self, schema):
        self.root = schema
        self._patterns = {}
        self._check_schema(schema, [])

    # -- the schema itself ------------------------------------------------

    def _check_schema(self, schema, path):
        if isinstance(schema, bool):
            return
        if not isinstance(schema, dict):
            raise SchemaError(f"schema at {pointer(path)} is not an object")
        for key, value in schema.items():
            if key not in ANNOTATIONS and key not in VALIDATORS:
                raise SchemaError(f"unsupported keyword {key!r} at {pointer(path)}")
            if key in ("properties", "$defs"):
                for name, sub in value.items():
                    self._check_schema(sub, path + [key, name])
            elif key in ("items", "additionalProperties"):
                self._check_schema(value, path + [key])
            elif key == "prefixItems":
                for i, sub in enumerate(value):
                    self._check_schema(sub, path + [key, i])
            elif key == "$ref":
                self._resolve(value)
            elif key == "pattern":
                self._patterns[value] = re.compile(value)
            elif key == "type":
                names = value if isinstance(value, list) else [value]
                for name in names:
                    if name not in ("null", "boolean", "integer", "number", "string", "array", "object"):
                        raise SchemaError(f"unknown type {name!r} at {pointer(path)}")

    def _resolve(self, ref):
        if ref == "#":
            return self.root
        prefix = "#/$defs/"
        if ref.startswith(prefix) and ref[len(prefix):] in self.root.get("$defs", {}):
            return self.root["$defs"][ref[len(prefix):]]
        raise SchemaError(f"unsupported or dangling $ref {ref!r}")

    # -- documents ----------------------------------------------------------

    def errors(self, document):
        """All violations, as texts naming the JSON pointer of the value."""
        found = []
        self._validate(document, self.root, [], found)
        return found

    def _validate(self, value, schema, path, found):
        if schema is True:
            return
        if schema is False:
            found.append(f"{pointer(path)}: no value is allowed here")
            return
        where = pointer(path)
        if "$ref" in schema:
            self._validate(value, self._resolve(schema["$ref"]), path, found)
        if "type" in schema:
            names = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
            if not any(has_type(value, n) for n in names):
                found.append(f"{where}: {json_type(value)} is not of type {' or '.join(names)}")
                return
        if "const" in schema and not json_equal(value, schema["const"]):
            found.append(f"{where}: must be {json.dumps(schema['const'], ensure_ascii=False)}")
        if "enum" in schema and not any(json_equal(value, e) for e in schema["enum"]):
            found.append(f"{where}: must be one of {json.dumps(schema['enum'], ensure_ascii=False)}")

        kind = json_type(value)
        if kind in ("integer", "number"):
            if "minimum" in schema and exact(value) < exact(schema["minimum"]):
                found.append(f"{where}: {value} is below the minimum {schema['minimum']}")
            if "maximum" in schema and exact(value) > exact(schema["maximum"]):
                found.append(f"{where}: {value} is above the maximum {schema['maximum']}")
            if "multipleOf" in schema and exact(value) % exact(schema["multipleOf"]) != 0:
                found.append(f"{where}: {value} is not a multiple of {schema['multipleOf']}")
        elif kind == "string":
            if "pattern" in schema and not self._patterns[schema["pattern"]].search(value):
                found.append(f"{where}: {json.dumps(value, ensure_ascii=False)} does not match {schema['pattern']}")
        elif kind == "array":
            if "minItems" in schema and len(value) < schema["minItems"]:
                found.append(f"{where}: {len(value)} items, fewer than {schema['minItems']}")
            prefix = schema.get("prefixItems", [])
            for i, item in enumerate(value):
                if i < len(prefix):
                    self._validate(item, prefix[i], path + [i], found)
                elif "items" in schema:
                    self._validate(item, schema["items"], path + [i], found)
        elif kind == "object":
            for name in schema.get("required", []):
                if name not in value:
                    found.append(f"{where}: the key {name!r} is missing")
            properties = schema.get("properties", {})
            for name, member in value.items():
                if name in properties:
                    self._validate(member, properties[name], path + [name], found)
                elif "additionalProperties" in schema:
                    extra = schema["additionalProperties"]
                    if extra is False:
                        found.append(f"{where}: the key {name!r} is not allowed")
                    else:
                        self._validate(member, extra, path + [name], found)


def main(argv):
    args = argv[1:]
    expect_invalid = bool(args) and args[0] == "--expect-invalid"
    if expect_invalid:
        args = args[1:]
    if len(args) < 2:
        print(__doc__.split("Usage:")[1].split("Exit")[0].rstrip(), file=sys.stderr)
        return 2
    try:
        validator = Validator(load_json(args[0]))
    except (OSError, ValueError, SchemaError, re.error) as e:
        print(f"{args[0]}: {e}", file=sys.stderr)
        return 2
    status = 0
    for path in args[1:]:
        try:
            problems = validator.errors(load_json(path))
        except (OSError, ValueError) as e:
            print(f"{path}: cannot read: {e}", file=sys.stderr)
            return 2
        if expect_invalid:
            if problems:
                print(f"{path}: rejected as expected ({problems[0]})")
            else:
                print(f"{path}: accepted, but it should be rejected")
                status = 1
        elif problems:
            for problem in problems:
                print(f"{path}: {problem}")
            status = 1
        else:
            print(f"{path}: valid")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
