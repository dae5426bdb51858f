"""The schemas refuse what corva-cli never writes and its readers refuse, and take what they take,
so that a check against them cannot pass whatever the documents say."""

import copy
import json
import os
import pathlib
import unittest

import jsonschema

from corva_schemas import SCHEMA_IDS, Schemas, kind_of
from doc_examples import manual_examples, markdown_examples

SCHEMA_DIR = pathlib.Path(os.environ.get("CORVA_SCHEMA_DIR", pathlib.Path(__file__).parents[2] / "data" / "schemas"))

SHA = "4646799c5faa5a922b43ee020d7c2869d16bf5f0f0769e35470d42ade40fdffa"

PROJECT = {
    "platform": "r260", "mode": "normal", "align": 8, "sysinfo_addr": "0x3C000", "sysinfo_gap": "0x2000",
    "fastboot": "bin/fastboot.bin", "fastboot_offset": "0x1000",
    "rows": [{"file": "bin/image.bin"}, {"file": "bin/qrxldr.bin", "offset": "0x100000"}],
    "output": "out/flash.bin",
}

MANIFEST = {
    "tool": {"name": "corva-cli", "version": "3.9.0"},
    "platform": "r220", "mode": "normal", "align": 8, "sysinfo_addr": 0, "sysinfo_gap": 0, "fastboot": False,
    "rows": [
        {"row": 1, "file": "a.bin", "offset": 0, "size": 8000, "end": 8000, "lead_word": 1145258561, "sha256": SHA, "crc32": 1},
        {"row": 2, "file": "b.bin", "offset": 8000, "size": 5000, "end": 13000, "lead_word": 0, "sha256": SHA, "crc32": 2},
    ],
    "records": [{"name": "loader header copy 1", "start": 0, "end": 64, "size": 64, "crc": 930007193}],
    "image": {"length": 13000, "length_with_checksum": 13000, "sha256": SHA, "crc32": 3, "sum": 4},
}

BUILD = {
    "schema_version": 1, "command": "build", "ok": True, "output": "/tmp/flash.bin", "platform": "r220", "mode": "normal",
    "messages": [{"text": "done", "warning": False}],
    "rows": [{"row": 1, "offset": 0, "size": 8000, "end": 8000, "file": "/tmp/a.bin", "overlaps": [],
              "lead_word": 1145258561, "sha256": SHA, "crc32": 1}],
    "records": [{"name": "loader header copy 1", "start": 0, "end": 64, "size": 64, "crc": 930007193}],
    "image": {"length": 8000, "length_with_checksum": 8000, "sha256": SHA, "crc32": 3, "sum": 4},
}

INSPECT = {
    "schema_version": 1, "command": "inspect", "image": "flash.bin", "platform": "r220", "mode": "normal", "ok": True,
    "file_length": 22000, "image_length": 22000,
    "records": [{"name": "loader header copy 2", "offset": 4096, "length": 64, "start": 4096, "end": 4160, "size": 64,
                 "fields": [{"name": "abHead", "value": "41424344"}, {"name": "dwHdrCrc", "value": 930007193}],
                 "record": "loader_header", "copy": 2}],
    "checks": [{"subject": "loader header copy 1", "check": "CRC", "ok": True, "detail": "", "record": "loader_header",
                "copy": 1, "check_id": "crc"}],
}

DIFF = {
    "schema_version": 1, "command": "diff", "images": ["a.bin", "b.bin"], "layout": "manifest", "ok": False,
    "length_a": 6968, "length_b": 6968,
    "first": {"where": "row 2", "address": 4664, "a": 56, "b": None, "kind": "row", "row": 2},
    "parts": [
        {"where": "loader header copy 1", "kind": "record", "start": 0, "end": 64, "size": 64, "same": True, "bytes": 0,
         "address": None, "record": "loader_header", "copy": 1},
        {"where": "bytes", "kind": "bytes", "start": 4096, "end": 4160, "size": 64, "same": False, "bytes": 1,
         "address": 4100, "ranges": [{"start": 4100, "end": 4101, "size": 1, "bytes": 1}]},
    ],
    "differences": [{"where": "bytes", "address": 4100, "bytes": 1, "kind": "bytes"}],
    "read_failed": False,
}

