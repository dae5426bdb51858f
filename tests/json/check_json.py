#!/usr/bin/env python3
"""Holds JSON documents to Corva's schemas.

  check_json.py --schemas DIR samples PROGRAM [ARG...]
      runs PROGRAM (the CLI tests) with CORVA_JSON_SAMPLES_DIR set, then checks every document its
      runs of corva-cli printed, wrote or read; each command, the error document, a manifest and a
      project must have been seen at least once, so that a runner that keeps nothing fails
  check_json.py --schemas DIR docs FILE...
      checks every JSON example of the documents: ```json fenced blocks of Markdown, and the
      documents that begin with a line "{" in a manual page's .nf/.fi blocks
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from corva_schemas import Schemas, kind_of
from doc_examples import manual_examples, markdown_examples

SEEN_AT_LEAST_ONCE = ["build", "inspect", "verify", "diff", "extract", "replace", "check", "error", "manifest", "project",
                      "erase_map", "policy"]


def parse_one_document(text):
    """The one JSON document of the text; raises ValueError for anything else (two documents, trailing text)."""
    document, end = json.JSONDecoder().raw_decode(text.lstrip())
    if text.lstrip()[end:].strip():
        raise ValueError(f"text after the document at character {end}")
    return document


def check_samples(schemas, program):
    with tempfile.TemporaryDirectory(prefix="corva-json-samples-") as folder:
        run = subprocess.run(program, env=dict(os.environ, CORVA_JSON_SAMPLES_DIR=folder), check=False)
        failures = 0
        if run.returncode != 0:
            failures += 1
            print(f"FAILED {program[0]} exited with {run.returncode}: the samples may not all be there")
        seen = {}
        samples = sorted(pathlib.Path(folder).glob("*.json"))
        for sample in samples:
            name, _, kind = sample.stem.rpartition("-")
            command = " ".join(pathlib.Path(folder, name + ".args").read_text(encoding="utf-8").splitlines())
            try:
                document = parse_one_document(sample.read_text(encoding="utf-8"))
            except ValueError as error:
                failures += 1
                print(f"FAILED {kind} of corva-cli {command}: not one JSON document: {error}")
                continue
            faults = schemas.faults(kind, document)
            if faults:
                failures += 1
                print(f"FAILED {kind} of corva-cli {command}:\n  " + "\n  ".join(faults))
            label = kind
            if kind == "output" and isinstance(document, dict):
                label = "error" if "exit_code" in document else str(document.get("command"))
            seen[label] = seen.get(label, 0) + 1
        for label in SEEN_AT_LEAST_ONCE:
            if label not in seen:
                failures += 1
                print(f"FAILED no {label} document was seen: the CLI tests keep no such sample")
        print(f"{len(samples)} documents checked, " + ", ".join(f"{label} {n}" for label, n in sorted(seen.items())))
        return 1 if failures else 0


def check_docs(schemas, files):
    failures = 0
    checked = 0
    for path in map(pathlib.Path, files):
        text = path.read_text(encoding="utf-8")
        examples = markdown_examples(text) if path.suffix == ".md" else manual_examples(text)
        for line, example in examples:
            checked += 1
            try:
                document = parse_one_document(example)
            except ValueError as error:
                failures += 1
                print(f"FAILED {path}:{line}: not one JSON document: {error}")
                continue
            kind = kind_of(document)
            for fault in schemas.faults(kind, document):
                failures += 1
                print(f"FAILED {path}:{line} ({kind}): {fault}")
    print(f"{checked} JSON examples checked in {len(files)} documents")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="Holds JSON documents to Corva's schemas.")
    parser.add_argument("what", choices=["samples", "docs"])
    parser.add_argument("--schemas", required=True, help="the folder of the schemas")
    parser.add_argument("rest", nargs=argparse.REMAINDER, help="the program to run, or the documents")
    args = parser.parse_args()
    schemas = Schemas(args.schemas)
    if args.what == "samples":
        return check_samples(schemas, args.rest)
    return check_docs(schemas, [f for f in args.rest if pathlib.Path(f).is_file()])


if __name__ == "__main__":
    sys.exit(main())
