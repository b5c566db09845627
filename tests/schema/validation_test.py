#!/usr/bin/env python3
"""Tests of the schema checks: Debian's jsonschema as the checks use it, with
numbers read as the tool reads them. One table row per keyword and edge."""

import json
import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import validation  # noqa: E402

# (schema, document as JSON text, valid?)
CASES = [
    # type, with the tool's notion of integer: no fraction, no exponent
    ({"type": "integer"}, "3", True),
    ({"type": "integer"}, "-0", True),
    ({"type": "integer"}, "3.0", False),
    ({"type": "integer"}, "1e3", False),
    ({"type": "integer"}, "true", False),
    ({"type": "number"}, "3", True),
    ({"type": "number"}, "0.5", True),
    ({"type": "number"}, "\"0.5\"", False),
    ({"type": ["string", "null"]}, "null", True),
    ({"type": ["string", "null"]}, "\"x\"", True),
    ({"type": ["string", "null"]}, "0", False),
    ({"type": "boolean"}, "false", True),
    ({"type": "boolean"}, "0", False),
    ({"type": "object"}, "[]", False),
    ({"type": "array"}, "{}", False),
    # minimum / maximum, exact also beyond double precision
    ({"minimum": 0, "maximum": 1}, "0", True),
    ({"minimum": 0, "maximum": 1}, "1", True),
    ({"minimum": 0, "maximum": 1}, "1.01", False),
    ({"minimum": 0, "maximum": 1}, "-0.01", False),
    ({"maximum": 9223372036854775807}, "9223372036854775807", True),
    ({"maximum": 9223372036854775807}, "9223372036854775808", False),
    ({"minimum": -9223372036854775808}, "-9223372036854775809", False),
    ({"minimum": 0}, "\"-5\"", True),  # bounds only concern numbers
    # multipleOf in decimal, as the numbers are written
    ({"multipleOf": 0.01}, "0.29", True),
    ({"multipleOf": 0.01}, "0.57", True),
    ({"multipleOf": 0.01}, "0.125", False),
    ({"multipleOf": 1}, "3", True),
    ({"multipleOf": 1}, "2.5", False),
    # pattern is searched, anchors are the schema's business
    ({"pattern": "^[0-9]{2}:[0-9]{2}$"}, "\"06:00\"", True),
    ({"pattern": "^[0-9]{2}:[0-9]{2}$"}, "\"6:00\"", False),
    ({"pattern": "b"}, "\"abc\"", True),
    ({"pattern": "^b"}, "\"abc\"", False),
    # const and enum compare JSON values: true is not 1, 1 is 1.0
    ({"const": 1}, "1.0", True),
    ({"const": 1}, "true", False),
    ({"const": "a\u2192b"}, "\"a\\u2192b\"", True),
    ({"enum": ["x", 2, None]}, "null", True),
    ({"enum": ["x", 2, None]}, "\"y\"", False),
    ({"const": [1, {"a": 2}]}, "[1,{\"a\":2}]", True),
    ({"const": [1, {"a": 2}]}, "[1,{\"a\":3}]", False),
    # objects: required, properties, additionalProperties
    ({"required": ["a"]}, "{\"a\":null}", True),
    ({"required": ["a"]}, "{\"b\":1}", False),
    ({"properties": {"a": {"type": "string"}}}, "{\"a\":1}", False),
    ({"properties": {"a": {"type": "string"}}}, "{\"A\":1}", True),
    ({"properties": {"a": {}}, "additionalProperties": False}, "{\"a\":1,\"b\":2}", False),
    ({"properties": {"a": {}}, "additionalProperties": False}, "{\"a\":1}", True),
    ({"additionalProperties": {"type": "integer"}}, "{\"b\":\"x\"}", False),
    # arrays: items, prefixItems, minItems
    ({"items": {"type": "integer"}}, "[1,2,3]", True),
    ({"items": {"type": "integer"}}, "[1,\"2\"]", False),
    ({"prefixItems": [{"const": "a"}], "items": {"type": "integer"}}, "[\"a\",1]", True),
    ({"prefixItems": [{"const": "a"}], "items": {"type": "integer"}}, "[\"b\",1]", False),
    ({"prefixItems": [{"const": "a"}], "items": {"type": "integer"}}, "[\"a\",\"a\"]", False),
    ({"minItems": 2}, "[1]", False),
    ({"minItems": 2}, "[1,2]", True),
    # $ref into $defs, with sibling keywords applied as well
    ({"$defs": {"n": {"type": "integer"}}, "$ref": "#/$defs/n"}, "1", True),
    ({"$defs": {"n": {"type": "integer"}}, "$ref": "#/$defs/n"}, "\"1\"", False),
    ({"$defs": {"n": {"type": "integer"}}, "$ref": "#/$defs/n", "minimum": 5}, "4", False),
    ({"$defs": {"n": {"type": "integer"}},
      "properties": {"a": {"items": {"$ref": "#/$defs/n"}}}}, "{\"a\":[1,\"x\"]}", False),
    # booleans as schemas
    ({"properties": {"a": False}}, "{\"a\":1}", False),
    ({"properties": {"a": True}}, "{\"a\":1}", True),
    # annotations change nothing
    ({"title": "t", "description": "d", "examples": [1]}, "\"anything\"", True),
]