ERASE_MAP = {
    "format": "hex", "base": 134217728, "block_size": 4096, "image_length": 134072, "image_sha256": SHA,
    "length": 262144, "carried_bytes": 16384,
    "erase": [{"start": 134230016, "end": 134479872, "blocks": 61}],
    "program": [{"start": 134217728, "end": 134230016, "blocks": 3}, {"start": 134479872, "end": 134483968, "blocks": 1}],
}
ERROR = {"schema_version": 1, "command": "verify", "ok": False, "error": "IMAGE: no such file: nope.bin", "exit_code": 2}

POLICY = {
    "flash_size": "4M", "erase_block": "0x1000",
    "rows": [{"row": 3, "max_size": "0x20000", "max_growth": "5%"}, {"file": "bootanim.bin", "required": True}],
    "forbid": ["overlap", "record_over_row", "warning"], "settings_fixed": True,
}

CHECK = {
    "schema_version": 1, "command": "check", "image": "flash.bin", "policy": "policy.json", "baseline": None, "ok": False,
    "failed": 1,
    "rules": [{"rule": "rows[0].max_size", "subject": "row 3 (app.bin)", "passed": False, "value": "0x00021000",
               "limit": "0x00020000", "messages": []},
              {"rule": "forbid.warning", "subject": "build's warnings", "passed": True, "value": "0", "limit": "0",
               "messages": [{"code": "record-over-row", "text": "row 2: ..."}]}],
}

CHANGES = {
    "schema_version": 1, "command": "diff", "inputs": ["a.json", "b.json"], "compared": "manifests", "ok": False,
    "changes": [{"kind": "row_resized", "where": "row 5 (r5.bin)", "what": "resized", "old": "0x00000041",
                 "new": "0x00000051", "row": 5},
                {"kind": "row_added", "where": "row 6 (r6.bin)", "what": "added", "old": None, "new": "0x00001000 size 0x00000010",
                 "row": 6}],
}


def changed(document, change):
    """A deep copy of the document with change applied to it."""
    document = copy.deepcopy(document)
    change(document)
    return document


def put(path, value):
    def change(document):
        *parents, last = path
        for key in parents:
            document = document[key]
        document[last] = value
    return change


def drop(path):
    def change(document):
        *parents, last = path
        for key in parents:
            document = document[key]
        del document[last]
    return change


def keep(document):
    return None


