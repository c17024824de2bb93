#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""emfwalk: a metafile through the zorez_ora module from Python.

    emfwalk.py trace FILE        one line per output routine call
    emfwalk.py counts FILE       calls per routine and per command code
    emfwalk.py images FILE DIR   each placed image as DIR/ID.dib (packed bitmap)
    emfwalk.py text FILE         its text, lines in reading order

The host kit is found through ZORA_HOST_KIT (the path of libzora_host.so) or
the system's library path; the module through ZOREZ_ORA_MODULE or beside the
kit.
"""
import os
import sys

import zora_kit


def main(argv):
    if len(argv) < 3 or argv[1] not in ("trace", "counts", "images", "text"):
        sys.stderr.write(__doc__)
        return 2
    try:
        kit = zora_kit.Kit()
        if argv[1] == "trace":
            for c in kit.walk(argv[2]):
                print(" ".join([c.name] + [str(i) for i in c.ints] + ([c.bytes.hex()] if c.bytes else [])))
        elif argv[1] == "text":
            sys.stdout.write(kit.text(argv[2]))
        elif argv[1] == "counts":
            for key, n in sorted(kit.counts(argv[2]).items()):
                print(key, n)
        else:
            if len(argv) != 4:
                sys.stderr.write(__doc__)
                return 2
            found = kit.images(argv[2])
            if found:
                os.makedirs(argv[3], exist_ok=True)
            for image_id, data in sorted(found.items()):
                path = os.path.join(argv[3], "%d.dib" % image_id)
                with open(path, "wb") as f:
                    f.write(data)
                print(path, len(data))
        kit.close()
    except zora_kit.KitError as e:
        sys.stderr.write("emfwalk: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
