#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""emfhost text --json against docs/text.schema.json, on the bundled sample,
on files of the corpus when it is there, and on standard input; and the
lines of --json are the plain output's lines.

    text_json_test.py EMFHOST SAMPLE SCHEMA [CORPUS]

Needs python3-jsonschema (scripts/run.sh installs it).
"""
import json
import os
import subprocess
import sys

import jsonschema


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, **kw)
    assert r.returncode == 0, (args, r.returncode, r.stderr.decode())
    return r.stdout.decode("utf-8")


def main():
    emfhost, sample, schema_path = sys.argv[1:4]
    corpus = sys.argv[4] if len(sys.argv) > 4 else ""
    schema = json.load(open(schema_path))
    validator = jsonschema.Draft202012Validator(schema)
    files = [sample]
    real = os.path.join(corpus, "real")
    if corpus and os.path.isdir(real):
        files += [os.path.join(real, n) for n in sorted(os.listdir(real))[:12]]
    seen_runs = seen_lines = 0
    for f in files:
        out = run([emfhost, "text", "--json", f])
        objects = [json.loads(line) for line in out.splitlines()]
        for o in objects:
            errors = list(validator.iter_errors(o))
            assert not errors, (f, o, [e.message for e in errors])
        runs = [o for o in objects if o["type"] == "run"]
        lines = [o for o in objects if o["type"] == "line"]
        seen_runs += len(runs)
        seen_lines += len(lines)
        # Lines and runs point at each other, and the lines are the plain text.
        for r in runs:
            if r["line"] is not None:
                assert r["line"] < len(lines), (f, r)
        assert [l["text"] for l in lines] == run([emfhost, "text", f]).splitlines(), f
        assert [o["index"] for o in lines] == list(range(len(lines))), f
    assert seen_runs > 0 and seen_lines > 0, "no text in the inputs"
    # Standard input: the same objects, the file named as such.
    with open(sample, "rb") as s:
        piped = [json.loads(l) for l in run([emfhost, "text", "--json", "-"], stdin=s).splitlines()]
    direct = [json.loads(l) for l in run([emfhost, "text", "--json", sample]).splitlines()]
    for a, b in zip(piped, direct):
        assert a["file"] == "standard input"
        a["file"] = b["file"]
        assert a == b
    print(f"{len(files)} files, {seen_runs} runs, {seen_lines} lines valid")
    return 0


if __name__ == "__main__":
    sys.exit(main())