# (what the case shows, kind, document, change, refused)
CASES = [
    ("a whole project is taken", "project", PROJECT, keep, False),
    ("names in any case, numbers as JSON numbers", "project", PROJECT,
     lambda d: d.update(platform="R260", mode="Normal", sysinfo_addr=4294967295, align="0008"), False),
    ("an empty project is taken", "project", {}, keep, False),
    ("an unknown key", "project", PROJECT, put(["colour"], "red"), True),
    ("an unknown key in a row", "project", PROJECT, put(["rows", 0, "size"], 4), True),
    ("a row without its file", "project", PROJECT, drop(["rows", 1, "file"]), True),
    ("an empty path", "project", PROJECT, put(["output"], ""), True),
    ("a path with NUL", "project", PROJECT, put(["rows", 0, "file"], "a\u0000b"), True),
    ("an offset past 32 bits in hexadecimal", "project", PROJECT, put(["sysinfo_addr"], "0x100000000"), True),
    ("an offset past 32 bits in decimal", "project", PROJECT, put(["sysinfo_gap"], "4294967296"), True),
    ("an offset past 32 bits as a number", "project", PROJECT, put(["rows", 1, "offset"], 4294967296), True),
    ("a negative offset", "project", PROJECT, put(["rows", 1, "offset"], -1), True),
    ("a hexadecimal alignment", "project", PROJECT, put(["align"], "0x8"), True),
    ("an unknown platform", "project", PROJECT, put(["platform"], "r300"), True),
    ("a fastboot offset without a fastboot file", "project", PROJECT, drop(["fastboot"]), True),
    ("a whole policy is taken", "policy", POLICY, keep, False),
    ("settings fixed by name, sizes as numbers", "policy", POLICY,
     lambda d: d.update(settings_fixed=["mode", "sysinfo"], flash_size=4194304), False),
    ("an unknown policy key", "policy", POLICY, put(["flash"], "4M"), True),
    ("an unknown key in a policy row", "policy", POLICY, put(["rows", 0, "max_sise"], 1), True),
    ("a policy row by number and name at once", "policy", POLICY, put(["rows", 0, "file"], "a.bin"), True),
    ("a size in megabytes spelled out", "policy", POLICY, put(["flash_size"], "4 MB"), True),
    ("an erase block of 0", "policy", POLICY, put(["erase_block"], "0x0"), True),
    ("an unknown forbidden kind", "policy", POLICY, put(["forbid", 0], "overlaps"), True),
    ("a check document is taken", "output", CHECK, keep, False),
    ("a check rule of no key", "output", CHECK, put(["rules", 0, "rule"], "rows.max"), True),
    ("a check rule without its limit", "output", CHECK, drop(["rules", 0, "limit"]), True),
    ("a changes document is taken", "output", CHANGES, keep, False),
    ("a change of no kind", "output", CHANGES, put(["changes", 0, "kind"], "row_shrunk"), True),
    ("a changes document with parts", "output", CHANGES, put(["parts"], []), True),
    ("a whole manifest is taken", "manifest", MANIFEST, keep, False),
    ("a manifest with a key the reader skips", "manifest", MANIFEST, put(["comment"], "release 7"), False),
    ("rows out of order", "manifest", MANIFEST, put(["rows", 1, "row"], 3), True),
    ("a row offset past 32 bits", "manifest", MANIFEST, put(["rows", 0, "offset"], 4294967296), True),
    ("an image without its hash", "manifest", MANIFEST, drop(["image", "sha256"]), True),
    ("a record start as text", "manifest", MANIFEST, put(["records", 0, "start"], "0"), True),
    ("an unknown format", "manifest", MANIFEST, put(["format"], "elf"), True),
    ("a build is taken", "output", BUILD, keep, False),
    ("message and error codes are taken", "output", BUILD,
     lambda d: d.update(ok=False, error="no", error_code="align-invalid") or d["messages"][0].update(code="r260-only"), False),
    ("a message code that is not one", "output", BUILD, put(["messages", 0, "code"], "Align_Invalid"), True),
    ("a build without ok", "output", BUILD, drop(["ok"]), True),
    ("ok as text", "output", BUILD, put(["ok"], "yes"), True),
    ("a written build without its image", "output", BUILD, drop(["image"]), True),
    ("a failed build without its error", "output", BUILD, put(["ok"], False), True),
    ("a key no build writes", "output", BUILD, put(["notes"], []), True),
    ("a key no build row has", "output", BUILD, put(["rows", 0, "name"], "a"), True),
    ("a build row without overlaps", "output", BUILD, drop(["rows", 0, "overlaps"]), True),
    ("a platform in upper case", "output", BUILD, put(["platform"], "R220"), True),
    ("another schema version", "output", BUILD, put(["schema_version"], 2), True),
    ("an inspect is taken", "output", INSPECT, keep, False),
    ("an inspect record without start", "output", INSPECT, drop(["records", 0, "start"]), True),
    ("an inspect record whose end is not start + size", "output", INSPECT, put(["records", 0, "end"], 4161), True),
    ("an inspect record whose offset is not its start", "output", INSPECT, put(["records", 0, "offset"], 0), True),
    ("an unknown check", "output", INSPECT, put(["checks", 0, "check_id"], "magic"), True),
    ("a field in lower-case hexadecimal", "output", INSPECT, put(["records", 0, "fields", 0, "value"], "4a"), True),
    ("a copy 3", "output", INSPECT, put(["records", 0, "copy"], 3), True),
    ("a diff is taken", "output", DIFF, keep, False),
    ("a record part without its record", "output", DIFF, drop(["parts", 0, "record"]), True),
    ("a row difference without its row", "output", DIFF, drop(["first", "row"]), True),
    ("a bytes part without its ranges", "output", DIFF, drop(["parts", 1, "ranges"]), True),
    ("a fill part that names a row", "output", DIFF, lambda d: d["parts"][1].update(kind="fill", row=1) or d["parts"][1].pop("ranges"), True),
    ("a byte past 255", "output", DIFF, put(["first", "a"], 256), True),
    ("three images", "output", DIFF, put(["images"], ["a", "b", "c"]), True),
    ("an erase map is taken", "erase_map", ERASE_MAP, keep, False),
    ("an erase block that is no power of two", "erase_map", ERASE_MAP, put(["block_size"], 3000), True),
    ("an erase map of a raw image", "erase_map", ERASE_MAP, put(["format"], "bin"), True),
    ("an erase run without its end", "erase_map", ERASE_MAP, drop(["erase", 0, "end"]), True),
    ("a key no erase map has", "erase_map", ERASE_MAP, put(["erased_at"], "today"), True),
    ("a manifest that left erased blocks out", "manifest", MANIFEST,
     put(["skip_erased"], {"block_size": 4096, "length": 262144, "carried_bytes": 16384}), False),
    ("an error document is taken", "output", ERROR, keep, False),
    ("an error with exit 0", "output", ERROR, put(["exit_code"], 0), True),
    ("an error of no command", "output", ERROR, put(["command"], "frobnicate"), True),
    ("a document of no command", "output", BUILD, put(["command"], "frobnicate"), True),
]


