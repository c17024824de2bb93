#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""emfwalk: a metafile through the zorez_ora module from Python, on the
zorez_ora package (python/).

    emfwalk.py trace FILE        the canonical trace, as emfhost trace prints it
    emfwalk.py counts FILE       calls per routine and per command code
    emfwalk.py images FILE DIR   each placed image as DIR/ID.png
    emfwalk.py text FILE         its text, lines in reading order

The package finds the libraries where it was installed, on the loader's
path, or in $ZOREZ_ORA_LIBDIR.
"""
import os
import sys
from collections import Counter

import zorez_ora


def counts(doc):
    """Calls per routine name, and per drawing command / attribute code."""
    n = Counter()
    for c in doc.commands():
        n[c.name] += 1
        if c.name in ("SoDraw", "SoAttr"):
            n["%s:%d" % (c.name, c.ints[0])] += 1
    return n


def main(argv):
    if len(argv) != (4 if argv[1:2] == ["images"] else 3) or argv[1] not in ("trace", "counts", "images", "text"):
        sys.stderr.write(__doc__)
        return 2
    try:
        if argv[1] == "trace":
            sys.stdout.write(zorez_ora.trace(argv[2]))
            return 0
        with zorez_ora.open(argv[2]) as doc:
            if argv[1] == "text":
                sys.stdout.write("".join(line + "\n" for line in doc.text()))
            elif argv[1] == "counts":
                for key, n in sorted(counts(doc).items()):
                    print(key, n)
            else:
                found = doc.images()
                if found:
                    os.makedirs(argv[3], exist_ok=True)
                for image in found:
                    path = os.path.join(argv[3], "%d.png" % image.id)
                    with open(path, "wb") as f:
                        f.write(image.png)
                    print(path, image.width, image.height)
    except zorez_ora.ZoraError as e:
        sys.stderr.write("emfwalk: %s: %s\n" % (argv[2], e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
