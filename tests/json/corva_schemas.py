"""Corva's JSON Schemas loaded together, so that their references to each other resolve, and the
checks the tests hold every JSON document to."""

import json
import pathlib

import jsonschema

SCHEMA_IDS = {
    "output": "urn:corva:schema:cli-output:1",
    "project": "urn:corva:schema:project:1",
    "manifest": "urn:corva:schema:manifest:1",
    "erase_map": "urn:corva:schema:erase-map:1",
    "policy": "urn:corva:schema:policy:1",
}


def load_schemas(folder):
    """Every *.schema.json in the folder, by its $id."""
    schemas = {}
    for path in sorted(pathlib.Path(folder).glob("*.schema.json")):
        schema = json.loads(path.read_text(encoding="utf-8"))
        schemas[schema["$id"]] = schema
    return schemas


def kind_of(document):
    """Which schema a document answers to, told as corva-cli tells: a schema_version is corva-cli's
    output, a key only a policy has makes a policy, the keys every manifest has make a manifest,
    anything else is taken for a project."""
    if isinstance(document, dict) and "schema_version" in document:
        return "output"
    if isinstance(document, dict) and all(key in document for key in ("block_size", "erase", "program")):
        return "erase_map"
    policy_keys = ("flash_size", "erase_block", "forbid", "settings_fixed")
    if isinstance(document, dict) and any(key in document for key in policy_keys):
        return "policy"
    manifest_keys = ("rows", "records", "image", "platform", "mode", "align")
    if isinstance(document, dict) and all(key in document for key in manifest_keys):
        return "manifest"
    return "project"


class Schemas:
    def __init__(self, folder):
        self.schemas = load_schemas(folder)
        self._validators = {}
        try:
            # jsonschema 4.18 and later resolve references through a registry.
            from referencing import Registry, Resource

            registry = Registry().with_resources(
                (schema_id, Resource.from_contents(schema)) for schema_id, schema in self.schemas.items())
            self._make = lambda schema: jsonschema.Draft202012Validator(schema, registry=registry)
        except ImportError:
            # Debian 12's jsonschema 4.10 knows only a resolver with a store.
            def make(schema):
                resolver = jsonschema.RefResolver.from_schema(schema, store=self.schemas)
                return jsonschema.Draft202012Validator(schema, resolver=resolver)

            self._make = make

    def validator(self, kind):
        if kind not in self._validators:
            self._validators[kind] = self._make(self.schemas[SCHEMA_IDS[kind]])
        return self._validators[kind]

    def faults(self, kind, document):
        """What keeps the document from its schema and from the places it gives agreeing, one line
        each; empty when nothing does."""
        lines = []
        for error in sorted(self.validator(kind).iter_errors(document), key=lambda e: list(map(str, e.absolute_path))):
            lines.append(f"{json_path(error.absolute_path)}: {error.message}")
        return lines + place_faults(document)


def json_path(parts):
    path = "$"
    for part in parts:
        path += f"[{part}]" if isinstance(part, int) else f".{part}"
    return path


def place_faults(document, path=()):
    """Places that contradict themselves: end must be start + size, offset the start and length the
    size where an item gives both forms, and a row's end its offset + size."""
    faults = []
    if isinstance(document, dict):
        numbers = {key: value for key, value in document.items() if isinstance(value, int) and not isinstance(value, bool)}
        start = numbers.get("start", numbers.get("offset"))
        size = numbers.get("size", numbers.get("length"))
        if "end" in numbers and start is not None and size is not None and numbers["end"] != start + size:
            faults.append(f"{json_path(path)}: end {numbers['end']} is not {start} + {size}")
        for short, long in (("offset", "start"), ("length", "size")):
            if short in numbers and long in numbers and numbers[short] != numbers[long]:
                faults.append(f"{json_path(path)}: {short} {numbers[short]} is not {long} {numbers[long]}")
        items = document.items()
    elif isinstance(document, list):
        items = enumerate(document)
    else:
        items = ()
    for key, value in items:
        faults += place_faults(value, path + (key,))
    return faults
