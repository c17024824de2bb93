#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Dask example on a local cluster of two workers: every metafile of a
folder gets one JSON line, its text as emfhost text prints it or its error,
and a second run over the same output reads nothing again.

    dask_text_test.py EMFHOST FOLDER      (ZOREZ_ORA_LIBDIR, PYTHONPATH set by CTest)

Skipped (exit 77) when python3-distributed is absent.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from distributed import Client, LocalCluster
except ImportError:
    print("python3-distributed absent: skipped")
    sys.exit(77)

import folder_text


def main():
    emfhost, source = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "tree")
        os.makedirs(os.path.join(root, "sub"))
        names = sorted(n for n in os.listdir(source) if n.endswith(".emf"))[:6]
        for i, n in enumerate(names):
            shutil.copy(os.path.join(source, n), os.path.join(root, "sub" if i % 2 else "", n))
        with open(os.path.join(root, "broken.emf"), "wb") as f:
            f.write(b"not a metafile" * 10)
        out = os.path.join(tmp, "out.jsonl")
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            assert len(client.scheduler_info()["workers"]) == 2
            # A first run stopped after part of the files: here, a result
            # line written for one file, as a stopped run leaves it.
            first = next(folder_text.metafiles(root))
            with open(out, "w") as f:
                f.write(json.dumps(folder_text.extract([first])[0]) + "\n")
            n = folder_text.run(root, out, client, batch=2)
            assert n == len(names), (n, len(names))
            assert folder_text.run(root, out, client, batch=2) == 0
        results = [json.loads(l) for l in open(out, encoding="utf-8")]
        by_file = {r["file"]: r for r in results}
        assert len(by_file) == len(results) == len(names) + 1
        # The kit's message, said once.
        assert by_file[os.path.join(root, "broken.emf")]["error"] == "not an Enhanced Metafile"
        for path, r in by_file.items():
            if path.endswith("broken.emf"):
                continue
            printed = subprocess.run([emfhost, "text", path], check=True, capture_output=True).stdout
            assert r["text"] == printed.decode("utf-8"), path
    print("%d files, one line each" % (len(names) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
