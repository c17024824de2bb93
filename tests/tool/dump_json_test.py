#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""emfhost dump --json against docs/dump.schema.json, on the bundled sample,
on every file of the corpus when it is there, and on a generated metafile
with one large polypolygon, whose points must all come out, in order, under
its record.

    dump_json_test.py EMFHOST SAMPLE SCHEMA [CORPUS]

Needs python3-jsonschema (scripts/run.sh installs it).
"""
import functools
import json
import multiprocessing
import os
import struct
import subprocess
import sys
import tempfile

import jsonschema


def dump(emfhost, path, extra=()):
    r = subprocess.run([emfhost, "dump", "--json", *extra, path], capture_output=True)
    # 4: not a metafile (a file of the corrupted set); nothing to show.
    assert r.returncode in (0, 4, 7), (path, r.returncode, r.stderr.decode())
    return [json.loads(line) for line in r.stdout.decode("utf-8").splitlines()]


def record_count(path):
    """The records a walk of the headers finds, up to EMR_EOF."""
    data = open(path, "rb").read()
    at = count = 0
    while at + 8 <= len(data):
        kind, size = struct.unpack_from("<II", data, at)
        if size < 8 or at + size > len(data):
            break
        count += 1
        at += size
        if kind == 14:
            break
    return count


def polypolygon_file(path, polygons, corners):
    """A metafile of one EMR_POLYPOLYGON16 of `polygons` polygons with
    `corners` points each, all different, on an identity mapping."""
    points = [((i * 7) % 30000, (i * 13) % 30000) for i in range(polygons * corners)]
    body = struct.pack("<4iII", 0, 0, 30000, 30000, polygons, len(points))
    body += struct.pack(f"<{polygons}I", *([corners] * polygons))
    body += b"".join(struct.pack("<hh", x, y) for x, y in points)
    body += b"\0" * (-len(body) % 4)
    poly = struct.pack("<II", 91, 8 + len(body)) + body
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    total = 88 + len(poly) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIIIii ii".replace(" ", ""), 1, 88, 0, 0, 30000, 30000,
                         0, 0, 793750, 793750, 0x464D4520, 0x10000, total, 3, 1, 0, 0, 0, 0,
                         30000, 30000, 7937, 7937)
    with open(path, "wb") as f:
        f.write(header + poly + eof)
    return points


def check_polypolygon(emfhost, validator, folder):
    polygons, corners = 100, 1000  # 100000 points: hundreds of calls
    path = os.path.join(folder, "polypolygon.emf")
    points = polypolygon_file(path, polygons, corners)
    objects = dump(emfhost, path)
    for o in objects:
        assert validator.is_valid(o), (path, o.get("record"))
    assert [o.get("record") for o in objects] == [1, 2, 3], [o.get("title") for o in objects]
    record = objects[1]
    assert record["name"] == "EMR_POLYPOLYGON16", record["title"]
    commands = [c["command"] for c in record["calls"] if "command" in c]
    begins = [c["count"] for c in commands if c["name"] == "GC_POLY_BEGIN"]
    out = [tuple(p) for c in commands if c["name"] == "GC_POLY_POINTS" for p in c["points"]]
    assert sum(begins) == len(points), (sum(begins), len(points))
    assert out == points, (len(out), len(points))


# Calls that the plain dump shows one a line, never joined into a text run
# or folded into the default palette's line.
ALONE = ("SoDraw", "SoAttr", "SoFail")


def same_records(emfhost, f, objects, verbose):
    """The JSON hands each call to the record the plain dump shows it under:
    --json writes the calls as they come, the plain dump once a stretch has
    ended, and both must agree record by record."""
    args = [emfhost, "dump"] + (["-v"] if verbose else []) + [f]
    plain = subprocess.run(args, capture_output=True).stdout.decode("utf-8", "replace")
    groups, title = {}, None
    for line in plain.splitlines():
        if not line.startswith("  "):
            title = line if line.startswith("#") else None  # "(after the last record)"
        elif line.startswith("  ") and line[2:].startswith(ALONE) and title:
            groups.setdefault(title, []).append(line[2:])
    from_json = {}
    for o in objects:
        if "title" in o:
            calls = [c["text"] for c in o["calls"] if c["routine"] in ALONE]
            if calls:
                from_json[o["title"]] = calls
    differ = [t for t in sorted(set(from_json) | set(groups)) if from_json.get(t) != groups.get(t)]
    assert not differ, (f, verbose, differ[:3])


def check_file(emfhost, schema_path, f):
    """Every object of f valid and the records numbered from 1, each with
    the calls the plain dump shows under it; the names of the payload fields
    seen."""
    validator = jsonschema.Draft202012Validator(json.load(open(schema_path)))
    objects = dump(emfhost, f)
    same_records(emfhost, f, objects, False)
    same_records(emfhost, f, dump(emfhost, f, ["-v"]), True)
    seen = set()
    for o in objects:
        errors = list(validator.iter_errors(o))
        assert not errors, (f, o.get("title"), [e.message for e in errors][:5])
        for c in o["calls"]:
            seen.update(k for k in c.get("command", {}) if c["command"]["valid"])
    numbered = [o["record"] for o in objects if "record" in o]
    assert numbered == list(range(1, len(numbered) + 1)), f
    return seen


def main():
    emfhost, sample, schema_path = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) > 4 else ""
    validator = jsonschema.Draft202012Validator(json.load(open(schema_path)))
    files = [sample]
    if corpus and os.path.isdir(corpus):
        for top, dirs, names in os.walk(corpus):
            dirs.sort()
            files += [os.path.join(top, n) for n in sorted(names) if not n.endswith(".md")]
    with multiprocessing.Pool(4) as pool:
        seen = set().union(*pool.map(functools.partial(check_file, emfhost, schema_path), files))
    objects = dump(emfhost, sample)
    assert len(objects) == record_count(sample), (len(objects), record_count(sample))
    # The characters, decoded one by one, are the text runs of the plain dump.
    plain = subprocess.run([emfhost, "dump", sample], capture_output=True, check=True).stdout.decode()
    shown = "".join(l.split('"')[1] for l in plain.splitlines() if l.startswith('  text "'))
    chars = "".join(c["char"]["character"] for o in objects for c in o["calls"] if "char" in c)
    assert chars and chars == shown, (chars, shown)
    assert "points" in seen and "color" in seen, sorted(seen)
    with tempfile.TemporaryDirectory() as folder:
        check_polypolygon(emfhost, validator, folder)
    print(f"{len(files)} files valid; the polypolygon complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
