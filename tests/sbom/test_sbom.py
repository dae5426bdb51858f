"""corva-cli's SBOMs against the official CycloneDX 1.5 and SPDX 2.3 schemas, every hash against
sha256sum of the bytes it names (cut from the image with dd), and the same bytes for the same
inputs, whether written by the build or from its manifest afterwards.

  CORVA_CLI            the corva-cli to run
  CORVA_CYCLONEDX_DIR  the CycloneDX schemas (scripts/install-cyclonedx-schemas.sh fetches them)
  CORVA_SPDX_SCHEMA    SPDX 2.3's JSON schema
"""

import copy
import json
import os
import pathlib
import subprocess
import tempfile
import unittest

import jsonschema

CLI = os.environ["CORVA_CLI"]
CYCLONEDX_DIR = pathlib.Path(os.environ["CORVA_CYCLONEDX_DIR"])
SPDX_SCHEMA = pathlib.Path(os.environ["CORVA_SPDX_SCHEMA"])
CYCLONEDX_BASE = "http://cyclonedx.org/schema/"


def cyclonedx_validator():
    if not (CYCLONEDX_DIR / "bom-1.5.SNAPSHOT.schema.json").is_file():
        raise unittest.SkipTest(f"no CycloneDX schemas in {CYCLONEDX_DIR}: scripts/install-deps.sh fetches them")
    schemas = {CYCLONEDX_BASE + path.name: json.loads(path.read_text(encoding="utf-8"))
               for path in CYCLONEDX_DIR.glob("*.schema.json")}
    main = schemas[CYCLONEDX_BASE + "bom-1.5.SNAPSHOT.schema.json"]
    try:
        from referencing import Registry, Resource

        registry = Registry().with_resources((uri, Resource.from_contents(schema)) for uri, schema in schemas.items())
        return jsonschema.Draft7Validator(main, registry=registry)
    except ImportError:
        # Debian 12's jsonschema 4.10 knows only a resolver with a store.
        resolver = jsonschema.RefResolver(CYCLONEDX_BASE + "bom-1.5.schema.json", main, store=schemas)
        return jsonschema.Draft7Validator(main, resolver=resolver)


def spdx_validator():
    return jsonschema.Draft7Validator(json.loads(SPDX_SCHEMA.read_text(encoding="utf-8")))


def faults(validator, document):
    return [f"{list(error.absolute_path)}: {error.message}" for error in validator.iter_errors(document)]


def sha256sum_of_bytes(data):
    return subprocess.run(["sha256sum"], input=data, check=True, capture_output=True).stdout.decode().split()[0]


def placed_bytes(image, offset, size):
    return subprocess.run(["dd", f"if={image}", "iflag=skip_bytes,count_bytes", f"skip={offset}", f"count={size}",
                           "status=none"], check=True, capture_output=True).stdout


def sha256sum(path):
    return subprocess.run(["sha256sum", str(path)], check=True, capture_output=True).stdout.decode().split()[0]


def check_row_hash(test, image, manifest, place, digest, folder):
    """The hash is that of the row's bytes in the image (dd at its offset and size). Where what was
    laid over the row (a record copy, which the SBOM names) changed them, the file's own hash is
    given beside it. Says whether the image's bytes differ from the file's."""
    offset, size = int(place["corva:offset"]), int(place["corva:size"])
    data = placed_bytes(image, offset, size)
    test.assertEqual(digest, sha256sum_of_bytes(data), place["corva:file"])
    over = [r["name"] for r in manifest["records"] if r["start"] < offset + size and offset < r["end"]]
    test.assertEqual(place.get("corva:records_over"), ", ".join(over) or None)
    source = (folder / place["corva:file"]).read_bytes()[:size]
    differs = data != source
    test.assertEqual(place.get("corva:file_sha256"), sha256sum_of_bytes(source) if differs else None)
    return differs


def make_file(path, size, first_word):
    path.write_bytes((first_word + bytes((i * 7 + size) % 251 for i in range(size)))[:size])


def cyclonedx_properties(item):
    return {p["name"]: p["value"] for p in item.get("properties", [])}


def spdx_properties(package):
    return dict(line.split("=", 1) for line in package.get("comment", "").splitlines())


