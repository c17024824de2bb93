#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""folder_text: the text of every metafile under a folder tree, in parallel
on a Dask cluster, as one JSON line per file.

    folder_text.py [--scheduler ADDRESS | --local N] [--batch K] ROOT OUT.jsonl

Each line of OUT.jsonl is {"file": PATH, "text": "..."} or {"file": PATH,
"error": "..."}. Files already in OUT.jsonl are skipped, so a run that was
stopped goes on where it ended: the output is appended to, one line per file
as its result comes back. --scheduler joins a running cluster (any number of
machines, each with the zorez_ora package and its libraries installed);
--local N starts a cluster of N worker processes on this machine.

The kit's host memory is process-wide: each Dask worker runs one thread,
and one document at a time. Files go to the workers in batches of --batch
(default 16) to keep the scheduler's overhead per file small.
"""
import argparse
import json
import os
import sys


def extract(paths):
    """The results of one batch, on a worker (whose process loads the
    package's kit on its first file)."""
    import zorez_ora
    out = []
    for path in paths:
        try:
            with zorez_ora.open(path) as doc:
                out.append({"file": path, "text": "".join(line + "\n" for line in doc.text())})
        except zorez_ora.ZoraError as e:  # the file's error is its result: the kit's message
            out.append({"file": path, "error": str(e)})
    return out


def metafiles(root):
    for folder, _dirs, names in os.walk(root):
        for n in sorted(names):
            if n.lower().endswith(".emf"):
                yield os.path.join(folder, n)


def done(out_path):
    seen = set()
    if os.path.exists(out_path):
        with open(out_path, encoding="utf-8") as f:
            for line in f:
                try:
                    seen.add(json.loads(line)["file"])
                except (ValueError, KeyError):
                    pass  # a line cut short by a stop: that file is read again
    return seen


def run(root, out_path, client, batch=16):
    from distributed import as_completed
    skip = done(out_path)
    todo = [p for p in metafiles(root) if p not in skip]
    batches = [todo[i:i + batch] for i in range(0, len(todo), batch)]
    futures = client.map(extract, batches, pure=False)
    n = 0
    with open(out_path, "a", encoding="utf-8") as out:
        for future in as_completed(futures):
            for result in future.result():
                out.write(json.dumps(result, ensure_ascii=False) + "\n")
                n += 1
            out.flush()
    return n


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root")
    ap.add_argument("out")
    ap.add_argument("--scheduler")
    ap.add_argument("--local", type=int, default=2)
    ap.add_argument("--batch", type=int, default=16)
    a = ap.parse_args(argv[1:])
    from distributed import Client, LocalCluster
    if a.scheduler:
        client = Client(a.scheduler)
    else:
        cluster = LocalCluster(n_workers=a.local, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    n = run(a.root, a.out, client, a.batch)
    client.close()
    print("%d files read" % n)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