def check(schema, text):
    return validation.errors(validation.validator(schema), validation.loads_json(text))


class Keywords(unittest.TestCase):
    def test_table(self):
        for schema, text, valid in CASES:
            with self.subTest(schema=schema, document=text):
                errors = check(validation.loads_json(json.dumps(schema)), text)
                self.assertEqual(not errors, valid, errors)

    def test_errors_name_the_place(self):
        schema = {"properties": {"payload": {"properties": {"users": {
            "items": {"properties": {"roles": {"items": {"type": "integer"}}}}}}}}}
        doc = '{"payload": {"users": [{"roles": [1]}, {"roles": [2, "x"]}]}}'
        errors = check(schema, doc)
        self.assertEqual(len(errors), 1)
        self.assertTrue(errors[0].startswith("/payload/users/1/roles/1:"), errors)

    def test_the_top_level_is_named_document(self):
        errors = check({"type": "object"}, "[]")
        self.assertEqual(len(errors), 1)
        self.assertTrue(errors[0].startswith("(document):"), errors)

    def test_every_violation_is_listed(self):
        schema = {"required": ["a", "b"], "properties": {"c": {"type": "string"}}}
        self.assertEqual(len(check(schema, '{"c": 1}')), 3)


class Schemas(unittest.TestCase):
    def test_misspelt_keywords_are_refused(self):
        for schema in ({"minimun": 1}, {"properties": {"a": {"patern": "x"}}},
                       {"items": {"requried": ["a"]}}, {"$defs": {"x": {"prefixItems": [{"tpye": "string"}]}}}):
            with self.subTest(schema=schema):
                with self.assertRaises(validation.jsonschema.SchemaError):
                    validation.validator(schema)

    def test_invalid_schemas_are_refused(self):
        for schema in ({"type": "int"}, {"minItems": -1}, {"required": "a"}):
            with self.subTest(schema=schema):
                with self.assertRaises(validation.jsonschema.SchemaError):
                    validation.validator(schema)

    def test_nan_and_infinity_are_not_json(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / "doc.json"
            for text in ("NaN", "[Infinity]", "{\"a\":-Infinity}"):
                with self.subTest(text=text):
                    path.write_text(text, encoding="utf-8")
                    with self.assertRaises(ValueError):
                        validation.load_json(path)

    def test_the_published_schemas_are_valid_and_use_known_keywords(self):
        schemas = pathlib.Path(__file__).resolve().parents[2] / "docs" / "schema"
        for name in ("input.schema.json", "report.schema.json"):
            with self.subTest(schema=name):
                validation.validator(validation.load_json(schemas / name))

    def test_the_published_schemas_state_their_limits(self):
        # What no JSON Schema can say about these documents is written into
        # the schemas, with the program that checks it.
        schemas = pathlib.Path(__file__).resolve().parents[2] / "docs" / "schema"
        for name in ("input.schema.json", "report.schema.json"):
            with self.subTest(schema=name):
                comment = validation.load_json(schemas / name).get("$comment", "")
                for words in ("repeated", "without a fraction"):
                    self.assertIn(words, comment)
        comment = validation.load_json(schemas / "input.schema.json")["$comment"]
        for words in ("key folding", "case-insensitively", "capacity_check"):
            self.assertIn(words, comment)


if __name__ == "__main__":
    unittest.main()