class SchemaFiles(unittest.TestCase):
    def test_each_schema_is_draft_2020_12_with_an_honest_id(self):
        paths = sorted(SCHEMA_DIR.glob("*.schema.json"))
        self.assertGreaterEqual(len(paths), 3)
        for path in paths:
            with self.subTest(path.name):
                schema = json.loads(path.read_text(encoding="utf-8"))
                jsonschema.Draft202012Validator.check_schema(schema)
                self.assertEqual(schema["$schema"], "https://json-schema.org/draft/2020-12/schema")
                name = path.name[len("corva-"):-len(".schema.json")]
                self.assertEqual(schema["$id"], f"urn:corva:schema:{name}:1")
                self.assertTrue(schema["title"] and schema["description"])

    def test_every_reference_leads_to_a_definition(self):
        schemas = Schemas(SCHEMA_DIR)
        def refs(node):
            if isinstance(node, dict):
                yield from ([node["$ref"]] if "$ref" in node else [])
                for value in node.values():
                    yield from refs(value)
            elif isinstance(node, list):
                for value in node:
                    yield from refs(value)
        for schema_id, schema in schemas.schemas.items():
            for ref in refs(schema):
                with self.subTest(schema_id, ref=ref):
                    target_id, _, pointer = ref.partition("#")
                    node = schemas.schemas[target_id]
                    for part in filter(None, pointer.split("/")):
                        node = node[part]


class Documents(unittest.TestCase):
    def test_the_schemas_refuse_each_fault_and_take_each_good_document(self):
        schemas = Schemas(SCHEMA_DIR)
        for what, kind, document, change, refused in CASES:
            with self.subTest(what):
                faults = schemas.faults(kind, changed(document, change))
                if refused:
                    self.assertTrue(faults, "taken")
                else:
                    self.assertEqual(faults, [])

    def test_a_document_is_held_to_the_schema_of_its_kind(self):
        self.assertEqual([kind_of(d) for d in (BUILD, ERROR, MANIFEST, PROJECT, ERASE_MAP, POLICY, {})],
                         ["output", "output", "manifest", "project", "erase_map", "policy", "project"])
        self.assertEqual(set(SCHEMA_IDS), {"output", "manifest", "project", "erase_map", "policy"})


class DocumentExamples(unittest.TestCase):
    def test_markdown_gives_its_json_fenced_blocks_only(self):
        text = "\n".join([
            "Text", "```json", '{"a": 1}', "```", "```", '{"not": "json-tagged"}', "```",
            "    {\"indented\": true}", "```jsonc", "{}", "```", "```json", "[1,", "2]", "```"])
        self.assertEqual(markdown_examples(text), [(3, '{"a": 1}'), (13, "[1,\n2]")])

    def test_a_manual_page_gives_each_document_of_its_example_blocks(self):
        text = "\n".join([
            ".PP", '{"outside": 1}', ".nf", ".RS", "corva\\-cli build \\-\\-json", "{", '  "a": "x\\e}",',
            '  "b": {"c": 1}', "}", ".RE", ".fi"])
        self.assertEqual(manual_examples(text), [(6, '{\n  "a": "x\\}",\n  "b": {"c": 1}\n}')])


if __name__ == "__main__":
    unittest.main()