# Each build the tests take: its arguments before -o, and how the image file is written.
LEAD = b"\x44\x33\x22\x11"
BUILDS = {
    "r200": ["-p", "r200", "a.bin", "b.bin", "c.bin", "d.bin", "--offset", "4=0x40000"],
    "r220-padded": ["-p", "r220", "-a", "4096", "b.bin", "c.bin", "d.bin", "--pad-to", "1M"],
    "r260-fastboot": ["-p", "r260", "--sysinfo-addr", "0x20000", "--sysinfo-gap", "0x2000", "--fastboot", "fast.bin",
                      "burn.bin", "p1.bin", "p2.bin", "p3.bin", "p4.bin"],
    "r260-mcu-only": ["-p", "r260", "-m", "mcu-only", "p1.bin", "p4.bin"],
}


class SbomTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cyclonedx = cyclonedx_validator()
        cls.spdx = spdx_validator()
        cls.folder = tempfile.TemporaryDirectory(prefix="corva-sbom-")
        cls.work = pathlib.Path(cls.folder.name)
        make_file(cls.work / "a.bin", 0x1234, b"\xA4\xA3\xA2\xA1")
        make_file(cls.work / "b.bin", 0x10, LEAD)
        make_file(cls.work / "c.bin", 0x100, b"UPDF")
        make_file(cls.work / "d.bin", 7, LEAD)
        make_file(cls.work / "fast.bin", 0x400, b"\x0F\x0F\x0F\x0F")
        make_file(cls.work / "burn.bin", 0x3000, LEAD)
        burn = bytearray((cls.work / "burn.bin").read_bytes())
        burn[4096:4128] = burn[0:32]  # row 1 of an R260 build with fastboot carries its head at 4096
        (cls.work / "burn.bin").write_bytes(bytes(burn))
        for name, size in (("p1.bin", 0x300), ("p2.bin", 0x301), ("p3.bin", 0x40), ("p4.bin", 0x200)):
            make_file(cls.work / name, size, LEAD)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_cli(self, *args, env=None, cwd=None):
        return subprocess.run([CLI, *args], cwd=cwd or self.work, env=dict(os.environ, LC_ALL="C", **(env or {})),
                              capture_output=True, text=True)

    def build(self, name, *extra, cwd=None):
        run = self.run_cli("build", *BUILDS[name], "-o", f"{name}.bin", "--manifest-out", f"{name}.json", *extra,
                           cwd=cwd)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def sbom(self, name, fmt, env=None):
        """The build's SBOM in the format: the build writes it, and so does the sbom subcommand from
        the build's manifest; both must be the same bytes."""
        self.build(name, "--sbom", f"{name}.{fmt}.json", "--sbom-format", fmt)
        run = self.run_cli("sbom", "--manifest", f"{name}.json", "--sbom-format", fmt, "--image-name", f"{name}.bin",
                           "-o", f"{name}.{fmt}.again.json", env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        text = (self.work / f"{name}.{fmt}.json").read_bytes()
        self.assertEqual(text, (self.work / f"{name}.{fmt}.again.json").read_bytes())
        return json.loads(text)

    def built(self, name):
        """The build's image, its manifest, and sha256sum of the raw image and its checksum (the
        file's bytes before any padding)."""
        image = self.work / f"{name}.bin"
        manifest = json.loads((self.work / f"{name}.json").read_text(encoding="utf-8"))
        return image, manifest, sha256sum_of_bytes(placed_bytes(image, 0, manifest["image"]["length_with_checksum"]))

    def test_cyclonedx_is_valid_and_every_hash_right(self):
        for name in BUILDS:
            with self.subTest(build=name):
                bom = self.sbom(name, "cyclonedx")
                self.assertEqual(faults(self.cyclonedx, bom), [])
                image, manifest, image_sha256 = self.built(name)
                main = bom["metadata"]["component"]
                self.assertEqual(main["hashes"], [{"alg": "SHA-256", "content": image_sha256}])
                self.assertEqual(int(cyclonedx_properties(main)["corva:length_with_checksum"]),
                                 manifest["image"]["length_with_checksum"])
                self.assertEqual(cyclonedx_properties(bom["metadata"])["corva:platform"], manifest["platform"])
                self.assertEqual([c["type"] for c in bom["components"]], ["firmware"] * len(manifest["rows"]))
                differs = [check_row_hash(self, image, manifest, cyclonedx_properties(component),
                                          component["hashes"][0]["content"], self.work)
                           for component in bom["components"]]
                # R260's BurnImage header over row 1, R220's loader header over a row at 0x1000.
                self.assertEqual(True in differs, name in ("r260-fastboot", "r220-padded"))
                self.assertEqual(bom["metadata"]["tools"]["components"][0]["name"], "corva-cli")
                self.assertEqual(bom["dependencies"][0]["dependsOn"], [c["bom-ref"] for c in bom["components"]])

    def test_spdx_is_valid_and_every_hash_right(self):
        for name in BUILDS:
            with self.subTest(build=name):
                document = self.sbom(name, "spdx")
                self.assertEqual(faults(self.spdx, document), [])
                image, manifest, image_sha256 = self.built(name)
                packages = {p["SPDXID"]: p for p in document["packages"]}
                main = packages.pop("SPDXRef-Image")
                self.assertEqual(main["checksums"], [{"algorithm": "SHA256", "checksumValue": image_sha256}])
                self.assertEqual(main["primaryPackagePurpose"], "FIRMWARE")
                self.assertGreater(len(packages), 0)
                for package in packages.values():
                    check_row_hash(self, image, manifest, spdx_properties(package),
                                   package["checksums"][0]["checksumValue"], self.work)
                contained = [r["relatedSpdxElement"] for r in document["relationships"]
                             if r["spdxElementId"] == "SPDXRef-Image" and r["relationshipType"] == "CONTAINS"]
                self.assertEqual(sorted(contained), sorted(packages))

    def test_the_image_hash_is_of_the_raw_image_whatever_form_the_file_takes(self):
        self.build("r220-padded", "--format", "hex", "--base", "0x08000000", "--sbom", "hex.cdx.json")
        bin_manifest = json.loads((self.work / "r220-padded.json").read_text(encoding="utf-8"))
        bom = json.loads((self.work / "hex.cdx.json").read_text(encoding="utf-8"))
        self.assertEqual(faults(self.cyclonedx, bom), [])
        self.assertEqual(bom["metadata"]["component"]["hashes"][0]["content"], bin_manifest["image"]["sha256"])
        settings = cyclonedx_properties(bom["metadata"])
        self.assertEqual((settings["corva:format"], settings["corva:base"], settings["corva:pad_to"]),
                         ("hex", "0x08000000", str(1 << 20)))

    def test_same_inputs_same_bytes_and_a_time_only_when_asked(self):
        elsewhere = self.work / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        for path in self.work.glob("*.bin"):
            (elsewhere / path.name).write_bytes(path.read_bytes())
        for fmt in ("cyclonedx", "spdx"):
            with self.subTest(format=fmt):
                self.build("r200", "--sbom", f"same.{fmt}.json", "--sbom-format", fmt)
                self.build("r200", "--sbom", f"same.{fmt}.json", "--sbom-format", fmt, cwd=elsewhere)
                first = (self.work / f"same.{fmt}.json").read_bytes()
                self.assertEqual(first, (elsewhere / f"same.{fmt}.json").read_bytes())
                self.assertNotIn(b"timestamp", first)
        spdx = json.loads((self.work / "same.spdx.json").read_text(encoding="utf-8"))
        self.assertEqual(spdx["creationInfo"]["created"], "1970-01-01T00:00:00Z")
        # Another image, another namespace.
        other = self.sbom("r220-padded", "spdx")
        self.assertNotEqual(other["documentNamespace"], spdx["documentNamespace"])

        epoch = {"SOURCE_DATE_EPOCH": "1700000000"}
        cases = [  # format, --sbom-timestamp, the key, its value or None for none
            ("cyclonedx", True, ("metadata", "timestamp"), "2023-11-14T22:13:20Z"),
            ("cyclonedx", False, ("metadata", "timestamp"), None),
            ("spdx", False, ("creationInfo", "created"), "2023-11-14T22:13:20Z"),
            ("spdx", True, ("creationInfo", "created"), "2023-11-14T22:13:20Z"),
        ]
        for fmt, stamp, (outer, key), expected in cases:
            with self.subTest(format=fmt, timestamp=stamp):
                # --quiet keeps nothing back from the document asked for.
                args = ["sbom", "--manifest", "r200.json", "--sbom-format", fmt, "-o", "-", "-q"]
                run = self.run_cli(*args, *(["--sbom-timestamp"] if stamp else []), env=epoch)
                self.assertEqual(run.returncode, 0, run.stderr)
                document = json.loads(run.stdout)
                self.assertEqual(faults(self.cyclonedx if fmt == "cyclonedx" else self.spdx, document), [])
                self.assertEqual(document[outer].get(key), expected)

    def test_refusals(self):
        self.build("r200")
        cases = [  # arguments, the code of the error line
            (["build", *BUILDS["r200"], "-o", "x.bin", "--sbom", "x.json", "--sbom-format", "xml"], "unknown-sbom-format"),
            (["build", *BUILDS["r200"], "-o", "x.bin", "--sbom-format", "spdx"], "usage"),
            (["build", *BUILDS["r200"], "-o", "x.bin", "--manifest-out", "x.json", "--sbom", "x.json"], "output-is-input"),
            (["build", *BUILDS["r200"], "-o", "x.bin", "--sbom", "a.bin"], "output-is-input"),
            (["build", *BUILDS["r200"], "-o", "x.bin", "--sbom", "no/such/x.json"], "folder-missing"),
            (["sbom", "--manifest", "r200.json", "-o", "r200.json"], "output-is-input"),
            (["sbom", "--manifest", "a.bin", "-o", "x.json"], None),
            (["sbom", "--manifest", "none.json", "-o", "x.json"], "file-missing"),
        ]
        for args, code in cases:
            with self.subTest(args=" ".join(args)):
                run = self.run_cli(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertTrue(run.stderr.startswith("corva-cli: error: "), run.stderr)
                if code:
                    self.assertTrue(run.stderr.rstrip().endswith(f"[{code}]"), run.stderr)
                self.assertFalse((self.work / "x.bin").exists())
                self.assertFalse((self.work / "x.json").exists())
        run = self.run_cli("sbom", "--manifest", "r200.json", "-o", "-", env={"SOURCE_DATE_EPOCH": "soon"})
        self.assertEqual((run.returncode, run.stdout), (2, ""))
        self.assertIn("[bad-source-date-epoch]", run.stderr)

    def test_a_read_only_sbom_is_replaced_only_when_told(self):
        self.build("r200")
        commands = {
            "build": ["build", *BUILDS["r200"], "-o", "ro.bin", "--sbom", "ro.json"],
            "sbom": ["sbom", "--manifest", "r200.json", "-o", "ro.json"],
        }
        for name, args in commands.items():
            with self.subTest(command=name):
                target = self.work / "ro.json"
                target.write_text("kept\n", encoding="utf-8")
                target.chmod(0o444)
                run = self.run_cli(*args)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn("[output-read-only]", run.stderr)
                self.assertEqual(target.read_text(encoding="utf-8"), "kept\n")
                self.assertFalse((self.work / "ro.bin").exists())
                run = self.run_cli(*args, "--overwrite-read-only")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(faults(self.cyclonedx, json.loads(target.read_text(encoding="utf-8"))), [])
                target.unlink()
                (self.work / "ro.bin").unlink(missing_ok=True)

    def test_the_schemas_refuse_what_no_sbom_may_hold(self):
        """So that a document passing them means something."""
        bom = self.sbom("r200", "cyclonedx")
        broken = copy.deepcopy(bom)
        broken["components"][0]["hashes"][0]["alg"] = "SHA256"
        self.assertNotEqual(faults(self.cyclonedx, broken), [])
        broken = copy.deepcopy(bom)
        broken["specVersion"] = 1.5
        self.assertNotEqual(faults(self.cyclonedx, broken), [])
        document = self.sbom("r200", "spdx")
        broken = copy.deepcopy(document)
        del broken["packages"][1]["downloadLocation"]
        self.assertNotEqual(faults(self.spdx, broken), [])


if __name__ == "__main__":
    unittest.main()
