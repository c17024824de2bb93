# SPDX-License-Identifier: MIT
"""python3 -m zorez_ora COMMAND FILE

    trace [--images] FILE     the canonical trace (as emfhost trace prints it)
    text FILE                 the text, one line per line
    info FILE                 the header's facts
    render FILE -o OUT        the picture (format from OUT's extension)
"""
from __future__ import annotations

import argparse
import dataclasses
import os
import sys
from typing import List, Optional

import zorez_ora


def main(argv: Optional[List[str]] = None) -> int:
    ap = argparse.ArgumentParser(prog="python3 -m zorez_ora", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    t = sub.add_parser("trace")
    t.add_argument("--images", action="store_true")
    t.add_argument("file")
    sub.add_parser("text").add_argument("file")
    sub.add_parser("info").add_argument("file")
    r = sub.add_parser("render")
    r.add_argument("file")
    r.add_argument("-o", "--output", required=True)
    r.add_argument("--dpi", type=float)
    r.add_argument("--width", type=int)
    r.add_argument("--height", type=int)
    a = ap.parse_args(argv)
    out = sys.stdout.buffer
    try:
        if a.command == "trace":
            try:
                out.write(zorez_ora.trace(a.file, images=a.images).encode("ascii"))
            except zorez_ora.ZoraError as e:
                out.write(getattr(e, "trace", "").encode("ascii"))
                raise
        else:
            with zorez_ora.open(a.file) as doc:
                if a.command == "text":
                    out.write("".join(line + "\n" for line in doc.text()).encode("utf-8"))
                elif a.command == "info":
                    for key, value in dataclasses.asdict(doc.info()).items():
                        out.write(("%-14s %s\n" % (key, value)).encode("utf-8"))
                else:
                    fmt = os.path.splitext(a.output)[1].lower().lstrip(".")
                    data = doc.render(fmt, dpi=a.dpi, width=a.width, height=a.height)
                    with open(a.output, "wb") as f:
                        f.write(data)
    except zorez_ora.ZoraError as e:
        out.flush()
        sys.stderr.write("zorez_ora: %s: %s\n" % (a.file, e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
